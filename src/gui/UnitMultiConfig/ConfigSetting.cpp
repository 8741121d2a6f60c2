/*
 * Keeps at most one form per connected device in a stacked widget and shows the form of the
 * current device. Device messages enter through update(), which filters them by type and passes
 * them on as a signal, so that the widgets are touched in OnUpdateReceive() on the page's own
 * thread. The map m_forms ties the methods together: a missing key means the device has no form, a
 * null value means its form is still to be built, and formOf() is the one place that builds it.
 */
#include "UnitMultiConfig/ConfigSetting.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitMultiConfig/ConfigManagerForm.h"

#include "Pellor.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMaxForms = 16;
}

CConfigSetting::CConfigSetting(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CConfigSetting"),
                messageSet({EN_MSG_CONNECTED, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE, EN_MSG_PARAM_UPDATE}))
{
    setObjectName(QStringLiteral("CConfigSetting"));
    setWindowTitle(tr("CConfigSetting"));
    resize(933, 513);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    auto* background = new QWidget(m_stack);
    background->setObjectName(QStringLiteral("pageBackground"));
    auto* background2 = new QWidget(m_stack);
    background2->setObjectName(QStringLiteral("pageBackground2"));
    m_stack->addWidget(background);
    m_stack->addWidget(background2);
    m_stack->setCurrentIndex(0);
    layout->addWidget(m_stack);
    // A queued connection stores its arguments by metatype, so the message type has to be
    // registered before a message can cross threads.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    connect(this, &CConfigSetting::update_receive, this, &CConfigSetting::OnUpdateReceive);
    // Attached last, when the stack and the signal connection that a message relies on exist.
    CDeviceManager::instance()->attach(this);
}

CConfigSetting::~CConfigSetting()
{
    // Detached before the members go, so that no later message is sent to a half destroyed page.
    CDeviceManager::detachIfAlive(this);
    // The forms are children of the stacked widget and go with it.
}

void CConfigSetting::update(CRvMessagePtr message)
{
    if (!message)
        return;
    switch (message->getType()) {
    case EN_MSG_CONNECTED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_PARAM_UPDATE:
        emit update_receive(message);
        break;
    default:
        break;
    }
}

void CConfigSetting::OnUpdateReceive(CRvMessagePtr message)
{
    const CRvDevicePtr device = message ? message->getDevice() : CRvDevicePtr();
    if (!device)
        return;
    switch (message->getType()) {
    case EN_MSG_CONNECTED: {
        // A device already in the map passes at the limit because its entry is replaced: with 16
        // entries a 17th device is refused, while one that reconnects is not.
        if (m_forms.size() >= kMaxForms && !m_forms.contains(device)) {
            LOG_AT(PELLOR_LEVEL_WARN, "[WARN]MAX FORW NUM");
            return;
        }
        // A form left from an earlier connection goes first. The new one is built
        // when first shown or asked for: "Connect all" with 16 readers would
        // otherwise build 16 forms on the GUI thread while the readers come up.
        removeForm(device);
        m_forms.insert(device, nullptr);
        m_current = device;
        if (isVisible())
            showDevice(device);
        break;
    }
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        if (m_forms.contains(device)) {
            removeForm(device);
            // Taking out the visible form lets the stack pick another page, possibly another
            // device's form, so the background at index 0 is chosen explicitly.
            if (device == m_current)
                m_stack->setCurrentIndex(0);
        }
        break;
    case EN_MSG_PARAM_UPDATE:
        // A form not built yet reads the device when it is.
        if (CConfigManagerForm* form = m_forms.value(device))
            form->dispatchMessage(message);
        break;
    default:
        break;
    }
}

CConfigManagerForm* CConfigSetting::formOf(const CRvDevicePtr& device)
{
    auto it = m_forms.find(device);
    if (it == m_forms.end())
        return nullptr;
    if (!it.value()) {
        // The new form has no parent yet; addWidget() hands it to the stack before the device is
        // set.
        auto* form = new CConfigManagerForm();
        it.value() = form;
        m_stack->addWidget(form);
        form->setDevice(device);
    }
    return it.value();
}

void CConfigSetting::removeForm(const CRvDevicePtr& device)
{
    CConfigManagerForm* form = m_forms.take(device);
    if (!form)
        return;
    // removeWidget() only takes the form out of the stack and does not delete it, hence the delete
    // that follows.
    m_stack->removeWidget(form);
    delete form;
}

void CConfigSetting::showDevice(const CRvDevicePtr& device)
{
    CConfigManagerForm* form = device ? formOf(device) : nullptr;
    if (form)
        m_stack->setCurrentWidget(form);
    else
        m_stack->setCurrentIndex(0);
}

void CConfigSetting::selectDevice(CRvDevicePtr device)
{
    m_current = device;
    showDevice(device);
}

void CConfigSetting::showEvent(QShowEvent* event)
{
    // The current device may have changed while the page was hidden, when no form was built for
    // it; that form is built now.
    showDevice(m_current);
    QWidget::showEvent(event);
}

void CConfigSetting::retranslateUi()
{
    setWindowTitle(tr("CConfigSetting"));
    for (CConfigManagerForm* form : qAsConst(m_forms))
        if (form)
            form->retranslateUi();
}
