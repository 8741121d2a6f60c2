/*
 * Builds the code-reading page with a common and an advanced view, each in a scroll area of one
 * stack, and edits the reading regions of the connected reader. Reader messages arrive in update
 * on an observer thread, are filtered there and then queued to onMessage, which feeds both views
 * on the GUI thread. Region edits grab an image, convert the stored edges to image coordinates,
 * let the user change them in a dialog and write the converted result back. The region kind name
 * ties these steps together: it is the translation key, the combo entry and the prefix of the
 * parameter names.
 */
#include "UnitCentralWidget/Pages/AlgorithmSettings.h"

#include "UnitCentralWidget/Pages/AlgorithmAreaWidget.h"
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"
#include "UnitCentralWidget/Framework/RegionDrawing.h"

#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// __LINE__ expands at the place of use, so the log shows the caller's line. The ## before
// __VA_ARGS__ drops the comma when a call has no extra arguments.
#define ALG_LOG(level, function, format, ...) \
    LogPrint((level), "UnitCentralWidget/CAlgorithmSettings", __LINE__, (function), format, ##__VA_ARGS__)

namespace {
// Must keep the same order and length as the offered array in initControl, which is matched to it
// by index. The strings are also translation keys, so changing one changes the lookup in
// kindFromCombo.
const char* const kKindOrder[] = {"BarCodeROI", "MatrixCodeROI", "VisionROI", "ExposureROI", "FocusROI"};
// Candidates for turning a translated combo text back into a kind. The order matters just when two
// kinds share a translation, in which case the first one wins.
const char* const kResetOrder[] = {"BarCodeROI", "MatrixCodeROI", "VisionROI", "FocusROI", "ExposureROI"};
} // namespace

CAlgorithmSettings::CAlgorithmSettings(const CRvDevicePtr& device, QWidget* parent)
    : QWidget(parent),
      CObserver("CAlgorithmSettings", kParamAndGoneMessages),
      m_device(device)
{
    setWindowTitle("Form");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_title = new QFrame(this);
    m_title->setObjectName("frame_title");
    // View buttons on the first row, training buttons right-aligned below them.
    auto* th = new QGridLayout(m_title);
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setObjectName("buttonGroup");
    m_quick = new QPushButton(m_title);
    m_quick->setObjectName("btn_quick");
    m_detailedButton = new QPushButton(m_title);
    m_detailedButton->setObjectName("btn_detailed");
    int column = 0;
    for (QPushButton* b : {m_quick, m_detailedButton}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumHeight(35);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_buttonGroup->addButton(b);
        th->addWidget(b, 0, column++);
    }
    m_quick->setChecked(true);
    auto* training = new QHBoxLayout;
    training->addStretch();
    m_readCode = new QToolButton(m_title);
    m_readCode->setObjectName("btn_readCode");
    m_addCodeTrain = new QToolButton(m_title);
    m_addCodeTrain->setObjectName("btn_addCodeTrain");
    for (QToolButton* b : {m_readCode, m_addCodeTrain}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        training->addWidget(b);
    }
    // Row 1 spans both columns, so the leading stretch can push the training buttons to the right
    // edge below the two view buttons.
    th->addLayout(training, 1, 0, 1, 2);
    grid->addWidget(m_title, 0, 0);

    // The order of the addWidget calls fixes the page numbers: 0 is the common view and 1 the
    // advanced view. The click slots use these numbers directly, so a new page must not be
    // inserted before them.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stackedWidget");
    auto* quickPage = new QWidget;
    quickPage->setObjectName("page_quickConfig");
    auto* qv = new QVBoxLayout(quickPage);
    qv->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(quickPage);
    scroll->setObjectName("scrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because the scroll area takes ownership in setWidget.
    m_area = new CAlgorithmAreaWidget;
    m_area->setObjectName("scrollAreaWidgetContents");
    scroll->setWidget(m_area);
    qv->addWidget(scroll);
    m_stack->addWidget(quickPage);

    auto* detailedPage = new QWidget;
    detailedPage->setObjectName("page_detailedConfig");
    auto* dv = new QVBoxLayout(detailedPage);
    dv->setContentsMargins(0, 0, 0, 0);
    auto* scroll2 = new QScrollArea(detailedPage);
    scroll2->setObjectName("scrollArea_2");
    scroll2->setFrameShape(QFrame::NoFrame);
    scroll2->setWidgetResizable(true);
    auto* scrollContent = new QWidget;
    auto* sv = new QVBoxLayout(scrollContent);
    sv->setContentsMargins(0, 0, 0, 0);
    m_detailed = new CAlgorithmDetailedSetting(scrollContent);
    m_detailed->setObjectName("algorithmDetailedSetting");
    sv->addWidget(m_detailed);

    m_roiSetFrame = new QFrame(scrollContent);
    m_roiSetFrame->setObjectName("ROISet_Frame");
    auto* rh = new QHBoxLayout(m_roiSetFrame);
    m_roiTypeLabel = new QLabel(m_roiSetFrame);
    m_roiTypeLabel->setObjectName("label_MatrixCode_3");
    m_kinds = new CComboBoxEx(m_roiSetFrame);
    m_kinds->setObjectName("comboBox_ROIKinds");
    m_roiEdit = new QPushButton(m_roiSetFrame);
    m_roiEdit->setObjectName("btn_ROIEdit");
    m_roiReset = new QPushButton(m_roiSetFrame);
    m_roiReset->setObjectName("btn_ROIReset");
    rh->addWidget(m_roiTypeLabel);
    rh->addWidget(m_kinds);
    rh->addWidget(m_roiEdit);
    rh->addWidget(m_roiReset);
    sv->addWidget(m_roiSetFrame);

    m_multiRoiFrame = new QFrame(scrollContent);
    m_multiRoiFrame->setObjectName("multiROI_Frame");
    auto* mh = new QHBoxLayout(m_multiRoiFrame);
    m_areaLabel = new QLabel(m_multiRoiFrame);
    m_areaLabel->setObjectName("label");
    m_multiRoiEdit = new QPushButton(m_multiRoiFrame);
    m_multiRoiEdit->setObjectName("btn_multiROIEdit");
    mh->addWidget(m_areaLabel);
    mh->addWidget(m_multiRoiEdit);
    sv->addWidget(m_multiRoiFrame);
    sv->addStretch();
    // Called after the content has its layout and children, as QScrollArea requires the layout to
    // be in place before setWidget.
    scroll2->setWidget(scrollContent);
    dv->addWidget(scroll2);
    m_stack->addWidget(detailedPage);
    auto* quality = new QWidget;
    quality->setObjectName("page_qualityEvaluation");
    m_stack->addWidget(quality);
    m_stack->setCurrentIndex(0);
    grid->addWidget(m_stack, 1, 0);

    // Connects the on_..._clicked slots by object name. It has to run after the buttons are named
    // and before the simulated click below, which relies on on_btn_quick_clicked being connected.
    QMetaObject::connectSlotsByName(this);

    // Both views get the device before anything is asked of them; groupCount below depends on the
    // groups that setDevice has loaded.
    m_area->setDevice(m_device);
    m_detailed->setDevice(m_device);
    if (connected()) {
        initControl();
        if (m_detailed->groupCount() == 0)
            m_detailedButton->hide();
        // The button is already checked, but click still emits clicked, so the slot selects page 0
        // and leaves the matching training button visible.
        m_quick->click();
        m_area->initWidget();
    }
    // These slots do not follow the on_<object>_<signal> pattern, so they need explicit
    // connections.
    connect(m_roiReset, &QPushButton::clicked, this, &CAlgorithmSettings::btnROIResetClicked);
    connect(m_kinds, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CAlgorithmSettings::comboBoxROIKindsIndexChanged);
    connect(m_area, &CAlgorithmAreaWidget::ROIDrawBtn_Clicked, this, [this](QString kind) { editROI(kind); });
    // This is the step from the observer thread to the GUI thread: update emits and onMessage runs
    // later from the event loop. A direct connection would touch widgets from the wrong thread.
    connect(this, &CAlgorithmSettings::messageReceived, this, &CAlgorithmSettings::onMessage, Qt::QueuedConnection);
    retranslateUi();
    // Attached last, because update may be called from another thread from here on and the widgets
    // and connections must exist by then.
    CDeviceManager::instance()->attach(this);
}

// Detaches in the destructor body, before the members and child widgets are destroyed, so no
// further notification is meant to reach a half-destroyed page.
CAlgorithmSettings::~CAlgorithmSettings() { CDeviceManager::detachIfAlive(this); }

bool CAlgorithmSettings::connected() const { return m_device && m_device->isConnected(); }

// Asks the reader which region kinds it offers and refills the combo, keeping the selection where
// possible. It runs at construction, on retranslation and after a WorkMode update, so it must stay
// safe to repeat.
void CAlgorithmSettings::initControl()
{
    if (!m_device)
        return;
    m_barCodeRoi = m_device->barCodeRoiAvailable();
    m_matrixCodeRoi = m_device->matrixCodeRoiAvailable();
    m_visionRoi = m_device->visionRoiAvailable();
    m_exposureRoi = m_device->exposureMeterAvailable();
    m_focusRoi = m_device->focusMeterAvailable();
    // Same order as kKindOrder; the loop below pairs the two arrays by index.
    const bool offered[] = {m_barCodeRoi, m_matrixCodeRoi, m_visionRoi, m_exposureRoi, m_focusRoi};
    bool any = false;
    for (bool b : offered)
        any = any || b;
    // When no kind is offered the combo is left as it was, including entries from an earlier call.
    if (any) {
        const QString remembered = m_kinds->currentText();
        // Keeps clear, addItem and setCurrentIndex from emitting currentIndexChanged for the
        // states in between.
        const QSignalBlocker blocker(m_kinds);
        m_kinds->clear();
        for (int i = 0; i < 5; ++i)
            if (offered[i])
                m_kinds->addItem(tr(kKindOrder[i]));
        // With only bar code and vision offered the list is BarCodeROI, VisionROI; a remembered
        // VisionROI gives index 1. If that kind is gone, or its text has changed with the
        // language, findText returns -1 and the first entry is taken.
        const int index = remembered.isEmpty() ? 0 : m_kinds->findText(remembered);
        m_kinds->setCurrentIndex(index < 0 ? 0 : index);
    }
    // Both rows are hidden on each call, whatever kinds are offered. Region editing is still
    // reached through the ROIDrawBtn_Clicked signal of the common view.
    m_multiRoiFrame->hide();
    m_roiSetFrame->hide();
}

void CAlgorithmSettings::on_btn_quick_clicked()
{
    m_stack->setCurrentIndex(0);
    m_readCode->show();
    m_addCodeTrain->hide();
}

void CAlgorithmSettings::on_btn_detailed_clicked()
{
    m_stack->setCurrentIndex(1);
    // Looked up on each switch to this view, so the button follows what the device offers at that
    // time; without a device it stays hidden.
    m_addCodeTrain->setVisible(m_device && m_device->isPropertyExist("AddCodeTrain"));
    m_readCode->hide();
}

// Training is not started here. The signal hands the device and the command name to whoever is
// connected, and nothing is sent while the reader is offline.
void CAlgorithmSettings::on_btn_readCode_clicked()
{
    if (connected())
        emit signPushButtonClicked(m_device, QStringLiteral("CodeTrain"), true);
}

void CAlgorithmSettings::on_btn_addCodeTrain_clicked()
{
    if (connected())
        emit signPushButtonClicked(m_device, QStringLiteral("AddCodeTrain"), true);
}

// Writes the four edges of a region and leaves it switched on or off according to enable. It stops
// at the first failed step and returns false without undoing the earlier ones, so a region may
// stay switched on although its edges were not written.
bool CAlgorithmSettings::setRect(const QString& kind, int left, int top, int right, int bottom, bool enable)
{
    if (!m_device)
        return false;
    const regiondraw::SEdges edges{left, top, right, bottom};
    if (enable) {
        // The region is switched on before its edges are written; in the off case below the order
        // is reversed.
        if (!regiondraw::switchOn(m_device, kind, QStringLiteral("FocusROI1")))
            return false;
        return regiondraw::writeEdges(m_device, kind, edges);
    }
    // A region that is not in use is left alone and reported as false. Otherwise the edges are
    // written while it is still on, and it is switched off last.
    if (!regiondraw::inUse(m_device, kind))
        return false;
    if (!regiondraw::writeEdges(m_device, kind, edges))
        return false;
    return regiondraw::switchOff(m_device, kind);
}

QString CAlgorithmSettings::captureStatusText(int status)
{
    return regiondraw::grabErrorText(regiondraw::EGrab::CaptureStatus, status, "CAlgorithmSettings", "CAlgorithmSettings");
}

// Lets the user redraw one region on a fresh image. The same grab serves both conversions, sensor
// to image before the dialog and image to sensor after it, so the coordinates stay consistent.
// Nothing is written if the grab fails or the dialog is not accepted.
void CAlgorithmSettings::editROI(const QString& kind)
{
    regiondraw::SGrab grab;
    const regiondraw::EGrab result = regiondraw::grabImage(m_device, grab);
    if (result != regiondraw::EGrab::Ok) {
        regiondraw::showPageMessage(this, regiondraw::grabErrorText(result, grab.status, "CAlgorithmSettings",
                                                                    "CAlgorithmSettings"));
        return;
    }
    QRectF rect = regiondraw::sensorToImage(grab, regiondraw::readEdges(m_device, kind));
    // Must be created before the dialog opens. The dialog processes events while it waits, so this
    // page itself may be deleted in the meantime.
    const tavrin::LiveCheck live(this);
    if (tavrin::editSingleRegion(this, m_roiDialog, kind, grab.image, rect) != QDialog::Accepted)
        return;
    // The reader may have gone while the dialog was open.
    if (!live.alive() || !connected())
        return;
    const regiondraw::SEdges e = regiondraw::imageToSensor(grab, rect);
    // Readers with this property take the vision region as one command string instead of separate
    // edges. Edges 10, 20, 300 and 200 become visionROI:roiNum=1,(10,20,300,200).
    if (kind == QLatin1String("VisionROI") && m_device->isPropertyExist("camSetCmdStr")) {
        const QString text = QStringLiteral("visionROI:roiNum=1,(%1,%2,%3,%4)").arg(e.left).arg(e.top).arg(e.right).arg(e.bottom);
        m_device->setParamStringValue("camSetCmdStr", text);
        return;
    }
    // The region is first opened to the whole area and then set to the drawn edges, so the second
    // write does not start from the previous rectangle. The last column and row are size minus
    // one: 1280 by 960 gives right 1279 and bottom 959.
    setRect(kind, 0, 0, int(grab.width - 1), int(grab.height - 1), true);
    setRect(kind, e.left, e.top, e.right, e.bottom, true);
}

void CAlgorithmSettings::editAreaROI() { regiondraw::editAreaRoi(this, m_areaDialog, m_device, "CAlgorithmSettings"); }

// Finds the kind by translating each candidate and comparing it with the shown text. This works
// while the combo was filled in the current language, which is why retranslateUi refills it. An
// empty combo or unknown text gives an empty string.
QString CAlgorithmSettings::kindFromCombo() const
{
    const QString text = m_kinds->currentText();
    for (const char* kind : kResetOrder)
        if (text == tr(kind))
            return QString::fromLatin1(kind);
    return QString();
}

void CAlgorithmSettings::on_btn_ROIEdit_clicked() { editROI(kindFromCombo()); }

void CAlgorithmSettings::on_btn_multiROIEdit_clicked() { editAreaROI(); }

void CAlgorithmSettings::comboBoxROIKindsIndexChanged(int) {}

// Resets the selected region to the full range the reader reports and switches it off. Both limits
// are read before the first write, so a failed read leaves the region unchanged.
void CAlgorithmSettings::btnROIResetClicked()
{
    if (!m_device)
        return;
    const QString kind = kindFromCombo();
    // The call needs a place for the minimum, but the reset uses 0 for left and top and ignores
    // it.
    int64_t maxRight = 0, maxBottom = 0, minimum = 0;
    // The name is built from the kind, for example BarCodeROIRight, so kind must be the
    // untranslated name.
    if (!m_device->getParam((kind + "Right").toLatin1().constData())
        || !m_device->getParamIntMaxMin((kind + "Right").toLatin1().constData(), maxRight, minimum)) {
        ALG_LOG(PELLOR_LEVEL_ERROR, "btnROIResetClicked", "[ERROR] btnROIResetClicked getParam name Right fail");
        return;
    }
    if (!m_device->getParam((kind + "Bottom").toLatin1().constData())
        || !m_device->getParamIntMaxMin((kind + "Bottom").toLatin1().constData(), maxBottom, minimum)) {
        ALG_LOG(PELLOR_LEVEL_ERROR, "btnROIResetClicked", "[ERROR] btnROIResetClicked getParam name Bottom fail");
        return;
    }
    // With enable false, setRect does nothing for a region that is not in use.
    setRect(kind, 0, 0, int(maxRight), int(maxBottom), false);
}

void CAlgorithmSettings::update(CRvMessagePtr message)
{
    // Observer thread: compare only, the work runs queued on the GUI thread.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    // Other message types are dropped here, so they do not fill the GUI thread's event queue.
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit messageReceived(message);
}

// Handles what update let through, on the GUI thread. The message is not tested for null because
// update has already done so.
void CAlgorithmSettings::onMessage(CRvMessagePtr message)
{
    const EN_MESSAGE_TYPE type = message->getType();
    // Handled before the connection test, which would otherwise discard these messages for a
    // reader that is gone and leave the lock timer running.
    if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
        m_detailed->stopLockTimer();
        return;
    }
    // A parameter message may have waited in the queue while the connection was lost, so the state
    // is tested again here.
    if (!connected())
        return;
    // Both views are updated whichever one is visible, so switching pages needs no reload.
    m_area->updateParam(message);
    m_detailed->updateParam(message);
    const updateParamItemPtr item = message->getParamItem();
    // The work mode can change which regions are offered, so availability is queried again.
    if (item && item->name == "WorkMode")
        initControl();
}

void CAlgorithmSettings::retranslateUi()
{
    m_area->retranslateUi();
    m_detailed->retranslateUi();
    // The combo holds translated texts, so it is refilled after a language change; otherwise
    // kindFromCombo would compare old texts with new translations. The old selection is then not
    // found if its text changed, and the first entry becomes current.
    if (m_device)
        initControl();
    m_quick->setText(tr("Common Configuration"));
    m_detailedButton->setText(tr("Senior Configuration"));
    m_readCode->setText(tr("ReadCode Train"));
    m_addCodeTrain->setText(tr("Add ReadCode Train"));
    m_roiTypeLabel->setText(tr("ROI Type"));
    m_roiEdit->setText(tr("ROI Draw"));
    m_roiReset->setText(tr("ROI Reset"));
    m_areaLabel->setText(tr("Area ROI"));
    m_multiRoiEdit->setText(tr("AreaROI Draw"));
}
