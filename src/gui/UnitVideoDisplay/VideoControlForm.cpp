/*
 * Builds the control bar of a video pane and keeps up to three copies of a control in step: the
 * bar's button, an action for menus, and a button in a panel that exists only once the
 * more-functions menu has been opened. Clicks leave as signals for the owner to act on, while
 * flips are written to the device here. Device messages enter through OnUpdateReceive, which
 * switches the whole form to a state or updates a single control. Acquisition modes live in two
 * parallel lists, raw values and translated texts; the combo box and the mode menu are filled from
 * them in the same order, so an index names the same mode everywhere. setDevice must come first,
 * because messages are dropped while no device is set.
 */
#include "UnitVideoDisplay/VideoControlForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Widgets/MenuEx.h"
#include "UnitVideoDisplay/ButtonStrip.h"
#include "UnitVideoDisplay/VideoMoreFuncForm.h"

#include "Pellor.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <iterator>
#include <utility>

namespace {

// Parameter names as the device knows them. Where the device offers the first one, it has to be on
// before a flip is switched on, see onReverseClicked.
const char* const kInputProc = "InputProcEnable";
const char* const kHorizontalFlip = "HorizontalFlip";
const char* const kVerticalFlip = "VerticalFlip";

// Language code 0 selects the translated mode texts; with other codes the raw device values are
// shown.
bool chineseShown() { return CConfiguration::instance()->languageCode == 0; }

} // namespace

// Each pointer may be null: the panel's button is missing until morePanel() has run, so every copy
// is tested on its own.
void CVideoControlForm::Twin::setEnabled(bool on) const
{
    if (bar)
        bar->setEnabled(on);
    if (action)
        action->setEnabled(on);
    if (panel)
        panel->setEnabled(on);
}

// Setting the check state from code emits neither clicked nor triggered. The slots connected to
// those signals therefore do not run, and a state read from the device is not written back to it.
void CVideoControlForm::Twin::setChecked(bool on) const
{
    if (bar)
        bar->setChecked(on);
    if (action)
        action->setChecked(on);
    if (panel)
        panel->setChecked(on);
}

// Controls are created first, then connected, and the initial state and texts are applied last,
// because those two steps touch nearly all buttons and actions made before them.
CVideoControlForm::CVideoControlForm(QWidget* parent) : QWidget(parent)
{
    // 1. The form.
    setObjectName(QStringLiteral("CVideoControlForm"));
    resize(675, 44);
    // The height is fixed at 44 by equal minimum and maximum, while the width may follow the pane.
    setMinimumSize(0, 44);
    setMaximumSize(QWIDGETSIZE_MAX, 44);
    ButtonStrip strip(this, "frame_VideoControl");
    frame_VideoControl = strip.frame;
    QHBoxLayout* horizontalLayout = strip.row;
    auto button = [&](const char* name, bool checkable = false) { return strip.button(name, checkable); };
    auto vline = [&](const char* name) { return strip.line(name); };
    // The creation order of the buttons, the combo box and the lines is their order in the row.
    btnPlay = button("btnPlay", true);
    btnStop = button("btnStop");
    comboBox_AcqMode = new CComboBoxEx(frame_VideoControl);
    comboBox_AcqMode->setObjectName(QStringLiteral("comboBox_AcqMode"));
    horizontalLayout->addWidget(comboBox_AcqMode);
    line_2 = vline("line_2");
    btnSnapShot = button("btnSnapShot");
    btnSaveImages = button("btnSaveImages", true);
    line_3 = vline("line_3");
    btnZoomIn = button("btnZoomIn");
    btnZoomOut = button("btnZoomOut");
    btnZoom100 = button("btnZoom100");
    btnZoomFit = button("btnZoomFit");
    btnGotoCenter = button("btnGotoCenter");
    line = vline("line");
    btnReverseX = button("btnReverseX", true);
    btnReverseY = button("btnReverseY", true);
    btnLockRectMove = button("btnLockRectMove");
    btnRotateL90 = button("btnRotateL90");
    btnRotateR90 = button("btnRotateR90");
    btnMoreFunc = button("btnMoreFunc");
    btnMoreFunc->setPopupMode(QToolButton::InstantPopup);
    // The expanding spacer takes the spare width, so the buttons stay packed at the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // 2. More-functions menu; its panel is made when the menu first opens (every
    // pane has one, few panes ever show it).
    m_moreMenu = new CMenuEx();
    // The menu has no parent and setMenu() does not take ownership, so the destructor has to
    // delete it.
    m_moreMenu->setObjectName(QStringLiteral("menuMoreFunc"));
    // aboutToShow comes before the menu is displayed, so the panel is already in it on the first
    // opening.
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this] { morePanel(); });
    btnMoreFunc->setMenu(m_moreMenu);

    // 4. Hidden bar controls.
    for (QWidget* w : std::initializer_list<QWidget*>{btnPlay, btnStop, comboBox_AcqMode, line_2, btnSnapShot,
                                                      btnSaveImages, line_3})
        w->hide();

    // 5. The bar's buttons.
    connect(btnPlay, &QToolButton::clicked, this, &CVideoControlForm::onBtnPlayClicked);
    // Signal to signal: the click is passed on and its checked flag is dropped, as the target
    // takes no argument.
    connect(btnStop, &QToolButton::clicked, this, &CVideoControlForm::singalClickStopPlay);
    // The overload must be named because currentIndexChanged exists for int and for text in some
    // Qt versions. setComboSilently() undoes and remakes exactly this connection, so the two must
    // stay alike.
    connect(comboBox_AcqMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CVideoControlForm::onAcqModeComBoxChanged);
    connect(comboBox_AcqMode, &CComboBoxEx::signalFocusOut, this, &CVideoControlForm::onComboExFocusOut);
    // From here to the centre button, clicks are only forwarded. The flips and the lock go through
    // slots because their other copies have to follow.
    connect(btnSnapShot, &QToolButton::clicked, this, &CVideoControlForm::signalSnapShotClicked);
    connect(btnSaveImages, &QToolButton::clicked, this, &CVideoControlForm::signalSaveImagesClicked);
    connect(btnZoomIn, &QToolButton::clicked, this, &CVideoControlForm::signalZoomInClicked);
    connect(btnZoomOut, &QToolButton::clicked, this, &CVideoControlForm::signalZoomOutClicked);
    connect(btnZoom100, &QToolButton::clicked, this, &CVideoControlForm::signalZoom100Clicked);
    connect(btnZoomFit, &QToolButton::clicked, this, &CVideoControlForm::signalZoomFitClicked);
    connect(btnGotoCenter, &QToolButton::clicked, this, &CVideoControlForm::signalGotoCenterClicked);
    connect(btnReverseX, &QToolButton::clicked, this, &CVideoControlForm::onReverseXClicked);
    connect(btnReverseY, &QToolButton::clicked, this, &CVideoControlForm::onReverseYClicked);
    connect(btnLockRectMove, &QToolButton::clicked, this, &CVideoControlForm::onBtnLockRectClicked);
    connectModeTranslate();
    connect(m_moreMenu, &CMenuEx::signalHide, this, &CVideoControlForm::onMenuMoreFuncHide);

    // 6. Actions and menus.
    m_actStart = new QAction(this);
    // Unlike btnPlay, this action only emits the signal; it does not record a play state with the
    // device manager.
    connect(m_actStart, &QAction::triggered, this, [this] { emit signalClickStartPlay(); });
    m_actStop = new QAction(this);
    connect(m_actStop, &QAction::triggered, this, [this] { emit singalClickStopPlay(); });
    m_menuAcqMode = new QMenu(this);
    m_modeGroup = new QActionGroup(this);
    // With an exclusive group, checking one mode unchecks the previous one, so the code below
    // never unchecks a mode by hand.
    m_modeGroup->setExclusive(true);
    connect(m_modeGroup, &QActionGroup::triggered, this, &CVideoControlForm::onAcquisitionModeTriggered);
    m_actSnapshot = new QAction(this);
    connect(m_actSnapshot, &QAction::triggered, this, [this] { emit signalSnapShotClicked(); });
    m_actRecord = new QAction(this);
    m_actRecord->setCheckable(true);
    // The action is checkable, so the signal carries its new check state, just as a click on
    // btnSaveImages does.
    connect(m_actRecord, &QAction::triggered, this, &CVideoControlForm::signalSaveImagesClicked);
    m_menuZoom = new QMenu(this);
    m_actZoomIn = m_menuZoom->addAction(QString());
    m_actZoomOut = m_menuZoom->addAction(QString());
    m_actFit = m_menuZoom->addAction(QString());
    m_actOriginal = m_menuZoom->addAction(QString());
    m_actCenter = m_menuZoom->addAction(QString());
    // addAction() made these children of the menu. Owned by the form instead, they outlive a
    // clear() of the menu, which deletes the actions a menu owns.
    for (QAction* a : {m_actZoomIn, m_actZoomOut, m_actFit, m_actOriginal, m_actCenter})
        a->setParent(this);
    connect(m_actZoomIn, &QAction::triggered, this, [this] { emit signalZoomInClicked(); });
    connect(m_actZoomOut, &QAction::triggered, this, [this] { emit signalZoomOutClicked(); });
    connect(m_actFit, &QAction::triggered, this, [this] { emit signalZoomFitClicked(); });
    connect(m_actOriginal, &QAction::triggered, this, [this] { emit signalZoom100Clicked(); });
    connect(m_actCenter, &QAction::triggered, this, [this] { emit signalGotoCenterClicked(); });
    m_actReverseX = new QAction(QStringLiteral("ReverseX"), this);
    m_actReverseX->setCheckable(true);
    connect(m_actReverseX, &QAction::triggered, this, &CVideoControlForm::onReverseXClicked);
    m_actReverseY = new QAction(QStringLiteral("ReverseY"), this);
    m_actReverseY->setCheckable(true);
    connect(m_actReverseY, &QAction::triggered, this, &CVideoControlForm::onReverseYClicked);
    m_actLock = new QAction(QStringLiteral("RectMoveLock"), this);
    connect(m_actLock, &QAction::triggered, this, &CVideoControlForm::onBtnLockRectClicked);

    // 7.
    btnRotateL90->hide();
    btnRotateR90->hide();
    // The check state is what lockTwin() mirrors; on an action or button that is not checkable,
    // setChecked() would have no effect.
    m_actLock->setCheckable(true);
    btnLockRectMove->setCheckable(true);
    btnMoreFunc->hide();

    // 8.
    setDisconnectedState();
    retranslateUi();
}

// Signals are cut before anything is deleted, so that a menu hiding during its own destruction
// cannot call onMenuMoreFuncHide() on a half-destroyed form.
CVideoControlForm::~CVideoControlForm()
{
    disconnect(m_moreMenu, nullptr, this, nullptr);
    disconnect(m_modeGroup, nullptr, this, nullptr);
    // The widget action (child of the menu) takes the panel with it.
    delete m_moreMenu;
    m_moreMenu = nullptr;
    m_panel = nullptr;
}

// Finds a bar button by object name among the direct children of the frame; the result is null
// when none matches.
QToolButton* CVideoControlForm::button(const char* objectName) const
{
    return frame_VideoControl->findChild<QToolButton*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

// Creates the panel on the first call and returns the same one afterwards. A new panel knows
// nothing of what happened before, so it takes its enabled and checked states from the bar.
CVideoMoreFuncForm* CVideoControlForm::morePanel()
{
    if (m_panel)
        return m_panel;
    m_panel = new CVideoMoreFuncForm();
    m_moreAction = new QWidgetAction(m_moreMenu);
    // The widget action takes ownership of the panel, and the menu owns the action. Deleting the
    // menu is therefore enough to free all three.
    m_moreAction->setDefaultWidget(m_panel);
    m_moreMenu->addAction(m_moreAction);
    connect(m_panel->btnReverseX, &QToolButton::clicked, this, &CVideoControlForm::onReverseXClicked);
    connect(m_panel->btnReverseY, &QToolButton::clicked, this, &CVideoControlForm::onReverseYClicked);
    connect(m_panel->btnLockRectMove, &QToolButton::clicked, this, &CVideoControlForm::onBtnLockRectClicked);
    connect(m_panel->btnGotoCenter, &QToolButton::clicked, this, &CVideoControlForm::signalGotoCenterClicked);
    connect(m_panel->btnZoom100, &QToolButton::clicked, this, &CVideoControlForm::signalZoom100Clicked);
    connect(m_panel->btnZoomFit, &QToolButton::clicked, this, &CVideoControlForm::signalZoomFitClicked);
    connect(m_panel->btnZoomOut, &QToolButton::clicked, this, &CVideoControlForm::signalZoomOutClicked);
    connect(m_panel->btnZoomIn, &QToolButton::clicked, this, &CVideoControlForm::signalZoomInClicked);
    connect(m_panel->btnSnapShot, &QToolButton::clicked, this, &CVideoControlForm::signalSnapShotClicked);
    connect(m_panel->btnSaveImages, &QToolButton::clicked, this, &CVideoControlForm::signalSaveImagesClicked);
    // Must come before the copying below, which skips the check state of buttons that are not
    // checkable.
    m_panel->btnLockRectMove->setCheckable(true);
    // The bar's twins hold the state so far (the bar's own enabled flag, not its parent's).
    const std::pair<QToolButton*, QToolButton*> twins[] = {
        {btnSnapShot, m_panel->btnSnapShot}, {btnSaveImages, m_panel->btnSaveImages},
        {btnZoomIn, m_panel->btnZoomIn},     {btnZoomOut, m_panel->btnZoomOut},
        {btnZoom100, m_panel->btnZoom100},   {btnZoomFit, m_panel->btnZoomFit},
        {btnGotoCenter, m_panel->btnGotoCenter}, {btnReverseX, m_panel->btnReverseX},
        {btnReverseY, m_panel->btnReverseY}, {btnLockRectMove, m_panel->btnLockRectMove}};
    for (const auto& t : twins) {
        // isEnabled() would also be false when merely the form is disabled. The attribute is set
        // only by an explicit disable: if the form is off but btnZoomIn was never switched off
        // itself, the panel's copy is enabled.
        t.second->setEnabled(!t.first->testAttribute(Qt::WA_ForceDisabled));
        if (t.second->isCheckable())
            t.second->setChecked(t.first->isChecked());
    }
    retranslatePanel();
    return m_panel;
}

bool CVideoControlForm::deviceConnected() const { return m_device && m_device->isConnected(); }

// The twins are put together anew on each call, so a panel created in the meantime is included. Do
// not keep one across a call to morePanel().
CVideoControlForm::Twin CVideoControlForm::snapshotTwin() const
{
    return {btnSnapShot, m_actSnapshot, m_panel ? m_panel->btnSnapShot : nullptr};
}

CVideoControlForm::Twin CVideoControlForm::recordTwin() const
{
    return {btnSaveImages, m_actRecord, m_panel ? m_panel->btnSaveImages : nullptr};
}

// True selects the horizontal flip with its X controls, false the vertical flip with its Y
// controls.
CVideoControlForm::Twin CVideoControlForm::reverseTwin(bool horizontal) const
{
    if (horizontal)
        return {btnReverseX, m_actReverseX, m_panel ? m_panel->btnReverseX : nullptr};
    return {btnReverseY, m_actReverseY, m_panel ? m_panel->btnReverseY : nullptr};
}

CVideoControlForm::Twin CVideoControlForm::lockTwin() const
{
    return {btnLockRectMove, m_actLock, m_panel ? m_panel->btnLockRectMove : nullptr};
}

// Can be called repeatedly: the unique flag refuses a second identical connection. That matters
// because the constructor and each setConnectedState() call it, while retranslateMode() removes
// the connection once its work is done.
void CVideoControlForm::connectModeTranslate()
{
    // Queued, so the mode texts are refreshed from the event loop after the message handler has
    // returned.
    connect(this, &CVideoControlForm::signalUpdateModeTranslate, this, &CVideoControlForm::retranslateMode,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

// ---- states

void CVideoControlForm::setViewControlsEnabled(bool on)
{
    // The lock buttons are included here but m_actLock is not; setLockOff() or
    // setDisconnectedState() looks after the action.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             btnZoomIn, btnZoomOut, btnZoom100, btnZoomFit, btnGotoCenter, btnLockRectMove, btnRotateL90, btnRotateR90})
        b->setEnabled(on);
    if (m_panel)
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 m_panel->btnZoomIn, m_panel->btnZoomOut, m_panel->btnZoom100, m_panel->btnZoomFit,
                 m_panel->btnGotoCenter, m_panel->btnLockRectMove})
            b->setEnabled(on);
    // The menu and the entry that opens it are switched together, so a context menu shows the zoom
    // entry greyed out as well.
    m_menuZoom->setEnabled(on);
    m_menuZoom->menuAction()->setEnabled(on);
}

// Releases the lock in all copies. It does not emit signalLockMoveClicked, so the owner is not
// told.
void CVideoControlForm::setLockOff(bool enabled)
{
    lockTwin().setChecked(false);
    lockTwin().setEnabled(enabled);
    btnLockRectMove->setToolTip(tr("Lock Rect"));
}

void CVideoControlForm::setRecordEnabled(bool on) { recordTwin().setEnabled(on); }

void CVideoControlForm::setRecordChecked(bool on) { recordTwin().setChecked(on); }

// A flip is enabled only if the caller wants it, a device is set and that device offers this flip.
// With on = true and a camera that has only the horizontal flip, X becomes usable and Y stays
// disabled.
void CVideoControlForm::setReverseEnabled(bool on)
{
    reverseTwin(true).setEnabled(on && m_device && m_device->horizontalFlipAvailable());
    reverseTwin(false).setEnabled(on && m_device && m_device->verticalFlipAvailable());
}

// The constructor runs this too, before any device exists, so nothing in here may rely on
// m_device.
void CVideoControlForm::setDisconnectedState()
{
    setStopping(false);
    setEnabled(false);
    snapshotTwin().setEnabled(false);
    recordTwin().setEnabled(false);
    recordTwin().setChecked(false);
    setReverseEnabled(false);
    setViewControlsEnabled(false);
    btnMoreFunc->setEnabled(false);
    m_actStart->setEnabled(false);
    m_actStart->setVisible(true);
    m_actStop->setEnabled(false);
    m_actStop->setVisible(false);
    m_menuAcqMode->setEnabled(false);
    m_menuAcqMode->menuAction()->setEnabled(false);
    // setViewControlsEnabled() has disabled the lock buttons but not this action.
    m_actLock->setEnabled(false);
}

// Connected but not streaming: start, mode choice and flips are available, while snapshot,
// recording and the view controls wait for the stream.
void CVideoControlForm::setConnectedState()
{
    setStopping(false);
    setEnabled(true);
    snapshotTwin().setEnabled(false);
    recordTwin().setEnabled(false);
    recordTwin().setChecked(false);
    setReverseEnabled(true);
    setViewControlsEnabled(false);
    btnMoreFunc->setEnabled(true);
    m_actStart->setEnabled(true);
    m_actStart->setVisible(true);
    m_actStop->setEnabled(false);
    m_actStop->setVisible(false);
    m_menuAcqMode->setEnabled(true);
    m_menuAcqMode->menuAction()->setEnabled(true);
    setLockOff(false);
    // The order counts: this may switch input processing on and clear both flips, and
    // syncReverseState() then shows what the device really holds.
    ensureInputProcEnabled();
    syncReverseState();
    // An earlier connection may have ended the mode refresh, and the modes loaded next may need
    // translating again.
    connectModeTranslate();
}

// Does not enable the form itself; it relies on setConnectedState() or setStreamStoppedState()
// having done that.
void CVideoControlForm::setStreamStartedState()
{
    setStopping(false);
    snapshotTwin().setEnabled(true);
    // Recording is not offered while the device delivers combined images. applyAcquisitionMode()
    // applies the same rule when the mode changes during grabbing.
    setRecordEnabled(!(m_device && (m_device->isCombineImageResult() || m_device->isCombineImageOrderedResult())));
    setReverseEnabled(true);
    setViewControlsEnabled(true);
    m_actStart->setEnabled(false);
    m_actStart->setVisible(false);
    m_actStop->setEnabled(true);
    m_actStop->setVisible(true);
    setLockOff(true);
}

// Close to the connected state, but the device is not asked about its flips again, so their check
// marks stay as they were.
void CVideoControlForm::setStreamStoppedState()
{
    setStopping(false);
    setEnabled(true);
    recordTwin().setEnabled(false);
    recordTwin().setChecked(false);
    setReverseEnabled(true);
    setViewControlsEnabled(false);
    m_actStart->setEnabled(true);
    m_actStart->setVisible(true);
    m_actStop->setEnabled(false);
    m_actStop->setVisible(false);
    m_menuAcqMode->setEnabled(true);
    m_menuAcqMode->menuAction()->setEnabled(true);
    setLockOff(false);
}

// Neither start nor stop can be triggered in between. The state ends with the next started,
// stopped, connected or disconnected state, each of which clears the stopping flag.
void CVideoControlForm::setStreamStoppingState()
{
    setStopping(true);
    m_actStart->setEnabled(false);
    m_actStop->setEnabled(false);
}

void CVideoControlForm::setStopping(bool on)
{
    // The flag is remembered so that retranslateMenu() can restore the matching text after a
    // language change.
    m_stopping = on;
    m_actStop->setText(on ? tr("Stopping acquisition...") : tr("Stop Acquisition"));
}

// ---- device

void CVideoControlForm::setDevice(const CRvDevicePtr& device)
{
    // Setting the same device again must not reset the controls, for example during a running
    // stream.
    if (device == m_device)
        return;
    // Stored before the state changes, as those methods read m_device. A null device leads to the
    // disconnected state.
    m_device = device;
    if (deviceConnected()) {
        setConnectedState();
        loadAcquisitionModes();
    } else {
        setDisconnectedState();
    }
}

void CVideoControlForm::OnUpdateReceive(const CRvMessagePtr& message)
{
    // Messages from other devices, and all messages while no device is set, are ignored.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    switch (message->getType()) {
    case EN_MSG_CONNECTED: {
        setConnectedState();
        loadAcquisitionModes();
        CDeviceManager* manager = CDeviceManager::instance();
        const QString tag = m_device->getDeviceTag();
        // With automatic reconnection on, a device the manager still counts as playing is started
        // again without a click. This follows setConnectedState(), which would otherwise put the
        // controls back to not streaming.
        if (CConfiguration::instance()->autoReconnect == QLatin1String("YES") && manager->isPlaying(tag)) {
            btnPlay->setToolTip(tr("Stop Acquisition"));
            emit signalClickStartPlay();
            manager->setPlayState(tag, 1);
            LOG_ERROR("reconnect device Key: %s, open pull flow", m_device->getCameraKey().toUtf8().constData());
        }
        manager->setPlayDeviceKey(tag);
        break;
    }
    case EN_MSG_DISCONNECTED:
        setDisconnectedState();
        break;
    case EN_MSG_STREAM_STARTED:
        setStreamStartedState();
        break;
    case EN_MSG_STREAM_STOPPED:
        setStreamStoppedState();
        break;
    case EN_MSG_PARAM_UPDATE: {
        // Sent for every parameter update, even one without an item, because any of them may be
        // the moment when translations have become available.
        emit signalUpdateModeTranslate(m_modeFeature);
        const updateParamItemPtr item = message->getParamItem();
        if (!item || !item->value)
            break;
        if (item->name == QLatin1String(kHorizontalFlip) || item->name == QLatin1String(kVerticalFlip)) {
            // A value of another type than expected is ignored. The new state reaches all copies
            // of the flip without a write to the device.
            if (const auto* b = dynamic_cast<const Corvan::Logic::BoolParam*>(item->value.get()))
                reverseTwin(item->name == QLatin1String(kHorizontalFlip)).setChecked(b->value);
        } else if (!m_modeFeature.isEmpty() && item->name == m_modeFeature) {
            if (const auto* e = dynamic_cast<const Corvan::Logic::EnumParam*>(item->value.get())) {
                const QString symbol = QString::fromStdString(e->currentSymbol);
                const int i = m_modeValues.indexOf(symbol);
                if (i >= 0) {
                    // First the entry is selected, then the list is compared. Normally the second
                    // call finds everything in place and returns; it refills the combo box if its
                    // entries no longer match.
                    applyAcquisitionMode(symbol, i);
                    rebuildAcquisitionModeList(m_modeValues, symbol, i);
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- flips

void CVideoControlForm::onReverseXClicked(bool on) { onReverseClicked(on, true); }

void CVideoControlForm::onReverseYClicked(bool on) { onReverseClicked(on, false); }

// A clicked button has already toggled itself, so on is the wanted state. The device has the last
// word: success brings the other copies along, while failure reverts or disables the controls.
void CVideoControlForm::onReverseClicked(bool on, bool horizontal)
{
    if (!deviceConnected())
        return;
    if (m_device->inputProcAvailable()) {
        bool inputProc = false;
        // If the switch cannot even be read, both flips are disabled, not just the clicked one.
        if (!m_device->getParamBoolValue(QLatin1String(kInputProc), inputProc)) {
            setReverseEnabled(false);
            return;
        }
        // Input processing is needed only to turn a flip on; turning one off leaves the switch
        // alone.
        if (!inputProc && on && !m_device->setParamBoolValue(kInputProc, true)) {
            setReverseEnabled(false);
            return;
        }
    }
    if (m_device->setParamBoolValue(horizontal ? kHorizontalFlip : kVerticalFlip, on)) {
        reverseTwin(horizontal).setChecked(on);
        return;
    }
    // A refused write has two outcomes. If MainSwitchEnable reads true, the controls go back and
    // stay usable: after on = true, all copies are unchecked again. If it is false or unreadable,
    // both flips are disabled.
    bool mainSwitch = false;
    if (m_device->getParamBoolValue(QStringLiteral("MainSwitchEnable"), mainSwitch) && mainSwitch)
        reverseTwin(horizontal).setChecked(!on);
    else
        setReverseEnabled(false);
}

// Does nothing if the switch is not offered, cannot be read or is already on, so flips set earlier
// survive in those cases.
void CVideoControlForm::ensureInputProcEnabled()
{
    if (!m_device || !m_device->inputProcAvailable())
        return;
    bool inputProc = false;
    if (!m_device->getParamBoolValue(QLatin1String(kInputProc), inputProc) || inputProc)
        return;
    // The program's own set-up is no change of the user's to offer for saving.
    const bool nothingUnsaved = m_device->isConfigSaved();
    // The saved flag had to be read before these writes, and both flips start from off once the
    // switch is on. A configuration that already had unsaved changes keeps that status.
    m_device->setParamBoolValue(kInputProc, true);
    m_device->setParamBoolValue(kHorizontalFlip, false);
    m_device->setParamBoolValue(kVerticalFlip, false);
    if (nothingUnsaved)
        m_device->setConfigSaved(true);
}

// Reads the flips from the device into the controls. The first failed read disables both and ends
// the method.
void CVideoControlForm::syncReverseState()
{
    if (!deviceConnected())
        return;
    if (m_device->inputProcAvailable()) {
        bool inputProc = false;
        if (!m_device->getParamBoolValue(QLatin1String(kInputProc), inputProc)) {
            setReverseEnabled(false);
            return;
        }
        if (!inputProc) {
            // With input processing still off there is no flip to show, so the switch is tried
            // again and both controls are unchecked without reading.
            ensureInputProcEnabled();
            reverseTwin(true).setChecked(false);
            reverseTwin(false).setChecked(false);
            return;
        }
    }
    // A flip the camera does not offer is not read (its control stays disabled).
    for (bool horizontal : {true, false}) {
        if (!(horizontal ? m_device->horizontalFlipAvailable() : m_device->verticalFlipAvailable()))
            continue;
        bool value = false;
        if (!m_device->getParamBoolValue(QLatin1String(horizontal ? kHorizontalFlip : kVerticalFlip), value)) {
            setReverseEnabled(false);
            return;
        }
        reverseTwin(horizontal).setChecked(value);
    }
}

// ---- lock, play

void CVideoControlForm::onBtnLockRectClicked(bool on)
{
    // The button or action that was clicked has toggled already; this brings the other copies to
    // the same state.
    lockTwin().setChecked(on);
    const QString tip = on ? tr("Lock Rect") : tr("Unlock Rect");
    btnLockRectMove->setToolTip(tip);
    if (m_panel)
        m_panel->btnLockRectMove->setToolTip(tip);
    // The argument is inverted: locking (on = true) sends false, unlocking sends true.
    emit signalLockMoveClicked(!on);
}

// Here the play state is recorded with the manager after the signal, so receivers connected
// directly run before the record changes. Without a device the tag is empty.
void CVideoControlForm::onBtnPlayClicked(bool on)
{
    const QString tag = m_device ? m_device->getDeviceTag() : QString();
    if (on) {
        btnPlay->setToolTip(tr("Stop Acquisition"));
        emit signalClickStartPlay();
        CDeviceManager::instance()->setPlayState(tag, 1);
    } else {
        btnPlay->setToolTip(tr("Start Acquisition"));
        emit singalClickStopPlay();
        CDeviceManager::instance()->setPlayState(tag, 0);
    }
}

// These emit the signal directly instead of calling click(), which does nothing on a disabled
// button. A caller therefore reaches the connected slots whatever the button's state.
void CVideoControlForm::clickZoomIn() { emit btnZoomIn->clicked(false); }
void CVideoControlForm::clickZoomOut() { emit btnZoomOut->clicked(false); }
void CVideoControlForm::clickZoom100() { emit btnZoom100->clicked(false); }
void CVideoControlForm::clickZoomFit() { emit btnZoomFit->clicked(false); }
void CVideoControlForm::clickGotoCenter() { emit btnGotoCenter->clicked(false); }
// Emitting does not toggle the button, so the opposite of its current state is passed. If
// unchecked, clicked(true) is sent, and onReverseClicked() checks all copies once the device has
// accepted.
void CVideoControlForm::clickReverseX() { emit btnReverseX->clicked(!btnReverseX->isChecked()); }
void CVideoControlForm::clickReverseY() { emit btnReverseY->clicked(!btnReverseY->isChecked()); }
void CVideoControlForm::clickLockMove() { emit btnLockRectMove->clicked(!btnLockRectMove->isChecked()); }

// ---- acquisition modes

QStringList CVideoControlForm::shownModes() const { return chineseShown() ? m_modeTexts : m_modeValues; }

// value() gives an empty string for an index outside the list, which applyAcquisitionMode() treats
// as nothing to show.
QString CVideoControlForm::shownEntry(const QString& symbol, int index) const
{
    return chineseShown() ? m_modeTexts.value(index) : symbol;
}

// Runs a change without onAcqModeComBoxChanged(). Clearing and refilling move the current index,
// and each move would otherwise go out as a mode chosen by the user. Calls must not be nested: the
// inner one reconnects, the outer one connects again, and the slot would then run twice per
// change.
void CVideoControlForm::setComboSilently(const std::function<void()>& change)
{
    disconnect(comboBox_AcqMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CVideoControlForm::onAcqModeComBoxChanged);
    change();
    connect(comboBox_AcqMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CVideoControlForm::onAcqModeComBoxChanged);
}

// Keeps m_modeTexts the same length and order as m_modeValues. Without a device the raw value
// stands in for its text.
void CVideoControlForm::rebuildModeTexts()
{
    m_modeTexts.clear();
    for (const QString& value : m_modeValues)
        m_modeTexts << (m_device ? m_device->translateChildName(m_modeFeature, value) : value);
}

// Fetches the modes and the current one from the device, then fills the widgets. If the current
// mode cannot be read or is not in the list, both lists are new but the widgets keep their old
// content.
void CVideoControlForm::loadAcquisitionModes()
{
    if (!deviceConnected())
        return;
    m_modeValues = m_device->getModeList();
    // The feature name must be set before the texts are built, as the translation is looked up
    // under it.
    m_modeFeature = m_device->isUsbCamera() ? QStringLiteral("AcquisitionMode") : QStringLiteral("TriggerType");
    rebuildModeTexts();
    QString symbol;
    if (!m_device->getParamEnumValue(m_modeFeature, symbol))
        return;
    for (int i = 0; i < m_modeValues.size(); ++i)
        if (m_modeValues.at(i) == symbol)
            rebuildAcquisitionModeList(m_modeValues, symbol, i);
}

// Fills the menu in the order of m_modeValues, on which onAcquisitionModeTriggered() depends to
// turn a position back into a value.
void CVideoControlForm::rebuildModeActions(const QString& checkedText)
{
    // actions() returns a copy of the list, so actions can be removed and deleted while looping
    // over it.
    for (QAction* a : m_modeGroup->actions()) {
        m_modeGroup->removeAction(a);
        delete a;
    }
    m_menuAcqMode->clear();
    for (const QString& entry : shownModes()) {
        // An action created with the group as parent joins it automatically. The group owns it, so
        // clearing the menu does not delete it.
        auto* a = new QAction(entry, m_modeGroup);
        a->setCheckable(true);
        a->setVisible(true);
        a->setChecked(entry == checkedText);
    }
    m_menuAcqMode->addActions(m_modeGroup->actions());
}

// Refills combo box and menu, but only if something differs, so repeated updates do not disturb an
// open list. The first argument is not used; the entries come from shownModes().
void CVideoControlForm::rebuildAcquisitionModeList(const QStringList&, const QString& symbol, int index)
{
    if (index < 0 || index >= m_modeTexts.size())
        return;
    const QString shown = shownEntry(symbol, index);
    const QStringList entries = shownModes();
    // Entries A, B, C with B selected and B wanted: nothing happens. With A selected, or with one
    // entry missing, everything is filled again and B is selected.
    if (comboBox_AcqMode->currentText() == shown && comboBox_AcqMode->count() == entries.size()) {
        bool same = true;
        for (const QString& e : entries)
            same = same && comboBox_AcqMode->findText(e) >= 0;
        if (same)
            return;
    }
    setComboSilently([&] {
        comboBox_AcqMode->clear();
        comboBox_AcqMode->addItems(entries);
        rebuildModeActions(shown);
        comboBox_AcqMode->setCurrentText(shown);
    });
}

// Selects a mode within the existing entries, without refilling and without reporting it as the
// user's choice.
void CVideoControlForm::applyAcquisitionMode(const QString& symbol, int index)
{
    if (index < 0 || index >= m_modeTexts.size())
        return;
    const QString shown = shownEntry(symbol, index);
    if (shown.isEmpty())
        return;
    if (comboBox_AcqMode->currentText() != shown) {
        for (QAction* a : m_modeGroup->actions())
            if (a->text() == shown)
                a->setChecked(true);
        setComboSilently([&] { comboBox_AcqMode->setCurrentText(shown); });
    }
    // A mode change during grabbing can change whether the device combines images, so recording is
    // judged again. When not grabbing, its state is left alone.
    if (deviceConnected() && m_device->isGrabbing())
        setRecordEnabled(!(m_device->isCombineImageResult() || m_device->isCombineImageOrderedResult()));
    // Done even if the combo box was already right, as the menu's check mark may have moved on its
    // own.
    for (QAction* a : m_menuAcqMode->actions())
        if (a->text() == shown)
            a->setChecked(true);
}

// Serves two callers. A parameter update passes the feature name and wants missing translations
// fetched; retranslateUi() passes an empty string and wants the entries shown in the current
// language.
void CVideoControlForm::retranslateMode(QString feature)
{
    if (m_modeTexts.isEmpty() || m_modeValues.isEmpty())
        return;
    // Equal first entries are taken as not translated yet. So the first update that finds a
    // translation rebuilds the texts and refills the widgets, and the next one sees a difference
    // and disconnects itself.
    if (m_modeTexts.first() == m_modeValues.first() && !feature.isEmpty()) {
        rebuildModeTexts();
    } else if (m_modeTexts.first() != m_modeValues.first() && !feature.isEmpty()) {
        // Translated already: later updates need no refill.
        disconnect(this, &CVideoControlForm::signalUpdateModeTranslate, this, &CVideoControlForm::retranslateMode);
        return;
    }
    // Selection is kept by index, not by text, because the text may change with the language while
    // the position stays. An index of -1 remains -1 and leaves no action checked.
    setComboSilently([&] {
        const int current = comboBox_AcqMode->currentIndex();
        comboBox_AcqMode->clear();
        comboBox_AcqMode->addItems(shownModes());
        comboBox_AcqMode->setCurrentIndex(current);
        rebuildModeActions(comboBox_AcqMode->currentText());
    });
}

// Sends the raw device value, not the displayed text, so receivers do not depend on the language.
// The index is -1 when nothing is selected, and is ignored.
void CVideoControlForm::onAcqModeComBoxChanged(int index)
{
    if (index >= 0 && index < m_modeValues.size())
        emit signalAcquisitionModeChanged(m_modeValues.at(index));
}

// The position in the group is the position in m_modeValues, see rebuildModeActions().
void CVideoControlForm::onAcquisitionModeTriggered(QAction* action)
{
    const int index = m_modeGroup->actions().indexOf(action);
    if (index >= 0 && index < m_modeValues.size())
        emit signalAcquisitionModeChanged(m_modeValues.at(index));
}

// ---- enter, leave, menus

void CVideoControlForm::enterEvent(QEvent* event)
{
    emit showControlBar();
    QWidget::enterEvent(event);
}

void CVideoControlForm::leaveEvent(QEvent* event)
{
    // Moving onto an open list or menu also leaves the form, and sinking the bar then would be too
    // early. Closing them is handled by onComboExFocusOut() and onMenuMoreFuncHide(), which make
    // up for the signal withheld here.
    if (!comboBox_AcqMode->isPopupOpen() && !m_moreMenu->isVisible())
        emit sinkControlBar();
    QWidget::leaveEvent(event);
}

// The global cursor position is tested because no leave event follows if the pointer was already
// outside when the list closed.
void CVideoControlForm::onComboExFocusOut()
{
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        emit sinkControlBar();
}

// As with the combo box, the bar sinks only if the pointer is no longer over the form.
void CVideoControlForm::onMenuMoreFuncHide()
{
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        emit sinkControlBar();
    if (m_panel)
        m_panel->clearHover();
}

bool CVideoControlForm::isMoreMenuVisible() const { return m_moreMenu && m_moreMenu->isVisible(); }

bool CVideoControlForm::isComboPopupOpen() const { return comboBox_AcqMode->isPopupOpen(); }

// The caller keeps the menu. The form owns the entries added here, so clearing deletes just the
// separators, and the same actions can be added the next time.
void CVideoControlForm::fillContextMenu(QMenu* menu)
{
    if (!menu)
        return;
    // Refilled from scratch: every entry once, the flips by the work model.
    menu->clear();
    menu->addAction(m_actSnapshot);
    menu->addAction(m_actRecord);
    menu->addSeparator();
    menu->addMenu(m_menuZoom);
    // With work model 0 the flips are left out of the menu; their actions still exist and keep
    // their state.
    if (CApplicationState::instance()->workModel() != 0) {
        menu->addSeparator();
        menu->addAction(m_actReverseX);
        menu->addAction(m_actReverseY);
    }
}

void CVideoControlForm::retranslateMenu()
{
    m_actStart->setText(tr("Start Acquisition"));
    // Sets the stop text again in the new language without losing a stop that is in progress.
    setStopping(m_stopping);
    m_menuAcqMode->setTitle(tr("Acquisition Mode"));
    m_actSnapshot->setText(tr("Snapshot"));
    m_actRecord->setText(tr("Record"));
    m_menuZoom->setTitle(tr("Zoom"));
    m_actZoomIn->setText(tr("Zoom In"));
    m_actZoomOut->setText(tr("Zoom Out"));
    m_actFit->setText(tr("Fit Screen"));
    m_actOriginal->setText(tr("Original Size"));
    m_actCenter->setText(tr("Center"));
    m_actReverseX->setText(tr("HorizontalFlip"));
    m_actReverseY->setText(tr("VerticalFlip"));
}

// The order is shared with the button arrays in retranslatePanel() and retranslateUi(), which pair
// text and button by index: 4 is btnZoom100 with "Original Size", 5 is btnZoomFit with "Fit
// Screen". A new entry has to go to the same place in all three.
QStringList CVideoControlForm::toolTipTexts() const
{
    return {tr("Snapshot"),   tr("Record"), tr("Zoom In"),  tr("Zoom Out"),   tr("Original Size"), tr("Fit Screen"),
            tr("Center"),     tr("ReverseX"), tr("ReverseY"), tr("Rotate L90"), tr("Rotate R90")};
}

void CVideoControlForm::retranslatePanel()
{
    // Before the first opening there is nothing to translate; morePanel() calls this itself for a
    // new panel.
    if (!m_panel)
        return;
    QToolButton* panel[] = {m_panel->btnSnapShot, m_panel->btnSaveImages, m_panel->btnZoomIn,  m_panel->btnZoomOut,
                            m_panel->btnZoom100,  m_panel->btnZoomFit,    m_panel->btnGotoCenter, m_panel->btnReverseX,
                            m_panel->btnReverseY, m_panel->btnRotateL90,  m_panel->btnRotateR90};
    const QStringList texts = toolTipTexts();
    for (size_t i = 0; i < std::size(panel); ++i)
        panel[i]->setToolTip(texts.at(int(i)));
    m_panel->btnLockRectMove->setToolTip(m_panel->btnLockRectMove->isChecked() ? tr("Lock Rect") : tr("Unlock Rect"));
    m_panel->retranslateUi();
}

void CVideoControlForm::retranslateUi()
{
    setWindowTitle(tr("CVideoControlForm"));
    btnPlay->setToolTip(btnPlay->isChecked() ? tr("Stop Acquisition") : tr("Start Acquisition"));
    comboBox_AcqMode->setToolTip(tr("AcquisitionMode        "));
    QToolButton* bars[] = {btnSnapShot,   btnSaveImages, btnZoomIn,   btnZoomOut,   btnZoom100,  btnZoomFit,
                           btnGotoCenter, btnReverseX,   btnReverseY, btnRotateL90, btnRotateR90};
    const QStringList texts = toolTipTexts();
    for (size_t i = 0; i < std::size(bars); ++i)
        bars[i]->setToolTip(texts.at(int(i)));
    btnLockRectMove->setToolTip(btnLockRectMove->isChecked() ? tr("Lock Rect") : tr("Unlock Rect"));
    btnMoreFunc->setToolTip(tr("More"));
    retranslatePanel();
    // Called directly, not through the queued signal. The empty name skips the search for
    // translations, and in the constructor the still empty lists make it return at once.
    retranslateMode(QString());
}
