/*
 * Frameless dialog around a CMultiConfigSwitch panel, for choosing, loading and saving the user
 * sets of one reader. setDevice() reads the list of user sets and passes the device to the panel;
 * syncCameraData() then lets a worker thread read the data through the panel while a modal
 * progress dialog is polled by a timer. The device, the panel and the sync flags are shared by
 * these steps, so the destructor has to end the worker before it deletes the panel. Parameter
 * updates go both to the dialog and to the panel. The mouse handlers at the end replace the moving
 * and resizing a window frame would give.
 */
#include "UnitClientSetting/MultiConfigDialog.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Dialogs/FramelessGeometry.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/StatusLabel.h"
#include "UnitClientSetting/MultiConfigSwitch.h"

#include "Pellor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using tavrin::makeNamed;

namespace {
// One value for all dialogs of this class, read when a synchronisation starts; a change does not
// affect a timer already running.
int g_pollIntervalMs = 60;
const char* const kStatusOk = "color:green;font:bold";
const char* const kStatusFailed = "color:red;font:bold";
constexpr int kStatusMs = 3000;
constexpr int kBorderBand = 5;

// Exact counterpart of toHover(), with Inside standing for EN_RESIZE_NONE. A region added to one
// mapping must be added to the other, or a drag on that edge would be taken for a move.
EN_RESIZE_REGION toRegion(tavrin::HoverRegion r)
{
    switch (r) {
    case tavrin::HoverRegion::Top: return EN_RESIZE_TOP;
    case tavrin::HoverRegion::Bottom: return EN_RESIZE_BOTTOM;
    case tavrin::HoverRegion::Left: return EN_RESIZE_LEFT;
    case tavrin::HoverRegion::Right: return EN_RESIZE_RIGHT;
    case tavrin::HoverRegion::TopLeft: return EN_RESIZE_TOP_LEFT;
    case tavrin::HoverRegion::BottomLeft: return EN_RESIZE_BOTTOM_LEFT;
    case tavrin::HoverRegion::BottomRight: return EN_RESIZE_BOTTOM_RIGHT;
    case tavrin::HoverRegion::TopRight: return EN_RESIZE_TOP_RIGHT;
    case tavrin::HoverRegion::Inside: break;
    }
    return EN_RESIZE_NONE;
}

tavrin::HoverRegion toHover(EN_RESIZE_REGION r)
{
    switch (r) {
    case EN_RESIZE_TOP: return tavrin::HoverRegion::Top;
    case EN_RESIZE_BOTTOM: return tavrin::HoverRegion::Bottom;
    case EN_RESIZE_LEFT: return tavrin::HoverRegion::Left;
    case EN_RESIZE_RIGHT: return tavrin::HoverRegion::Right;
    case EN_RESIZE_TOP_LEFT: return tavrin::HoverRegion::TopLeft;
    case EN_RESIZE_BOTTOM_LEFT: return tavrin::HoverRegion::BottomLeft;
    case EN_RESIZE_BOTTOM_RIGHT: return tavrin::HoverRegion::BottomRight;
    case EN_RESIZE_TOP_RIGHT: return tavrin::HoverRegion::TopRight;
    case EN_RESIZE_NONE: break;
    }
    return tavrin::HoverRegion::Inside;
}

// Opposite edges and corners share a cursor because they are dragged along the same axis or
// diagonal.
Qt::CursorShape cursorFor(EN_RESIZE_REGION r)
{
    switch (r) {
    case EN_RESIZE_TOP_LEFT:
    case EN_RESIZE_BOTTOM_RIGHT: return Qt::SizeFDiagCursor;
    case EN_RESIZE_BOTTOM_LEFT:
    case EN_RESIZE_TOP_RIGHT: return Qt::SizeBDiagCursor;
    case EN_RESIZE_LEFT:
    case EN_RESIZE_RIGHT: return Qt::SizeHorCursor;
    case EN_RESIZE_TOP:
    case EN_RESIZE_BOTTOM: return Qt::SizeVerCursor;
    case EN_RESIZE_NONE: break;
    }
    return Qt::ArrowCursor;
}
} // namespace

// Groups the widgets that buildForm() creates. They are children of the dialog, so the destructor
// deletes only this struct.
struct CMultiConfigDialog::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lab_ConfigPage = nullptr;
    QPushButton* btn_min = nullptr;
    QPushButton* btn_normal = nullptr;
    QPushButton* btn_max = nullptr;
    QPushButton* btnClose = nullptr;
    QFrame* line = nullptr;
    QLabel* label = nullptr;
    QPushButton* btn_ConfigSave = nullptr;
    QFrame* line_2 = nullptr;
    QVBoxLayout* vLayoutConfigSwitch = nullptr;
    CStatusLabel* statusLabel = nullptr;
};

// Zero and negative values become 1, since a timer of interval 0 would fire on every pass of the
// event loop.
void CMultiConfigDialog::setProgressPollIntervalMs(int ms) { g_pollIntervalMs = std::max(1, ms); }

CMultiConfigDialog::CMultiConfigDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    buildForm();
    ui->btn_normal->hide();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without tracking, move events arrive only while a button is held, and the resize cursor
    // would not show when the pointer just passes over the border.
    setMouseTracking(true);

    progressDialog = new QProgressDialog(tr("Camera Syncing...."), tr("cancel"), 0, 100);
    progressDialog->setObjectName(QStringLiteral("progressDialog"));
    cancelButton = new QPushButton(tr("cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelBtn"));
    // The progress dialog takes ownership of the button, so it is not deleted separately.
    progressDialog->setCancelButton(cancelButton);
    progressDialog->setWindowFlags(Qt::FramelessWindowHint);
    progressDialog->setWindowTitle(tr("Camera Syncing...."));
    progressDialog->reset(); // shown only by a synchronisation, never by its own timer
    // Without a Qt parent: the dialog's own, for a page that goes while it runs.
    tavrin::setModalOwner(progressDialog, this);
    progressTimer = new QTimer(this);

    configSwitch = new CMultiConfigSwitch(this);
    configSwitch->setObjectName(QStringLiteral("tabWidget"));
    ui->vLayoutConfigSwitch->addWidget(configSwitch);

    // A default connection: emitted from another thread, the signal is queued, and onUpdate() runs
    // on the thread of the dialog.
    connect(this, &CMultiConfigDialog::signalUpdate, this, &CMultiConfigDialog::onUpdate);
    connect(ui->btn_ConfigSave, &QPushButton::clicked, this, &CMultiConfigDialog::onConfigSave);
    connect(ui->btn_max, &QPushButton::clicked, this, &CMultiConfigDialog::onMaxWnd);
    connect(ui->btn_normal, &QPushButton::clicked, this, &CMultiConfigDialog::onMaxWnd);
    connect(ui->btn_min, &QPushButton::clicked, this, &CMultiConfigDialog::onMinWnd);
    connect(progressTimer, &QTimer::timeout, this, &CMultiConfigDialog::onProgressPoll);
    // Records the cancel and closes the progress dialog, which lets the modal call in
    // syncCameraData() return; the flag is read there.
    connect(progressDialog, &QProgressDialog::canceled, this, [this] {
        syncCanceled = true;
        progressDialog->close();
    });
}

// The order matters. The timer stops first so that no poll runs during teardown, then the worker
// is told to stop and waited for, because it holds a raw pointer to the panel. Only then may the
// panel be deleted. When no synchronisation was started, the empty future returns from the wait at
// once.
CMultiConfigDialog::~CMultiConfigDialog()
{
    progressTimer->stop();
    if (configSwitch)
        configSwitch->setStopUpdata(true);
    syncTask.waitForFinished();
    progressDialog->close();
    delete progressDialog;
    delete configSwitch;
    configSwitch = nullptr;
    delete ui;
}

void CMultiConfigDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMultiConfigDialog"));
    resize(856, 567);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWindowTitle(tr("MultiConfigDialog"));
    Form& f = *ui;
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    f.lab_ConfigPage = makeNamed<QLabel>(this, "lab_ConfigPage");
    top->addWidget(f.lab_ConfigPage);
    top->addStretch();
    auto button = [this](const char* name) {
        auto* b = makeNamed<QPushButton>(this, name);
        // Push buttons in a QDialog are auto-default, so pressing Enter could otherwise trigger
        // one of them.
        b->setAutoDefault(false);
        return b;
    };
    f.btn_min = button("btn_min");
    f.btn_normal = button("btn_normal");
    f.btn_max = button("btn_max");
    f.btnClose = button("btnClose");
    for (QPushButton* b : {f.btn_min, f.btn_normal, f.btn_max, f.btnClose})
        top->addWidget(b);
    f.verticalLayout->addLayout(top);
    f.line = tavrin::makeHLine(this, "line");
    f.verticalLayout->addWidget(f.line);

    auto* userSet = new QHBoxLayout;
    userSet->setObjectName(QStringLiteral("horizontalLayout_3"));
    userSet->setSpacing(0);
    f.label = makeNamed<QLabel>(this, "label");
    userSet->addWidget(f.label);
    userSet->addStretch();
    f.btn_ConfigSave = button("btn_ConfigSave");
    userSet->addWidget(f.btn_ConfigSave);
    f.verticalLayout->addLayout(userSet);
    f.line_2 = tavrin::makeHLine(this, "line_2");
    f.verticalLayout->addWidget(f.line_2);
    f.verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    f.vLayoutConfigSwitch = new QVBoxLayout;
    f.vLayoutConfigSwitch->setObjectName(QStringLiteral("vLayoutConfigSwitch"));
    f.verticalLayout->addLayout(f.vLayoutConfigSwitch, 1);

    auto* status = new QHBoxLayout;
    status->setObjectName(QStringLiteral("horizontalLayout_4"));
    status->setSpacing(0);
    f.statusLabel = new CStatusLabel(this);
    f.statusLabel->setObjectName(QStringLiteral("statusLabel"));
    status->addWidget(f.statusLabel);
    status->addStretch();
    f.verticalLayout->addLayout(status);

    f.lab_ConfigPage->setText(tr("MultiConfigPage"));
    f.btn_ConfigSave->setText(tr("ConfigSave"));
    // Connects on_btnClose_clicked() through the object name "btnClose"; the constructor connects
    // the other buttons explicitly.
    QMetaObject::connectSlotsByName(this);
}

// Rebuilds the list of user sets from the selector parameter. Symbols and names grow together, so
// the same index means the same set in both. The panel gets the device even when the read fails;
// in that case the lists stay empty and the label keeps its former text.
void CMultiConfigDialog::setDevice(CRvDevicePtr d)
{
    device = std::move(d);
    userSetNames.clear();
    userSetSymbols.clear();
    SParamInfo info{};
    const bool read = device && device->getValue(QString::fromLatin1(userSetSelectorName), info) == 0;
    configSwitch->setDevice(device);
    if (!read)
        return;
    // The count comes from the device and is limited to the size of the array, so that the loop
    // cannot read past its end.
    const int count = std::clamp<int>(info.enumCount, 0, PARAM_MAX_ENUM_ENTRIES);
    for (int i = 0; i < count; ++i) {
        // strnlen() bounds the length because an entry that fills its whole field has no
        // terminating zero.
        const QString symbol = QString::fromLocal8Bit(info.enumEntries[i], int(strnlen(info.enumEntries[i], PARAM_SYMBOL_LEN)));
        userSetSymbols << symbol;
        userSetNames << device->translateChildName(QString::fromLatin1(userSetSelectorName), symbol, false);
    }
    showCurrentUserSet(int64_t(info.enumValue));
}

// Uses the value as an index into the names: with three names, 2 shows the third, while 5 shows
// "5" and -1 shows "-1".
void CMultiConfigDialog::showCurrentUserSet(int64_t value)
{
    // A value without an entry shows as the number.
    const QString name = value >= 0 && value < userSetNames.size() ? userSetNames.at(int(value)) : QString::number(value);
    ui->label->setText(tr("current effective userSet is:") + name);
}

// Returns true only if the read succeeded, was not cancelled and the device is still connected at
// the end. The call blocks its caller, but the modal loop inside keeps the timer and the cancel
// button working.
bool CMultiConfigDialog::syncCameraData()
{
    if (!configSwitch)
        return false;
    // Clears a stop request that an earlier cancelled run has left behind.
    configSwitch->setStopUpdata(false);
    progressDialog->reset();
    progress = 0;
    syncCanceled = false;
    syncFailed = false;
    // Started before the modal call, since nothing after that call runs until the progress dialog
    // closes; the loop of the dialog then delivers the timeouts.
    progressTimer->start(g_pollIntervalMs);
    // The worker captures the panel pointer alone, so it does not touch the members of the dialog
    // from its own thread.
    CMultiConfigSwitch* panel = configSwitch;
    syncTask = QtConcurrent::run([panel] { return panel->getCameraData(); });
    tavrin::execModal(progressDialog);
    const bool canceled = syncCanceled;
    // The stop request must come before the wait below, otherwise the GUI thread would block until
    // the read had run its full course.
    if (canceled)
        configSwitch->setStopUpdata(true);
    syncTask.waitForFinished();
    progressTimer->stop();
    progressDialog->hide();
    const bool ok = device && device->isConnected() && !canceled && syncTask.result() && !syncFailed;
    // A cancel is the user's own choice and returns false without a message; other failures are
    // logged and shown.
    if (!ok && !canceled) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CMultiConfigDialog::syncCameraData", "[ERROR] camera syncing failed");
        showMessageBox(QStringLiteral("<font size='8'>") + tr("Camera Syncing failed!") + QStringLiteral("</font>"),
                       this, tavrin::MsgOk, tavrin::MsgCritical);
    }
    return ok;
}

void CMultiConfigDialog::onProgressPoll()
{
    // Whether the read has ended is taken before its progress: a read that completes
    // between the two looks is then seen at 100, not as one that stopped short.
    const bool finished = syncTask.isFinished();
    progress = int16_t(configSwitch ? configSwitch->getProgress() : 0);
    if (progress == 100)
        progressTimer->stop();
    // A lost connection fills the bar to its maximum, at which QProgressDialog by default resets
    // and hides itself. This ends the modal loop, and syncCameraData() then fails on its own
    // connection check.
    if (!device || !device->isConnected()) {
        progressTimer->stop();
        progressDialog->setValue(100);
        return;
    }
    // For example, a task that has finished at 60 can no longer reach 100, so the dialog would
    // stay open for good without this branch.
    if (progress < 100 && finished) {
        // The read ended without completing: nothing more will come.
        syncFailed = true;
        progressTimer->stop();
        // reset() hides the dialog without emitting canceled(), so the run counts as failed and
        // not as cancelled, and the error message appears.
        progressDialog->reset();
        return;
    }
    // Reaching 100 here closes the dialog in the normal case, through the same automatic reset.
    progressDialog->setValue(progress);
}

void CMultiConfigDialog::initSwitchUI()
{
    if (configSwitch)
        configSwitch->initUI();
}

void CMultiConfigDialog::showStatus(bool ok)
{
    if (ok)
        ui->statusLabel->showStatus(tr("Set parameter succeed!"), kStatusMs, kStatusOk);
    else
        ui->statusLabel->showStatus(tr("Set parameter failed!"), kStatusMs, kStatusFailed);
}

void CMultiConfigDialog::onConfigSave()
{
    uint64_t current = 0;
    // Reading the selector serves as a check: when it fails, nothing is written and no status is
    // shown.
    if (!device || !device->getParamEnumValue(userSetSelectorName, current))
        return;
    // The save goes into the user set of value 1, never into another one.
    if (!device->setParamEnumValue(userSetSelectorName, uint64_t(1))) {
        showStatus(false);
        return;
    }
    // The selector is set before the command is sent, because the save acts on the set selected at
    // that moment.
    if (device->setParamCmdValue(userSetSaveName)) {
        showStatus(true);
        return;
    }
    LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CMultiConfigDialog::onConfigSave",
                    "[ERROR] UserSetControlget property node failed, name: UserSetLoad");
    showStatus(false);
}

// Serves several buttons: the one clicked is found through sender(), and its whatsThis text holds
// the symbol of the user set to load. Called directly and not through a signal, it has no sender
// and returns.
void CMultiConfigDialog::onBtnUserSetClicked()
{
    QWidget* source = qobject_cast<QWidget*>(sender());
    if (!source || !device)
        return;
    const QString symbol = source->whatsThis();
    // Starts as true, so that only a task that has passed every step clears it; one that stops
    // early still counts as failed. It is atomic because the task may run on another thread.
    std::atomic<bool> failed{true};
    CRvDevicePtr camera = device;
    CMultiConfigSwitch* panel = configSwitch;
    const char* selector = userSetSelectorName;
    const char* load = userSetLoadName;
    // Raised before the task and lowered on both ways out. After a success it stays up until the
    // panel has been refreshed.
    panel->setUserSetReloading(true);
    // The task captures locals by reference and its outcome is read right below, so this relies on
    // runTask() returning only once the task is done.
    LoadingWidget::runTask(this, tr("Userset Config"), tr("Setting userset, Please wait..."), [&]() {
        // The && keeps the order and stops early: the load command is not sent when selecting the
        // set has failed, so no other set is loaded by mistake.
        if (camera->setParamEnumValue(selector, symbol) && camera->setParamCmdValue(load)) {
            panel->reloadUserSetData();
            failed = false;
        }
    });
    if (failed) {
        panel->setUserSetReloading(false);
        showStatus(false);
        return;
    }
    showStatus(true);
    // Kept out of the task so that the widgets are updated on the thread of the dialog.
    panel->refreshUserSetUI();
    panel->setUserSetReloading(false);
}

// Reads the selector from the device again and shows it; when the read fails the label stays as it
// was.
void CMultiConfigDialog::onLoadUserSetClicked()
{
    uint64_t value = 0;
    if (!device || !device->getParamEnumValue(userSetSelectorName, value))
        return;
    showCurrentUserSet(int64_t(value));
}

// Reacts only to a valid update of the load command, after which another user set may be in
// effect. Other parameters are left to the panel.
void CMultiConfigDialog::onUpdate(CRvMessagePtr message)
{
    if (!message || message->getType() != EN_MSG_PARAM_UPDATE)
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (item && item->name == QLatin1String(userSetLoadName) && item->valid)
        onLoadUserSetClicked();
}

// The dialog's own handling goes through the signal and so changes to its thread, whereas the
// panel is called directly on the thread of the caller.
void CMultiConfigDialog::OnUpdateReceive(CRvMessagePtr message)
{
    emit signalUpdate(message);
    if (configSwitch)
        configSwitch->OnUpdateReceive(message);
}

// Translates the names again from the stored symbols, so the entries need not be read anew;
// without a device the symbols themselves serve as names.
void CMultiConfigDialog::retranslateUi()
{
    ui->lab_ConfigPage->setText(tr("MultiConfigPage"));
    ui->btn_ConfigSave->setText(tr("ConfigSave"));
    setWindowTitle(tr("MultiConfigDialog"));
    userSetNames.clear();
    for (const QString& symbol : qAsConst(userSetSymbols))
        userSetNames << (device ? device->translateChildName(QString::fromLatin1(userSetSelectorName), symbol, false)
                                : symbol);
    uint64_t value = 0;
    // When the current value cannot be read it counts as 0, and the label shows the first entry,
    // or "0" if the list is empty.
    if (!device || !device->getParamEnumValue(userSetSelectorName, value))
        value = 0;
    showCurrentUserSet(int64_t(value));
    if (configSwitch)
        configSwitch->retranslateUi();
}

void CMultiConfigDialog::on_btnClose_clicked(bool) { close(); }

// Serves both the maximise and the restore button: the present window state decides the direction.
void CMultiConfigDialog::onMaxWnd()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    showWindowButtons();
}

void CMultiConfigDialog::showWindowButtons()
{
    ui->btn_normal->setVisible(isMaximized());
    ui->btn_max->setVisible(!isMaximized());
}

// The state can also change without these buttons, for instance through the window manager, so the
// visible button is corrected here as well.
void CMultiConfigDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        showWindowButtons();
    QDialog::changeEvent(event);
}

void CMultiConfigDialog::onMinWnd() { showMinimized(); }

// ---------------------------------------------------------------- frameless move and resize

void CMultiConfigDialog::updateRegion(const QPoint& globalPos)
{
    // The area is taken in global coordinates to match the pointer; without a frame the client
    // area is the whole window.
    region = toRegion(tavrin::hoverRegion(QRect(mapToGlobal(QPoint(0, 0)), size()), globalPos, kBorderBand));
    setCursor(cursorFor(region));
}

void CMultiConfigDialog::mousePressEvent(QMouseEvent* event)
{
    pressPos = pos();
    pressGlobalPos = event->globalPos();
    // Distance from the window corner to the pointer. With the window at (400, 250) and a press at
    // (500, 300) it is (100, 50); moving the pointer to (520, 310) then puts the window at (420,
    // 260).
    dragOffset = pressGlobalPos - pressPos;
    if (event->button() == Qt::LeftButton) {
        pressed = true;
        updateRegion(event->globalPos());
    }
    QDialog::mousePressEvent(event);
}

void CMultiConfigDialog::mouseMoveEvent(QMouseEvent* event)
{
    // The region is worked out only while the left button is up, and once at the press. During a
    // drag it stays fixed, so the edge being pulled does not change when the pointer leaves the
    // border band.
    if (!(event->buttons() & Qt::LeftButton)) {
        updateRegion(event->globalPos());
    } else if (region != EN_RESIZE_NONE) {
        // Taken afresh on every move, so each step of a resize starts from the size the previous
        // one produced.
        const QRect current(mapToGlobal(QPoint(0, 0)), size());
        setGeometry(tavrin::resizedGeometry(current, toHover(region), event->globalPos(), minimumSize()));
    } else if (pressed) {
        move(event->globalPos() - dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}

void CMultiConfigDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed = false;
        if (region != EN_RESIZE_NONE) {
            releaseMouse();
            setCursor(Qt::ArrowCursor);
            // Ends the resize; the next move without a button works out the region and cursor
            // again.
            region = EN_RESIZE_NONE;
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void CMultiConfigDialog::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }
