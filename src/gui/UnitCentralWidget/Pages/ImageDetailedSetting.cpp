/*
 * Shows the setting groups of a description file and a temporary tip when the image size or offset
 * changes. updateParam() passes valid updates on through updateParamSig and, for four parameter
 * names, emits tipRequested, which is queued so that showTip() runs from the page's event loop. A
 * single-shot timer hides the tip again, and the show and hide events keep tip and timer
 * consistent.
 */
#include "UnitCentralWidget/Pages/ImageDetailedSetting.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CImageDetailedSetting::CImageDetailedSetting(QWidget* parent) : CBaseSetting(parent)
{
    setWindowTitle("CImageDetailedSetting");
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setContentsMargins(0, 5, 0, 0);
    auto* tipRow = new QHBoxLayout;
    tipRow->addSpacing(10);
    m_tips = new QLabel(this);
    m_tips->setObjectName("label_tips");
    m_tips->setFixedHeight(50);
    QFont font = m_tips->font();
    font.setPointSize(9);
    m_tips->setFont(font);
    m_tips->setWordWrap(true);
    tipRow->addWidget(m_tips);
    tipRow->addSpacing(10);
    grid->addLayout(tipRow, 0, 0);
    m_groupLayout = new QVBoxLayout;
    m_groupLayout->setObjectName("verticalLayout");
    m_groupLayout->setSpacing(20);
    m_groupLayout->setContentsMargins(10, 10, 10, 15);
    grid->addLayout(m_groupLayout, 1, 0);
    m_tips->hide();
    m_tipTimer.setSingleShot(true);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        m_tips->hide();
        m_tipTimer.stop();
    });
    // Queued, because showTip() touches a label and a timer, which must be used on their own
    // thread.
    connect(this, &CImageDetailedSetting::tipRequested, this, &CImageDetailedSetting::showTip, Qt::QueuedConnection);
    retranslateUi();
}

CImageDetailedSetting::~CImageDetailedSetting() { m_tipTimer.stop(); }

void CImageDetailedSetting::setDevice(const CRvDevicePtr& device)
{
    m_device = device;
    // Needs m_device and the group layout, so it follows the assignment and cannot run before the
    // constructor has finished.
    initPage(QStringLiteral("./Conf/ImageDetailedConfig.ui"), m_groupLayout);
}

void CImageDetailedSetting::retranslateUi()
{
    m_tips->setText(tr("Due to image size modification.\nROI related configurations have been automatically adjusted."));
    CBaseSetting::retranslateUi();
}

void CImageDetailedSetting::updateParam(CRvMessagePtr message)
{
    if (!message || message->getType() != EN_MSG_PARAM_UPDATE || !m_device || message->getDevice() != m_device
        || !m_device->isConnected())
        return;
    emit updateParamSig(message);
    const updateParamItemPtr item = message->getParamItem();
    // An update without an item is still forwarded above but raises no tip.
    if (item && (item->name == "Width" || item->name == "Height" || item->name == "OffsetX" || item->name == "OffsetY"))
        emit tipRequested();
}

void CImageDetailedSetting::showTip()
{
    m_tips->show();
    // Starting a running timer restarts it, so the time counts from the last change: with 10
    // seconds, changes at 0 and 4 seconds hide the tip at 14.
    m_tipTimer.start(m_tipInterval);
}

void CImageDetailedSetting::onCompleteTraining(QString command)
{
    // Either training can change values shown here, so all groups are read again; other commands
    // are ignored.
    if ((command != "AutoFocus" && command != "AutoLight") || !m_device || !m_device->isConnected())
        return;
    for (CGroupConfig* g : m_groups)
        g->readCameraValues();
}

void CImageDetailedSetting::showEvent(QShowEvent* event)
{
    // hideEvent() stops the timer, so a tip that was up at that moment would otherwise stay for
    // good.
    m_tips->hide();
    CBaseSetting::showEvent(event);
}

void CImageDetailedSetting::hideEvent(QHideEvent* event)
{
    m_tipTimer.stop();
    CBaseSetting::hideEvent(event);
}
