/*
 * Lets the user start the reader's "AutoTune" command over the whole picture or over regions drawn
 * on a camera picture. The constructor builds and names the widgets, binds the slots by name,
 * takes the reader, fills the parameter area and attaches to the device manager last. Commands are
 * not run here: signPushButtonClicked() hands them on. Reader messages enter through update() on
 * the observer thread and cross by a queued signal to onMessage() on the GUI thread. Region tuning
 * may switch the trigger type for a while, and m_savedTrigger with m_restoreTrigger carry the old
 * value to restoreTriggerType().
 */
#include "UnitCentralWidget/Pages/AutoSetting.h"

#include "UnitCentralWidget/Framework/RegionDrawing.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Images/CaptureImage.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lays the buttons of a row side by side while their texts fit, one above the other
// otherwise (a narrow settings area, a longer language), so no text is cut.
class SideBySideOrStacked : public QObject {
public:
    // The row is also the QObject parent, so the helper is deleted with the row it watches and its
    // two raw pointers need no owner of their own.
    SideBySideOrStacked(QWidget* row, QBoxLayout* layout) : QObject(row), m_row(row), m_layout(layout)
    {
        row->installEventFilter(this);
    }

    // Returning false lets the row still handle the event itself. LayoutRequest is watched besides
    // Resize because a longer text or a hidden button changes the needed width while the row keeps
    // its size.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_row && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
                                 event->type() == QEvent::Show))
            arrange();
        return false;
    }

private:
    // Adds up the margins, the size hints of the shown widgets and the gaps between them, then
    // compares the sum with the row. With margins of 9 and 9, hints of 120 and 150 and a spacing
    // of 6, the need is 294: a row of 300 stays side by side, one of 280 is stacked.
    void arrange()
    {
        const QMargins margins = m_layout->contentsMargins();
        int needed = margins.left() + margins.right();
        int shown = 0;
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget* w = m_layout->itemAt(i)->widget();
            // isHidden() is false for a widget whose window is not on screen yet, so the sum is
            // also right before the page is first shown; isVisible() would count nothing then.
            if (w && !w->isHidden()) {
                needed += w->sizeHint().width();
                ++shown;
            }
        }
        // Three shown widgets have two gaps. The first qMax covers a row with nothing shown, the
        // second a style that reports a negative spacing.
        needed += qMax(0, shown - 1) * qMax(0, m_layout->spacing());
        const auto direction = m_row->width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Changing the direction asks for a new layout pass, which leads back here. Comparing
        // first lets that pass end without another change.
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

    QWidget* m_row;
    QBoxLayout* m_layout;
};

} // namespace

// The order of the steps matters: names before the binding of slots, the reader before the
// parameter page, and the attach when all the members that update() and onMessage() use are set.
CAutoSetting::CAutoSetting(const CRvDevicePtr& device, QWidget* parent)
    : CBaseSetting(parent),
      CObserver("CAutoSetting", kParamAndGoneMessages)
{
    setObjectName("CAutoSetting");
    setWindowTitle("Form");
    resize(561, 743);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName("autoSetting");
    auto* v2 = new QVBoxLayout(content);
    v2->setObjectName("verticalLayout_2");
    v2->setSpacing(20);

    auto* advancedFrame = new QFrame(content);
    advancedFrame->setObjectName("frame_AdvancedConfig");
    auto* v5 = new QVBoxLayout(advancedFrame);
    v5->setSpacing(0);
    v5->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(advancedFrame);
    m_title->setObjectName("lab_AdvancedConfig");
    m_title->setAlignment(Qt::AlignCenter);
    v5->addWidget(m_title);
    auto* row = new QFrame(advancedFrame);
    row->setObjectName("frame_Advanced");
    auto* h = new QHBoxLayout(row);
    h->setSpacing(4);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    icon->setObjectName("advancedConfig_Icon");
    m_advancedLabel = new QLabel(row);
    m_advancedLabel->setObjectName("lab2_AdvancedConfig");
    m_checkBox = new QCheckBox(row);
    m_checkBox->setObjectName("checkBox");
    m_checkBox->setFixedWidth(60);
    h->addWidget(icon);
    h->addWidget(m_advancedLabel, 2);
    h->addStretch();
    h->addWidget(m_checkBox, 3);
    v5->addWidget(row);
    v2->addWidget(advancedFrame);

    m_advanced = new QWidget(content);
    m_advanced->setObjectName("widget_2");
    auto* v7 = new QVBoxLayout(m_advanced);
    v7->setSpacing(0);
    v7->setContentsMargins(0, 0, 0, 0);
    auto* v4 = new QVBoxLayout;
    v4->setObjectName("verticalLayout_4");
    v4->setSpacing(20);
    v7->addLayout(v4);
    v2->addWidget(m_advanced);

    auto* v = new QVBoxLayout;
    v->setObjectName("verticalLayout");
    v->setSpacing(0);
    m_multiFrame = new QFrame(content);
    m_multiFrame->setObjectName("frame_multiCodeTune");
    auto* h2 = new QHBoxLayout(m_multiFrame);
    m_autoTune = new QPushButton(m_multiFrame);
    m_autoTune->setObjectName("btn_AutoTune");
    m_multiTune = new QPushButton(m_multiFrame);
    m_multiTune->setObjectName("btn_MutilCodeTune");
    for (QPushButton* b : {m_autoTune, m_multiTune}) {
        b->setFixedHeight(34);
        h2->addWidget(b);
    }
    v->addWidget(m_multiFrame);
    // No pointer is kept, since the row owns the helper. It is created after the buttons were
    // added, and the first Show or Resize event of the row does the first arrangement.
    new SideBySideOrStacked(m_multiFrame, h2);
    m_start = new QToolButton(content);
    m_start->setObjectName("btn_startAutoTune");
    m_start->setFixedHeight(34);
    m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    v->addWidget(m_start);
    v2->addLayout(v);
    v2->addSpacerItem(new QSpacerItem(20, 578, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scroll->setWidget(content);
    grid->addWidget(scroll, 0, 0);
    retranslateUi();
    // Pairs slots with children by object name, such as on_btn_MutilCodeTune_clicked() with
    // "btn_MutilCodeTune". The odd spelling has to stay the same on both sides, or the button does
    // nothing.
    QMetaObject::connectSlotsByName(this);
    // Queued on purpose: the signal is emitted on the observer thread, while onMessage() touches
    // widgets and must run on the GUI thread.
    connect(this, &CAutoSetting::messageReceived, this, &CAutoSetting::onMessage, Qt::QueuedConnection);

    setDevice(device);
    initPage(QStringLiteral("./Conf/AutoOptimizeConfig.ui"), v4);
    // Region tuning needs the region selector of the reader; without it, or without a reader, the
    // button stays grey.
    m_multiTune->setEnabled(m_device && m_device->isPropertyExist("AutoTuneRoiSelector"));
    // The slot of the check box runs on a change only, so the first state has to be applied by
    // hand.
    m_advanced->setVisible(m_checkBox->isChecked());
    // A connected reader gets one of two ways to start: version code 1 keeps the single start
    // button, other versions keep the row with the two tuning buttons. Without a connection both
    // stay visible.
    if (m_device && m_device->isConnected()) {
        if (m_device->getDeviceVersionCode() == 1)
            m_multiFrame->hide();
        else
            m_start->hide();
    }
    CDeviceManager::instance()->attach(this);
}

CAutoSetting::~CAutoSetting()
{
    // The editor dialog is disposed of while the page and its members still exist, because its
    // callbacks refer to them.
    tavrin::disposeEditor(m_regionDialog);
    CDeviceManager::detachIfAlive(this);
}

void CAutoSetting::retranslateUi()
{
    m_title->setText(tr("AdvancedConfig"));
    m_advancedLabel->setText(tr("AdvancedConfig"));
    m_autoTune->setText(tr("Begin AutoTune"));
    m_multiTune->setText(tr("Begin MutilCodeTune"));
    m_start->setText(tr("Start Configuration"));
    CBaseSetting::retranslateUi();
}

void CAutoSetting::on_checkBox_stateChanged(int state) { m_advanced->setVisible(state != 0); }

// Asks the reader whether a running command stands in the way of "AutoTune". Any result but 0
// counts as busy and the reader's own text is shown; without a reader the answer is false with no
// message.
bool CAutoSetting::commandFree()
{
    if (!m_device)
        return false;
    QString message;
    if (m_device->checkCommandRunning(QStringLiteral("AutoTune"), message) != 0) {
        showMessageBox(QStringLiteral("<font size='8'>") + message + QStringLiteral("</font>"), this, tavrin::MsgOk, 3);
        return false;
    }
    return true;
}

void CAutoSetting::on_btn_AutoTune_clicked()
{
    if (!commandFree())
        return;
    // Tuning the whole picture first switches off the regions that an earlier region tuning may
    // have left enabled. If the list of regions cannot be read, the command is not sent.
    if (m_device->isPropertyExist("AutoTuneRoiSelector")) {
        QStringList entries;
        if (!m_device->getParamEnumList("AutoTuneRoiSelector", entries))
            return;
        // Only the number of entries is used: three entries give "ROI1", "ROI2" and "ROI3". The
        // selector is written first, because the enable that follows applies to the region
        // selected at that moment.
        for (int i = 1; i <= entries.size(); ++i) {
            m_device->setParamEnumValue("AutoTuneRoiSelector", QStringLiteral("ROI%1").arg(i));
            m_device->setParamBoolValue("AutoTuneRoiEnable", false);
        }
    }
    emit signPushButtonClicked(m_device, QStringLiteral("AutoTune"), true);
}

// The button of version code 1 readers; it sends the same command but leaves the region parameters
// alone.
void CAutoSetting::on_btn_startAutoTune_clicked()
{
    if (commandFree())
        emit signPushButtonClicked(m_device, QStringLiteral("AutoTune"), true);
}

// Takes one picture, works out its scale against the camera's own size and opens the region editor
// on it. Each way out after the trigger type was changed has to pass through restoreTriggerType().
void CAutoSetting::on_btn_MutilCodeTune_clicked()
{
    if (!m_device)
        return;
    if (!m_device->isGrabbing()) {
        regiondraw::showPageMessage(this, tr("No stream available, please start streaming."));
        return;
    }
    // Cleared at the start so that a value saved by an earlier run cannot be written back by this
    // one.
    m_restoreTrigger = false;
    m_savedTrigger.clear();
    // The old type is saved only when it could be read and differs from "FreeRun". In free run a
    // picture comes without waiting for a trigger. If the read fails, nothing is changed and
    // nothing has to be restored.
    if (m_device->getParamEnumValue(QStringLiteral("TriggerType"), m_savedTrigger) && m_savedTrigger != "FreeRun") {
        m_restoreTrigger = true;
        m_device->setParamEnumValue("TriggerType", QStringLiteral("FreeRun"));
    }
    QImageParam request;
    if (m_device->captureImage().captureImage(request) != 0 || request.image.isNull()) {
        restoreTriggerType();
        regiondraw::showPageMessage(this, tr("Failed to get camera image."));
        return;
    }
    // Both sizes must be above zero, as they are the divisors of the scale below.
    int64_t width = 0, height = 0;
    if (!m_device->getParamIntValue(QStringLiteral("Width"), width) || !m_device->getParamIntValue(QStringLiteral("Height"), height)
        || width <= 0 || height <= 0) {
        restoreTriggerType();
        regiondraw::showPageMessage(this, tr("Failed to get camera image size."));
        return;
    }
    // The factors tell how many picture pixels stand for one camera pixel. A picture 640 wide from
    // a camera with a Width of 1280 gives sx = 0.5; equal sizes give exactly 1.0.
    const bool same = request.image.width() == width && request.image.height() == height;
    const double sx = same ? 1.0 : double(request.image.width()) / double(width);
    const double sy = same ? 1.0 : double(request.image.height()) / double(height);
    // Taken before the editor opens, because the page can be destroyed while the editor's modal
    // loop runs and its members may not be touched after that.
    const tavrin::LiveCheck live(this);
    tavrin::editAutoTuneRegions(
        this, m_regionDialog, tr("Designated area training"), request.image, m_device, sx, sy,
        [this](CRvDevicePtr device, QString command, bool confirm) { emit signPushButtonClicked(device, command, confirm); },
        [this] { onROIDlgClosed(); });
    // Whatever way the editor ended, the camera does not stay in "FreeRun" (a reader
    // that went away meanwhile is left alone).
    if (live.alive())
        restoreTriggerType();
}

// The editor may report its closing before it returns, so the restore can be asked for twice; the
// second call finds the flag cleared and does nothing.
void CAutoSetting::onROIDlgClosed() { restoreTriggerType(); }

// Writes the saved type once. While the reader is not connected the flag and the value are kept,
// so a later call can still restore them.
void CAutoSetting::restoreTriggerType()
{
    if (!m_restoreTrigger || !m_device || !m_device->isConnected())
        return;
    m_device->setParamEnumValue("TriggerType", m_savedTrigger);
    m_restoreTrigger = false;
    m_savedTrigger.clear();
}

void CAutoSetting::update(CRvMessagePtr message)
{
    // Observer thread: compare only.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit messageReceived(message);
}

void CAutoSetting::onMessage(CRvMessagePtr message)
{
    // update() lets three types through, so anything but a parameter update means that the reader
    // was disconnected or closed.
    if (message->getType() != EN_MSG_PARAM_UPDATE) {
        stopLockTimer();
        // Hiding ends the dialog's modal loop and its live picture.
        if (m_regionDialog)
            m_regionDialog->hide();
        return;
    }
    // Parameter updates are dropped while the page is hidden or the reader is not connected.
    if (m_device->isConnected() && isVisible())
        emit updateParamSig(message);
}
