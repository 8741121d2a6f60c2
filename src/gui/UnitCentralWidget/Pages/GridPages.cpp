/*
 * Builds a scrollable settings page from a description file and keeps it in step with one device.
 * Messages reach update() on the observer thread, are filtered there by device and type, and cross
 * to the GUI thread through the queued messageReceived signal, where onMessage() forwards or drops
 * them. The two concrete pages differ only in the SKind they hand to the shared constructor.
 */
#include "UnitCentralWidget/Pages/GridPages.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

CGridDescriptionPage::CGridDescriptionPage(const CRvDevicePtr& device, QWidget* parent, const SKind& kind)
    : CBaseSettingWithGridLayout(parent, kind.channelKind),
      CObserver(kind.observerName, kParamAndGoneMessages),
      m_onlyWhileVisible(kind.onlyWhileVisible)
{
    setWindowTitle("Form");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(kind.formWidget);
    auto* v2 = new QVBoxLayout(content);
    v2->setObjectName("verticalLayout_2");
    v2->setSpacing(0);
    v2->setContentsMargins(0, 0, 0, 0);
    auto* v3 = new QVBoxLayout;
    v3->setObjectName("verticalLayout_3");
    v3->setSpacing(10);
    v3->setContentsMargins(10, 15, 10, 15);
    v2->addLayout(v3);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(this, &CGridDescriptionPage::messageReceived, this, &CGridDescriptionPage::onMessage, Qt::QueuedConnection);

    // The device comes before initPage(), which fills v3 from the description file.
    setDevice(device);
    initPage(QString::fromLatin1(kind.file), v3);
    setStatusVisible(false);
    // Attached last, because update() may run on another thread from here on and needs the device
    // and the queued connection in place.
    CDeviceManager::instance()->attach(this);
}

// Detaches while the page is still whole; members and base classes go only after this body.
CGridDescriptionPage::~CGridDescriptionPage() { CDeviceManager::detachIfAlive(this); }

void CGridDescriptionPage::update(CRvMessagePtr message)
{
    // Observer thread: compare only; the page acts on the GUI thread.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit messageReceived(message);
}

void CGridDescriptionPage::onMessage(CRvMessagePtr message)
{
    // Of the types update() lets through, the other two mean that the device is gone.
    if (message->getType() != EN_MSG_PARAM_UPDATE) {
        stopLockTimer();
        return;
    }
    // Checked again because the state may have changed while the message was queued.
    if (!m_device->isConnected() || (m_onlyWhileVisible && !isVisible()))
        return;
    emit updateParamSig(message);
}

CIOControlSettings::CIOControlSettings(const CRvDevicePtr& device, QWidget* parent)
    : CGridDescriptionPage(device, parent, {"CIOControlSettings", 7, "./Conf/IOControlConfig.ui", "IOControlSetting", false})
{
}

CDataProcessing::CDataProcessing(const CRvDevicePtr& device, QWidget* parent)
    : CGridDescriptionPage(device, parent, {"CDataProcessing", 6, "./Conf/DataProcessConfig.ui", "dataProcessSetting", true})
{
}
