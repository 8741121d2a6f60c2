/*
 * Shows the advanced code-reading groups loaded from a configuration file, followed by a switch
 * for region matching and a row that opens the region editor. The reader's value drives the
 * display: setDevice reads it once, and updateParam later picks changes out of the message stream
 * and passes them through a queued signal to showMatch. User clicks go the other way, straight to
 * the reader through slots that are bound by object name. The constructor builds the widgets, and
 * setDevice must follow before groups appear or writes have a target.
 */
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"

#include "UnitCentralWidget/Framework/RegionDrawing.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CAlgorithmDetailedSetting::CAlgorithmDetailedSetting(QWidget* parent) : CBaseSetting(parent)
{
    setWindowTitle("CAlgorithmDetailedSetting");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_3");
    outer->setContentsMargins(10, 15, 10, 0);
    outer->setSpacing(20);
    // The groups get a layout of their own above the switch frame, so groups that are added later
    // in setDevice still land above the region-match rows.
    m_groupLayout = new QVBoxLayout;
    m_groupLayout->setObjectName("verticalLayout");
    m_groupLayout->setSpacing(20);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_groupLayout);

    auto* params = new QFrame(this);
    params->setObjectName("paramsFrame");
    auto* pv = new QVBoxLayout(params);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* enable = new QFrame(params);
    enable->setObjectName("frame_enable");
    auto* eh = new QHBoxLayout(enable);
    auto* icon = new QLabel(enable);
    icon->setObjectName("CodeRegionMatchEnable_icon");
    m_switchLabel = new QLabel(enable);
    m_switchLabel->setObjectName("label_ROI_Switch");
    m_switchLabel->setMinimumSize(100, 26);
    m_checkBox = new QCheckBox(enable);
    m_checkBox->setObjectName("checkBox_ROI");
    eh->addWidget(icon);
    eh->addWidget(m_switchLabel);
    eh->addStretch();
    eh->addWidget(m_checkBox);
    eh->addSpacing(13);
    pv->addWidget(enable);

    m_frameEdit = new QFrame(params);
    m_frameEdit->setObjectName("frame_edit");
    auto* fh = new QHBoxLayout(m_frameEdit);
    auto* regionIcon = new QLabel(m_frameEdit);
    regionIcon->setObjectName("label_regionROI");
    m_roiLabel = new QLabel(m_frameEdit);
    m_roiLabel->setObjectName("label_ROI");
    m_roiButton = new QPushButton(m_frameEdit);
    m_roiButton->setObjectName("pushButton_ROI");
    fh->addWidget(regionIcon);
    fh->addWidget(m_roiLabel, 2);
    fh->addWidget(m_roiButton, 3);
    pv->addWidget(m_frameEdit);
    // Hidden until showMatch learns from the reader that matching is on.
    m_frameEdit->hide();
    outer->addWidget(params);
    outer->addStretch();
    // Queued, so showMatch runs from the event loop of this widget's thread after updateParam has
    // returned, whichever thread emitted the signal.
    connect(this, &CAlgorithmDetailedSetting::matchSwitchReceived, this, &CAlgorithmDetailedSetting::showMatch,
            Qt::QueuedConnection);
    retranslateUi();
    // Binds on_checkBox_ROI_stateChanged and on_pushButton_ROI_clicked through the object names
    // set above. It must come after the children are created and named, and renaming checkBox_ROI
    // or pushButton_ROI without its slot breaks the link silently at compile time.
    QMetaObject::connectSlotsByName(this);
}

CAlgorithmDetailedSetting::~CAlgorithmDetailedSetting() = default;

void CAlgorithmDetailedSetting::setDevice(const CRvDevicePtr& device)
{
    m_device = device;
    initPage(QStringLiteral("./Conf/AlgorithmDetailedConfig.ui"), m_groupLayout);
    // A missing device or a failed read counts as off, so the page does not keep the state of an
    // earlier device.
    bool on = false;
    if (!m_device || !m_device->getParamBoolValue(QStringLiteral("CodeRegionMatchEnable"), on))
        on = false;
    showMatch(on);
}

void CAlgorithmDetailedSetting::showMatch(bool on)
{
    m_frameEdit->setVisible(on);
    // Filled without its slot: showing the camera's value never writes it back.
    const QSignalBlocker blocker(m_checkBox);
    m_checkBox->setChecked(on);
}

void CAlgorithmDetailedSetting::createGroups(QBoxLayout* layout)
{
    // The region-match rows follow the groups directly.
    m_stretchAfterGroups = false;
    // The flag has to be set before this call, because the base class does its layout work here.
    CBaseSetting::createGroups(layout);
}

void CAlgorithmDetailedSetting::updateParam(CRvMessagePtr message)
{
    // The null test comes first since the later tests dereference the message. Updates from other
    // readers, or arriving once this one is offline, are dropped.
    if (!message || message->getType() != EN_MSG_PARAM_UPDATE || !m_device || message->getDevice() != m_device
        || !m_device->isConnected())
        return;
    // Sent for each accepted update, before the filter on the name below, so listeners also get
    // parameters other than CodeRegionMatchEnable.
    emit updateParamSig(message);
    const updateParamItemPtr item = message->getParamItem();
    if (!item || item->name != "CodeRegionMatchEnable" || !item->value)
        return;
    // A value of another type makes the cast return null, and the switch then keeps its present
    // state.
    if (const auto* b = dynamic_cast<const Corvan::Logic::BoolParam*>(item->value.get()))
        emit matchSwitchReceived(b->value);
}

// Runs for user changes, as showMatch blocks the signal. It writes to the reader without touching
// the edit row; that row follows when showMatch is called with the reported value. A state other
// than Qt::Checked is written as false.
void CAlgorithmDetailedSetting::on_checkBox_ROI_stateChanged(int state)
{
    if (m_device && m_device->isConnected())
        m_device->setParamBoolValue("CodeRegionMatchEnable", state == Qt::Checked);
}

void CAlgorithmDetailedSetting::on_pushButton_ROI_clicked()
{
    regiondraw::editAreaRoi(this, m_areaDialog, m_device, "CAlgorithmDetailedSetting");
}

void CAlgorithmDetailedSetting::retranslateUi()
{
    CBaseSetting::retranslateUi();
    m_switchLabel->setText(tr("CodeRegionMatchEnable"));
    m_roiLabel->setText(tr("Multi regions ROI code"));
    m_roiButton->setText(tr("ROI read code"));
}
