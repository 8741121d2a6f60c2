/*
 * Joins the common and the detailed image settings in one page with two exclusive buttons that
 * switch a stack. Device messages enter update() on the observer thread, where they are only
 * compared, and a queued signal brings them to onMessage() on the GUI thread. From there a
 * parameter update goes to whichever of the two pages is visible, while a lost device stops the
 * detailed page's lock timer. Training requests of both pages leave through one signal, and the
 * outcome comes back through onCompleteTraining().
 */
#include "UnitCentralWidget/Pages/ImageSettings.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"
#include "UnitCentralWidget/Pages/ImageDetailedSetting.h"
#include "UnitCentralWidget/Light/LedSetting.h"
#include "UnitCentralWidget/Light/MyLabel.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

CImageSettings::CImageSettings(const CRvDevicePtr& device, QWidget* parent)
    : QWidget(parent),
      CObserver("CImageSettings", kParamAndGoneMessages),
      m_device(device)
{
    setWindowTitle("Form");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* title = new QFrame(this);
    title->setObjectName("frame_title");
    auto* th = new QHBoxLayout(title);
    auto* group = new QButtonGroup(this);
    group->setObjectName("buttonGroup");
    m_quick = new QToolButton(title);
    m_quick->setObjectName("btn_quick");
    m_detailedButton = new QToolButton(title);
    m_detailedButton->setObjectName("btn_detailed");
    m_detailedButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QToolButton* b : {m_quick, m_detailedButton}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumHeight(35);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b);
        th->addWidget(b);
    }
    m_quick->setChecked(true);
    grid->addWidget(title, 0, 0);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stackedWidget");
    // The order of the calls fixes the stack index: the first page made is 0 and the second 1, and
    // the two button slots rely on these numbers. The scroll area takes ownership of the content,
    // which is why both contents are created without a parent.
    auto makePage = [this](const char* pageName, const char* scrollName, QWidget* content) {
        auto* page = new QWidget;
        page->setObjectName(pageName);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(scrollName);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        v->addWidget(scroll);
        m_stack->addWidget(page);
    };
    m_common = new CImageCommonSetting;
    m_common->setObjectName("imageCommonSetting");
    m_common->setMinimumWidth(300);
    makePage("page_quickConfig", "scrollArea", m_common);
    m_detailed = new CImageDetailedSetting;
    m_detailed->setObjectName("imageDetailedSetting");
    makePage("page_detailedConfig", "scrollArea_2", m_detailed);
    m_stack->setCurrentIndex(0);
    grid->addWidget(m_stack, 1, 0);
    // Finds btn_quick and btn_detailed by object name, so it has to come after both are made and
    // before the click() at the end.
    QMetaObject::connectSlotsByName(this);

    m_common->setDevice(m_device);
    m_detailed->setDevice(m_device);
    connect(this, &CImageSettings::messageReceived, this, &CImageSettings::onMessage, Qt::QueuedConnection);
    // From here on messages may arrive on another thread; the device is set and the queued
    // connection made by now.
    CDeviceManager::instance()->attach(this);
    // Can be decided only after setDevice(), which loads the groups. A page without groups is not
    // offered.
    if (m_detailed->groupCount() == 0)
        m_detailedButton->hide();
    connect(m_common, &CImageCommonSetting::signPushButtonClicked, this, &CImageSettings::signPushButtonClicked);
    connect(m_detailed, &CImageDetailedSetting::signPushButtonClicked, this, &CImageSettings::signPushButtonClicked);
    retranslateUi();
    // Goes through on_btn_quick_clicked(), so the page starts with the checked button and the
    // stack in agreement.
    m_quick->click();
}

// Ends delivery before m_device and the rest of the page are destroyed.
CImageSettings::~CImageSettings() { CDeviceManager::detachIfAlive(this); }

void CImageSettings::on_btn_quick_clicked() { m_stack->setCurrentIndex(0); }

void CImageSettings::on_btn_detailed_clicked() { m_stack->setCurrentIndex(1); }

void CImageSettings::onCompleteTraining(QString command)
{
    // Both pages are told, visible or not; each checks for itself whether the command concerns it.
    m_common->onCompleteTraining(command);
    m_detailed->onCompleteTraining(command);
}

void CImageSettings::update(CRvMessagePtr message)
{
    // Observer thread: compare only; the GUI thread decides where it goes.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit messageReceived(message);
}

void CImageSettings::onMessage(CRvMessagePtr message)
{
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
        // Done whether or not the detailed page is visible, and before the connection test below,
        // which would return early for a lost device.
        m_detailed->stopLockTimer();
        return;
    }
    // The reader may have disconnected after update() queued this message.
    if (!m_device->isConnected())
        return;
    // The stack shows one page at a time, so at most one gets the update; when the whole widget is
    // hidden, neither does.
    if (m_common->isVisible())
        m_common->updateParam(message);
    else if (m_detailed->isVisible())
        m_detailed->updateParam(message);
}

void CImageSettings::showEvent(QShowEvent* event)
{
    // The light states may have changed while the page was away.
    m_common->ledSetting()->ledWidget()->refreshStates();
    // The plain light group misses updates while hidden, so its values are read again. The common
    // group does the same in the showEvent() of its own page.
    m_common->lightGroup()->readCameraValues();
    QWidget::showEvent(event);
}

void CImageSettings::retranslateUi()
{
    m_common->retranslateUi();
    m_detailed->retranslateUi();
    m_quick->setText(tr("Common Configuration"));
    m_detailedButton->setText(tr("Senior Configuration"));
}
