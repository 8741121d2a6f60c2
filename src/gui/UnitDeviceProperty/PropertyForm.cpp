/*
 * Keeps a stack of property pages, keyed by device object, in step with the selected device and
 * with connection messages. update() passes messages on through a queued signal, so pages change
 * from the event loop and not inside the notifying call; OnUpdateReceive() then drops the page of
 * a device that has gone. Pages are built late: while the form is hidden setCurrentDevice() just
 * stores the device, and showEvent() builds or reloads its page. showCurrentPage() settles page
 * and wait overlay together, and onShowGenParamFinish() takes the overlay down.
 */
#include "UnitDeviceProperty/PropertyForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/WaitGifForm.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

CPropertyForm::CPropertyForm(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CPropertyForm"),
                messageSet({EN_MSG_CONNECTED, EN_MSG_CONNECT_FAILED, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE}))
{
    setObjectName(QStringLiteral("CPropertyForm"));
    resize(147, 685);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(false);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    frameLayout->addLayout(inner);
    m_stackedWidget = new QStackedWidget(frame);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_stackedWidget->setMouseTracking(false);
    m_background = new QWidget;
    m_background->setObjectName(QStringLiteral("pageBackgroundForm"));
    m_background->setMouseTracking(false);
    m_stackedWidget->addWidget(m_background);
    inner->addWidget(m_stackedWidget);
    setWindowTitle(tr("CPropertyForm"));

    // A queued signal copies its arguments by registered type, so the message type has to be known
    // before the connection is made.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    connect(this, &CPropertyForm::update_receive, this, &CPropertyForm::OnUpdateReceive, Qt::QueuedConnection);
    CDeviceManager::instance()->attach(this);
}

CPropertyForm::~CPropertyForm()
{
    // Detached first, so that no further notification reaches a form being destroyed. Clearing the
    // map drops pointers and deletes no page; the widgets belong to the stack and go with it.
    CDeviceManager::instance()->detach(this);
    m_pages.clear();
    m_currentDevice.reset();
}

void CPropertyForm::update(CRvMessagePtr message)
{
    if (!message)
        return;
    switch (message->getType()) {
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        emit update_receive(message);
        break;
    default:
        break;
    }
}

void CPropertyForm::OnUpdateReceive(CRvMessagePtr message)
{
    const int type = message->getType();
    if (type != EN_MSG_CONNECT_FAILED && type != EN_MSG_DISCONNECTED && type != EN_MSG_CLOSED_OFFLINE)
        return;
    const CRvDevicePtr device = message->getDevice();
    if (device && device == m_currentDevice)
        setCurrentDevice(device);
    // take() gives null for a device without a page and for a message without a device, so nothing
    // is removed then. removeWidget() unlinks the page from the stack but does not delete it.
    if (CPropertyFeaturesForm* page = m_pages.take(device.get())) {
        m_stackedWidget->removeWidget(page);
        // Deleted once no modal loop runs on it (its reset question, its wait dialog).
        tavrin::retireWidget(page);
    }
    showCurrentPage(false);
}

bool CPropertyForm::currentConnected() const { return m_currentDevice && m_currentDevice->isConnected(); }

// A connected device that already has a page gets it back without the overlay. One that is not
// connected gets what showCurrentPage() finds for it, its page or the background.
void CPropertyForm::setCurrentDevice(CRvDevicePtr device)
{
    m_currentDevice = std::move(device);
    if (!isVisible())
        return;
    if (currentConnected()) {
        if (m_pages.contains(m_currentDevice.get()))
            showCurrentPage(false);
        else
            addDevicePage();
    } else {
        showCurrentPage(false);
    }
}

void CPropertyForm::addDevicePage()
{
    auto* page = new CPropertyFeaturesForm(m_currentDevice, this);
    connect(page, &CPropertyFeaturesForm::showGenParamFinish, this, &CPropertyForm::onShowGenParamFinish);
    connect(page, &CPropertyFeaturesForm::signalAutoTrainning, this, &CPropertyForm::signalAutoTrainning);
    // Inserting under the same key would overwrite the old pointer and leave its widget stranded
    // in the stack, so an earlier page is taken out first.
    if (CPropertyFeaturesForm* old = m_pages.value(m_currentDevice.get())) {
        m_stackedWidget->removeWidget(old);
        tavrin::retireWidget(old);
    }
    m_pages.insert(m_currentDevice.get(), page);
    m_stackedWidget->addWidget(page);
    showCurrentPage(true);
}

void CPropertyForm::showCurrentPage(bool showWait)
{
    CPropertyFeaturesForm* page = m_currentDevice ? m_pages.value(m_currentDevice.get()) : nullptr;
    m_stackedWidget->setCurrentWidget(page ? static_cast<QWidget*>(page) : m_background);
    showWaiting(showWait);
}

void CPropertyForm::showWaiting(bool show)
{
    if (show) {
        if (!m_waitForm) {
            // The overlay lies outside the layouts, so it is sized by hand here and again in
            // resizeEvent(). It is made once and then reused.
            m_waitForm = new CWaitGifForm(this);
            m_waitForm->move(0, 0);
            m_waitForm->resize(width(), height());
            m_waitForm->raise();
        }
        m_waitForm->setWaitType(2);
        m_waitForm->show();
    } else if (m_waitForm) {
        m_waitForm->hide();
    }
}

void CPropertyForm::onShowGenParamFinish(CRvDevicePtr device)
{
    // A page of another device may finish while the overlay waits for the current one; that signal
    // is ignored.
    if (device && device == m_currentDevice && m_waitForm)
        m_waitForm->hide();
}

void CPropertyForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!currentConnected())
        return;
    if (CPropertyFeaturesForm* page = m_pages.value(m_currentDevice.get())) {
        // A page marked as pending is loaded again when the form is shown; reloadProperties() runs
        // over the pages of the other devices too.
        if (page->m_bReloadPending) {
            showCurrentPage(true);
            reloadProperties();
        } else {
            showCurrentPage(false);
        }
    } else {
        addDevicePage();
    }
}

void CPropertyForm::reloadProperties()
{
    if (m_pages.isEmpty())
        return;
    if (isVisible())
        showCurrentPage(true);
    for (CPropertyFeaturesForm* page : qAsConst(m_pages))
        page->reloadProperties();
}

void CPropertyForm::retranslateUi()
{
    setWindowTitle(tr("CPropertyForm"));
    for (CPropertyFeaturesForm* page : qAsConst(m_pages))
        page->retranslateUi();
}

void CPropertyForm::resizeEvent(QResizeEvent* event)
{
    if (m_waitForm)
        m_waitForm->resize(event->size());
    emit sizeChanged(event->size());
    QWidget::resizeEvent(event);
}

void CPropertyForm::enterEvent(QEvent* event)
{
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}
