// Video pane: construction, binding to a device, its bars and layout state, the device's
// messages, the controls it passes on, and mouse, drag and drop.
#include "UnitVideoDisplay/VideoForm.h"

#include "UnitVideoDisplay/DisplayChunkDataDig.h"
#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoHintForms.h"
#include "UnitVideoDisplay/VideoRect.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/WaitGifForm.h"
#include "Utils/Utils.h"

#include "Pellor.h"
#include "QtDisplayWndEx.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QMimeData>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kTitlePromptUpdates = 30; // frames after a start that update the title at once

// Paired by index with kRectColours, so index 2 makes the "FocusROI" region in (50, 200, 200).
// Both arrays and the constructor's loop must keep the same length.
const char* const kRectKinds[5] = {"BarCodeROI", "MatrixCodeROI", "FocusROI", "VisionROI", "ExposureROI"};
const QColor kRectColours[5] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(50, 200, 200), QColor(200, 50, 200),
                                QColor(200, 200, 50)};

} // namespace

// No title, picture or status bar is made here; they come with the first device in bindDevice and
// go again when the pane is emptied. The message types listed are the ones that update has a
// branch for, so a new type needs an entry in both places.
CVideoForm::CVideoForm(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CVideoForm"),
                messageSet({EN_MSG_DISCOVERY_FINISHED, EN_MSG_CONNECTED, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE,
                            EN_MSG_STREAM_STARTED, EN_MSG_STREAM_STOPPED, EN_MSG_STREAM_EVENT, EN_MSG_PARAM_UPDATE,
                            EN_MSG_PARAM_WRITE_ERROR}))
{
    // Registered so that signals carrying these types can pass through queued connections, which
    // must copy their arguments.
    qRegisterMetaType<EN_ERROR_MSG>("EN_ERROR_MSG");
    qRegisterMetaType<EN_IMAGE_MSG_MODE>("EN_IMAGE_MSG_MODE");

    // 1. Form and members.
    setObjectName(QStringLiteral("CVideoForm"));
    resize(569, 230);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    // Without this Qt sends the pane none of the drag and drop events handled at the end of the
    // file.
    setAcceptDrops(true);
    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    frame_Video = new QFrame(this);
    frame_Video->setObjectName(QStringLiteral("frame_Video"));
    frame_Video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frame_Video->setFrameShape(QFrame::StyledPanel);
    frame_Video->setFrameShadow(QFrame::Raised);
    verticalLayout_2->addWidget(frame_Video);
    verticalLayout_3 = new QVBoxLayout(frame_Video);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    // The inner layout takes the bars from top to bottom: title, picture, status bar. It stays
    // empty while no device is bound.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3->addLayout(verticalLayout);
    // The regions outlive the bars. Binding a device hands it to them, and buildBars registers
    // them again as layers of the adapter.
    for (int i = 0; i < 5; ++i)
        m_rects[size_t(i)] = new CVideoRect(QLatin1String(kRectKinds[i]), kRectColours[i], this);
    updateStatusProperty();
    retranslateUi();

    // 2. The code pop-up is made when it first has a text to show.

    // 3.
    connect(&m_titleTimer, &QTimer::timeout, this, &CVideoForm::onTimerUpdateTitle);
    // Messages are queued even on the GUI thread: the subject's lock is held in update.
    connect(this, &CVideoForm::update_receive, this, &CVideoForm::OnUpdateReceive, Qt::QueuedConnection);
    connect(this, &CVideoForm::signalSaveLocationChanged, CConfiguration::instance(),
            &CConfiguration::signalSaveLocationChanged);
    connect(&m_imageSave, &CImageSave::sendSaveImageInfo, this, &CVideoForm::sendSaveImageInfo);
    // Queued, so the pane reacts in a later turn of its event loop and not inside the saver's own
    // call.
    connect(&m_imageSave, &CImageSave::recordingStopped, this, &CVideoForm::onRecordingStopped, Qt::QueuedConnection);

    // 4.
    if (CConfiguration::instance()->autoSnapShot != 0) {
        // The setting is tested once, at construction: a pane made while it is 0 gets neither
        // connection, even if it is changed later.
        connect(CConfiguration::instance(), &CConfiguration::signalSaveConfigChanged, this,
                &CVideoForm::setSavePicRegularlyTimer);
        connect(&m_snapTimer, &QTimer::timeout, this, &CVideoForm::onSavePicRegularly);
    }

    // 5.
    CDeviceManager::instance()->attach(this);

    // 6.
    connect(this, &CVideoForm::signalErrorStatusChanged, this, &CVideoForm::onErrorStatusChanged,
            Qt::QueuedConnection);
}

// The sources are cut off before the objects they use are destroyed: frames and messages first,
// then timers, device signals and the draw callback, and last the widgets.
CVideoForm::~CVideoForm()
{
    unbindFrames();
    CDeviceManager::instance()->detach(this);
    m_titleTimer.stop();
    m_snapTimer.stop();
    {
        QMutexLocker lock(&m_deviceLock);
        if (m_device) {
            disconnect(m_device.get(), nullptr, this, nullptr);
            if (m_display)
                disconnect(m_display->displayWindow(), nullptr, m_device.get(), nullptr);
        }
    }
    // The callback was given this pane as its user pointer, so it has to be cleared before the
    // pane's members go.
    if (m_display)
        m_display->displayWindow()->setDrawCallback(nullptr, nullptr);
    delete m_title;
    delete m_display;
    delete m_status;
    delete m_chunkView;
    // The saver is a member and is destroyed after this body has run; its signals must not reach a
    // pane that is half gone.
    disconnect(&m_imageSave, nullptr, this, nullptr);
}

// Returns a copy taken under the lock, so the caller keeps working with one device even if
// bindDevice replaces the member meanwhile.
CRvDevicePtr CVideoForm::device() const
{
    QMutexLocker lock(&m_deviceLock);
    return m_device;
}

// A pane marked free shows no device, even though the pointer may still hold the former one for a
// moment during a change.
bool CVideoForm::isShowingDevice(const CRvDevicePtr& device) const
{
    return !m_free && device && device == this->device();
}

// Static because the display window takes a plain function plus a user pointer. The adapter
// expects the window before the drawing context, and a null user draws nothing.
void CVideoForm::drawCallback(void* window, void* dc, void* user, CQtHybridFramePtr frame)
{
    if (user)
        static_cast<CVideoForm*>(user)->m_adapter.draw(window, dc, frame);
}

// ---- binding

void CVideoForm::buildBars(bool showPicture)
{
    // Held bars: the title and the status bar follow in turns of their own.
    if (!m_holdBars)
        buildTitleBar();
    m_display = new CVideoDisplayForm(frame_Video);
    // Cleared first, so the regions are not registered twice. They are then added in the order of
    // the kind table.
    m_adapter.clearLayers();
    m_adapter.setDisplayForm(m_display);
    for (CVideoRect* r : m_rects)
        m_adapter.addLayer(r);
    CConfiguration* config = CConfiguration::instance();
    // Copied from the configuration while the bars are being built.
    m_adapter.crosshairEnabled = config->isShowCrosshair;
    m_adapter.chunkDataEnabled = config->displayChunkDataEnable;
    verticalLayout->addWidget(m_display);
    // Direct, so the start runs inside the click's own call. The lock signal below is queued
    // instead and is handled in a later turn.
    connect(m_display, &CVideoDisplayForm::signalClickStartPlay, this, &CVideoForm::onStartPlay, Qt::DirectConnection);
    connect(m_display->controlBar(), &CVideoControlForm::signalLockMoveClicked, this, &CVideoForm::onLockRect,
            Qt::QueuedConnection);
    connect(m_display, &CVideoDisplayForm::singalClickStopPlay, this, &CVideoForm::onStopPlay);
    connect(m_display, &CVideoDisplayForm::signalDispStatusChanged, this, &CVideoForm::onDispStatusChanged);
    connect(m_display, &CVideoDisplayForm::signalSnapShotClicked, this, &CVideoForm::onSnapShotClicked);
    connect(m_display, &CVideoDisplayForm::signalSaveImagesClicked, this, &CVideoForm::onRecordClicked);
    connect(m_display, &CVideoDisplayForm::signalAcquisitionModeChanged, this, &CVideoForm::setTriggerType);
    connect(m_display, &CVideoDisplayForm::signalLeaveDispalyForm, this, &CVideoForm::onLeaveDispalyForm);
    connect(m_display, &CVideoDisplayForm::signalEnterDisplayForm, this, &CVideoForm::onEnterDisplayForm);
    // Made while the pane may be shown already: a new child stays hidden until shown.
    // The picture of a reader still opening waits under the wait form: it is shown
    // (and styled) once the reader is connected, in a later turn of the event loop.
    if (showPicture)
        m_display->show();
    updateStatusProperty();
    // Set once the adapter has its display form and layers, since a draw may use them from then
    // on.
    m_display->displayWindow()->setDrawCallback(&CVideoForm::drawCallback, this);
    if (!m_holdBars)
        buildStatusBar();
}

void CVideoForm::buildTitleBar()
{
    m_title = new CVideoTitleForm(frame_Video);
    m_title->setFixedHeight(24);
    // Inserted at index 0, so the title lands above the picture even when it is built after it.
    verticalLayout->insertWidget(0, m_title);
    connect(m_title, &CVideoTitleForm::signalMaximizeRestoreClicked, this, &CVideoForm::onMaximizeRestoreClicked);
    if (!m_holdBars)
        m_title->show();
    m_title->setFrameVisible(false);
    // The setters of the pane pass these values on to a title that exists. A title built later has
    // missed them and is brought up to date here.
    m_title->setFormId(m_formId);
    m_title->setMaximized(m_maximized);
    m_title->setPaneCount(m_paneCount);
    if (const CRvDevicePtr device = this->device()) {
        QString name;
        device->generateDeviceNameByUserID(name);
        m_title->setDeviceName(name);
    }
}

// Needs m_display, both for the connects and for the order: the bar is appended and so has to
// follow the picture.
void CVideoForm::buildStatusBar()
{
    m_status = new CVideoStatusForm(frame_Video);
    m_status->setFixedHeight(30);
    verticalLayout->addWidget(m_status);
    connect(m_status, &CVideoStatusForm::showControlBar, m_display, &CVideoDisplayForm::onShowControlBar);
    connect(m_status, &CVideoStatusForm::sinkControlBar, m_display, &CVideoDisplayForm::onSinkControlBar);
    connect(m_status, &CVideoStatusForm::actionTriggered, this, &CVideoForm::onStatusFilterChanged);
    if (!m_holdBars)
        m_status->show();
    m_status->setFrameVisible(false);
}

// The draw callback and the adapter's pointers are withdrawn before the widgets are deleted,
// because the adapter would otherwise keep the address of a dead display form.
void CVideoForm::removeBars()
{
    if (m_display)
        m_display->displayWindow()->setDrawCallback(nullptr, nullptr);
    m_adapter.clearLayers();
    m_adapter.setDisplayForm(nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_display, m_status})
        if (w) {
            verticalLayout->removeWidget(w);
            delete w;
        }
    m_title = nullptr;
    m_display = nullptr;
    m_status = nullptr;
    m_holdBars = false;
    updateStatusProperty();
}

// Builds at most one bar per call, to spread the work over several turns. With both missing, the
// first call makes the title, the second the status bar, and the third returns false. The bars
// stay hidden and held until releaseHeldBars.
bool CVideoForm::buildHeldBars()
{
    if (!m_holdBars || !m_display)
        return false;
    if (!m_title)
        buildTitleBar();
    else if (!m_status)
        buildStatusBar();
    else
        return false;
    return true;
}

// Ends the hold: makes whichever bar is still missing, mends the tab order and shows everything
// together. It needs m_display to exist. While m_holdBars is still true, the two build calls leave
// their bars hidden.
void CVideoForm::releaseHeldBars()
{
    if (!m_title)
        buildTitleBar();
    if (!m_status)
        buildStatusBar();
    // Must be cleared before the calls below: applyBarVisibility would return early, and
    // showPicture would call this method again without end.
    m_holdBars = false;
    // Tab order as if made together: the title's, the picture's, then the status bar's.
    QWidget* const bars[3] = {m_title, m_display, m_status};
    std::array<QList<QWidget*>, 3> parts;
    QWidget* w = this;
    // Qt's focus chain is a ring, so the walk starts at the pane and ends when it comes back to
    // it. Widgets outside the three bars are passed over.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            for (size_t part = 0; part < 3; ++part)
                if (bars[part]->isAncestorOf(w))
                    parts[part] << w;
        w = w->nextInFocusChain();
    } while (w && w != this);
    // With A in the title, B and C in the picture and D in the status bar, the calls are A to B, B
    // to C and C to D. With fewer than two widgets the loop does nothing.
    const QList<QWidget*> order = parts[0] + parts[1] + parts[2];
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // Shown inside a hidden frame, shown once: with the pointer over the window, every
    // widget shown on its own asks the window system where the pointer is, and waits.
    frame_Video->hide();
    m_title->show();
    m_status->show();
    applyBarVisibility();
    showPicture();
    frame_Video->show();
}

void CVideoForm::setDevice(const CRvDevicePtr& device) { bindDevice(device, false); }

void CVideoForm::setOpeningDevice(const CRvDevicePtr& device) { bindDevice(device, true); }

// Changes the pane's device: undo the old binding, reset what was shown of it, swap the pointer,
// then bind the new one. A null device empties the pane and removes its bars. With opening set,
// newly built bars are held back and the picture stays hidden until the device is connected.
void CVideoForm::bindDevice(const CRvDevicePtr& device, bool opening)
{
    const CRvDevicePtr old = this->device();
    unbindFrames();
    // 1.
    if (old && m_display) {
        // These have to go even if the same device is bound again, because the connects further
        // down would otherwise add a second delivery of each signal.
        disconnect(old.get(), &CRvDevice::completeGrab, this, &CVideoForm::onCompleteGrab);
        disconnect(old.get(), &CRvDevice::streamStartFinished, this, &CVideoForm::onBackgroundStartFinished);
        disconnect(old.get(), &CRvDevice::streamStopFinished, this, &CVideoForm::onBackgroundStopFinished);
        disconnect(m_display->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed, old.get(),
                   &CRvDevice::onNewFrameDisplayed);
        disconnect(m_display->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed, this,
                   &CVideoForm::onFrameForTitle);
        // Marks the pane as unbound until the new device is in place; showPicture and
        // applyBarVisibility do nothing meanwhile.
        m_free = true;
        m_display->displayWindow()->clearDispWnd();
        m_display->setContextMenuEnabled(false);
    }
    // 2.
    m_imageSave.setDevice(device);
    m_imageSave.resetSave();
    m_titleTimer.stop();
    m_titlePrompt = 0;
    m_titleFigures = STitleFigures();
    m_snapTimer.stop();
    // 3.
    if (m_display)
        m_display->controlBar()->setDevice(device);
    // 4.
    if (m_title) {
        m_title->setDeviceName(QString());
        m_title->setStatistics({QString(), QString(), QString(), QString()});
    }
    // 5.
    {
        // Held for the swap alone. The code below reaches device(), which takes the same lock.
        QMutexLocker lock(&m_deviceLock);
        m_device = device;
    }
    m_frameShown = false;
    m_oneShotPending = false;
    if (m_status)
        m_status->clearReadout();
    // 6.
    for (CVideoRect* r : m_rects)
        r->setDevice(device);
    if (device) {
        // 7.
        if (!m_display) {
            // Set before buildBars, which reads it to decide whether to make the title and the
            // status bar now.
            m_holdBars = opening;
            buildBars(!opening && device->isConnected());
        } else if (m_holdBars && !opening) {
            releaseHeldBars();
        }
        m_free = false;
        bindFrames(device);
        // Direct, so onCompleteGrab runs in whichever thread the device emits from and must not
        // assume it is the GUI thread.
        connect(device.get(), &CRvDevice::completeGrab, this, &CVideoForm::onCompleteGrab, Qt::DirectConnection);
        // Told in the same turn as the device's end of the start, so that a grid waiting for
        // every start to end before it says one failed hears this pane's failure first.
        connect(device.get(), &CRvDevice::streamStartFinished, this, &CVideoForm::onBackgroundStartFinished);
        connect(device.get(), &CRvDevice::streamStopFinished, this, &CVideoForm::onBackgroundStopFinished);
        connect(m_display->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed, device.get(),
                &CRvDevice::onNewFrameDisplayed);
        // After the device's count of the drawn frame, so the title reads it.
        connect(m_display->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed, this,
                &CVideoForm::onFrameForTitle, Qt::UniqueConnection);
        m_display->showBackground(true);
        // Repeated because a bar just built by buildBars did not exist when the device was passed
        // on above.
        m_display->controlBar()->setDevice(device);
        m_display->setContextMenuEnabled(true);
        // Starts as true and is trusted when the query fails, so the driver error, kind 1, needs a
        // successful answer of false from a GigE camera.
        bool installed = true;
        if (!device->isDriverInstalled(installed) || installed)
            m_display->setErrorType(0);
        else if (device->isGigECamera())
            m_display->setErrorType(1);
        m_imageSave.stopSnapThread();
        device->resetStatistic();
        // Null while the bars are held; buildTitleBar fills in the name itself then.
        if (m_title) {
            QString name;
            device->generateDeviceNameByUserID(name);
            m_title->setDeviceName(name);
        }
        // Bound to a stream that already runs: its start message came before the binding.
        if (device->isGrabbing()) {
            m_titlePrompt = kTitlePromptUpdates;
            m_titleTimer.start(m_titleInterval);
        }
    } else {
        // 8.
        for (CVideoRect* r : m_rects)
            r->clearDevice();
        showChunkText(QString());
        removeBars();
    }
    // 9.
    applyBarVisibility();
}

// Does nothing until the pane is bound and has its three parts. The status bar gives way when more
// than four panes share the grid: it shows with 4 panes, hides with 9, and shows again if one of
// the 9 is maximized.
void CVideoForm::applyBarVisibility()
{
    if (!m_title || !m_display || !m_status || m_free || m_holdBars)
        return;
    m_title->setFrameVisible(true);
    if (m_maximized || m_paneCount <= 4) {
        m_status->show();
        m_status->setFrameVisible(true);
    } else {
        m_status->hide();
    }
}

void CVideoForm::updateStatusProperty()
{
    // One number for the style sheet, 1 for the highlight plus 2 for a picture: an empty plain
    // pane gives 0, a highlighted one with a display gives 3.
    const QString status = QString::number((m_highlighted ? 1 : 0) + (m_display ? 2 : 0));
    if (frame_Video->property("status").toString() == status)
        return;
    frame_Video->setProperty("status", status);
    // Qt does not apply property selectors again by itself when a dynamic property changes, so the
    // style is taken off and put on. The early return above spares this work when nothing changed.
    frame_Video->style()->unpolish(frame_Video);
    frame_Video->style()->polish(frame_Video);
    frame_Video->update();
}

// The highlight tells panes of a grid apart, so a maximized pane or the sole one gets none.
// Selecting such a pane even removes a highlight left from before.
void CVideoForm::setSelected(bool on)
{
    if (on && !m_maximized && m_paneCount != 1) {
        if (!m_highlighted) {
            m_highlighted = true;
            updateStatusProperty();
        }
    } else if (m_highlighted) {
        m_highlighted = false;
        updateStatusProperty();
    }
}

void CVideoForm::setMaximized(bool on)
{
    m_maximized = on;
    if (m_title)
        m_title->setMaximized(on);
    applyBarVisibility();
}

// A new grid ends the maximized state, so the status bar follows the new count at once.
void CVideoForm::setLayoutCount(int count)
{
    m_paneCount = count;
    m_maximized = false;
    if (m_title)
        m_title->setGridPaneCount(count);
    applyBarVisibility();
}

// The two begin messages put up the wait form; any other type takes it down and lets the picture
// appear. A second begin message while the form is up changes nothing, so the first text stays.
void CVideoForm::setWaitState(int messageType)
{
    if (messageType == EN_MSG_OPEN_BEGIN || messageType == EN_MSG_CLOSE_BEGIN) {
        if (m_wait)
            return;
        m_wait = new CWaitGifForm(this);
        m_wait->setWaitType(messageType == EN_MSG_OPEN_BEGIN ? 0 : 1);
        m_wait->move(1, 1);
        // Leaves a border of one pixel on each side: a pane of 569 by 230 gets a wait form of 567
        // by 228.
        m_wait->resize(width() - 2, height() - 2);
        m_wait->show();
        m_wait->raise();
        return;
    }
    delete m_wait;
    m_wait = nullptr;
    showPicture();
}

void CVideoForm::showPicture()
{
    if (m_free)
        return;
    // releaseHeldBars calls back here with the hold ended and shows the picture itself, so the
    // check below then finds nothing to do.
    if (m_holdBars)
        releaseHeldBars();
    // isHidden asks about this widget's own state. isVisible would also be false under a hidden
    // parent, as during releaseHeldBars.
    if (m_display && m_display->isHidden())
        m_display->show();
}

void CVideoForm::retranslateUi()
{
    setWindowTitle(tr("Form"));
    if (m_title) {
        m_title->retranslate();
        showTitleFigures();
    }
    if (m_display)
        m_display->retranslateUi();
    if (m_status)
        m_status->retranslate();
}

// ---- messages

void CVideoForm::update(CRvMessagePtr message)
{
    // Runs in the thread of whoever sends the message, with the subject's lock held. It therefore
    // sorts messages by device and type and leaves the widgets to OnUpdateReceive.
    if (!message)
        return;
    const int type = message->getType();
    const CRvDevicePtr device = this->device();
    const bool own = device && message->getDevice() == device;
    // The saver and the snapshot timer stop even when the device is gone already.
    if (own && (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)) {
        emit update_receive(message);
        return;
    }
    // Past the two closing messages a connected device is required. A finished discovery may pass
    // without belonging to this pane's device, as it can change the name in the title.
    if (!device || (!own && type != EN_MSG_DISCOVERY_FINISHED) || !device->isConnected())
        return;
    if (type == EN_MSG_DISCOVERY_FINISHED) {
        if (!m_free)
            emit update_receive(message);
        return;
    }
    if (!own)
        return;
    switch (type) {
    case EN_MSG_CONNECTED:
        emit update_receive(message);
        // Done here in the sender's thread and not in the queued handler.
        if (CConfiguration::instance()->isConSetCameraTimeEnable)
            device->syncCameraTime();
        break;
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_STREAM_EVENT:
        emit update_receive(message);
        break;
    case EN_MSG_PARAM_UPDATE:
        emit update_receive(message);  // filtered by careParamEvent on the GUI thread
        break;
    case EN_MSG_PARAM_WRITE_ERROR: {
        // The text is copied out and captured by value, so the queued call does not need the
        // message. With the pane as its context, the call is dropped if the pane is destroyed
        // first.
        const QString text = message->getErrorText();
        QMetaObject::invokeMethod(
            this, [this, text] { emit signalShowErrHintDlg(1, text); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

// Answers whether an update concerns one of the regions or one of the five features named below.
// It gives false without a display, and OnUpdateReceive relies on that when it uses m_display
// unchecked.
bool CVideoForm::careParamEvent(CRvMessagePtr message)
{
    if (!m_display || !message || !message->getParamItem())
        return false;
    for (CVideoRect* r : m_rects)
        if (r->isRelatedParam(message))
            return true;
    static const QStringList names{"AcquisitionMode", "TriggerType", "InputProcEnable", "HorizontalFlip",
                                   "VerticalFlip"};
    return names.contains(message->getParamItem()->name);
}

// Second half of update, run from the pane's event loop. The device may have changed or begun
// closing between the two, hence the checks before the switch.
void CVideoForm::OnUpdateReceive(CRvMessagePtr message)
{
    const CRvDevicePtr device = this->device();
    if (!message)
        return;
    // A message queued before the pane changed its device is not for it any more.
    if (message->getType() != EN_MSG_DISCOVERY_FINISHED && message->getDevice() != device)
        return;
    // Queued before the program's end began (a stream's start, say): the pane and its
    // regions would read the closing reader again. Only its going is handled.
    if (CDeviceManager::isQuitting() && message->getType() != EN_MSG_DISCONNECTED &&
        message->getType() != EN_MSG_CLOSED_OFFLINE)
        return;
    switch (message->getType()) {
    case EN_MSG_PARAM_UPDATE:
        if (!careParamEvent(message))
            break;
        m_display->controlBar()->OnUpdateReceive(message);
        for (CVideoRect* r : m_rects)
            if (r->isRelatedParam(message))
                r->onUpdateReceive(message);
        break;
    case EN_MSG_DISCOVERY_FINISHED:
        // The title is missing while the bars are held, and buildTitleBar asks for the name itself
        // later.
        if (device && m_title && !m_free) {
            QString name;
            device->generateDeviceNameByUserID(name);
            m_title->setDeviceName(name);
        }
        break;
    case EN_MSG_CONNECTED:
        // Comes first because it also releases held bars, so the steps below meet a complete pane.
        showPicture();
        if (m_display) {
            m_display->controlBar()->OnUpdateReceive(message);
            m_display->showBackground(true);
            if (device->getModeList().isEmpty())
                m_display->setErrorType(4);
        }
        break;
    case EN_MSG_STREAM_STARTED:
        if (m_display) {
            m_display->controlBar()->OnUpdateReceive(message);
            m_clearBackground = true;
            // A new stream clears the two errors that belong to streaming. Others, such as 4 for
            // an empty mode list, stay on the panel.
            const int error = m_display->backgroundPanel()->errorType();
            if (error == 2 || error == CVideoBackgroundForm::kStreamRefused)
                m_display->setErrorType(0);  // a new stream
        }
        // The timer may run already, when bindDevice found the device grabbing. Starting it again
        // would delay the next update.
        if (!m_titleTimer.isActive())
            m_titleTimer.start(m_titleInterval);
        m_titlePrompt = kTitlePromptUpdates;
        // Counted per stream, so that the number logged at the stop covers this stream alone.
        m_handoff->resetCounts();
        m_streaming = true;
        startOrStopSaverStream(true);
        for (CVideoRect* r : m_rects)
            r->onUpdateReceive(message);
        break;
    case EN_MSG_STREAM_STOPPED:
        if (m_handoff->skipped() > 0)
            LOG_INFO("%llu frames not shown: a newer one came before the display took them",
                     static_cast<unsigned long long>(m_handoff->skipped()));
        // One last update, so the title shows the figures at the stop and not those of the timer's
        // previous round.
        onTimerUpdateTitle();
        if (m_display)
            m_display->controlBar()->OnUpdateReceive(message);
        startOrStopSaverStream(false);
        m_streaming = false;
        break;
    case EN_MSG_STREAM_EVENT:
        // Other stream events are ignored. This one stops the stream and puts error 2 on the
        // panel, where it stays until the next stream starts or the pane is bound anew.
        if (message->getStreamArg().eventId == 5) {
            onStopPlay();
            m_clearBackground = false;  // frames still queued keep the error panel
            if (m_display) {
                m_display->setErrorType(2);
                m_display->showBackground(true);
            }
        }
        break;
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        // The pane keeps its device and bars here; they go when bindDevice is called.
        startOrStopSaverStream(false);
        m_snapTimer.stop();
        break;
    default:
        break;
    }
}

// ---- controls passed on to the display

void CVideoForm::onMaximizeRestoreClicked(bool)
{
    // The pane does not resize itself. It reports its id and leaves the layout to the listener,
    // who answers through setMaximized.
    emit maxmize_form(m_formId);
    emit form_selected(m_formId);
}

void CVideoForm::onLockRect(bool locked)
{
    for (CVideoRect* r : m_rects)
        r->setLocked(locked);
}

// The click calls from here on reach the bar's methods of the same names and do nothing while the
// pane has no display.
void CVideoForm::clickZoomIn() { if (m_display) m_display->controlBar()->clickZoomIn(); }
void CVideoForm::clickZoomOut() { if (m_display) m_display->controlBar()->clickZoomOut(); }
void CVideoForm::clickZoom100() { if (m_display) m_display->controlBar()->clickZoom100(); }
void CVideoForm::clickZoomFit() { if (m_display) m_display->controlBar()->clickZoomFit(); }
void CVideoForm::clickGotoCenter() { if (m_display) m_display->controlBar()->clickGotoCenter(); }
void CVideoForm::clickReverseX() { if (m_display) m_display->controlBar()->clickReverseX(); }
void CVideoForm::clickReverseY() { if (m_display) m_display->controlBar()->clickReverseY(); }
void CVideoForm::clickLockMove() { if (m_display) m_display->controlBar()->clickLockMove(); }

// ---- mouse, drag and drop

void CVideoForm::mousePressEvent(QMouseEvent* event)
{
    // Sent for every mouse button. On an empty pane select_device carries a null device, which
    // tells the listener that nothing is bound here.
    emit form_selected(m_formId);
    emit select_device(device());
    QWidget::mousePressEvent(event);
}

void CVideoForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers a press before the double click, so the pane has been selected by the time this
    // is emitted.
    if (event->button() == Qt::LeftButton)
        emit maxmize_form(m_formId);
    QWidget::mouseDoubleClickEvent(event);
}

void CVideoForm::leaveEvent(QEvent* event)
{
    // An empty text takes the code pop-up away when the pointer leaves the pane.
    showChunkText(QString());
    QWidget::leaveEvent(event);
}

void CVideoForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Data without this format gives an empty byte array, which does not match, so foreign drags
    // are refused.
    if (event->mimeData()->data(QStringLiteral("Drag-Type")) == "VideoForm") {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CVideoForm::dragMoveEvent(QDragMoveEvent* event)
{
    // The move event needs the same answer as the enter event, since Qt lets it decide whether a
    // drop is possible at the current position.
    if (event->mimeData()->data(QStringLiteral("Drag-Type")) == "VideoForm") {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CVideoForm::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void CVideoForm::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime->data(QStringLiteral("Drag-Type")) != "VideoForm" || !mime->hasFormat(QStringLiteral("Drag-FormID")))
        return;
    bool ok = false;
    const int dragged = QString::fromLatin1(mime->data(QStringLiteral("Drag-FormID"))).toInt(&ok);
    // toInt gives 0 for text that is no number, so ok is needed to tell that from pane 0. "3" asks
    // for an exchange of pane 3 with this one, while "16" and "x" are ignored.
    if (ok && dragged >= 0 && dragged <= 15)
        emit exchange_form(dragged, m_formId);
}

void CVideoForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The wait form lies outside the layouts, so its size has to follow by hand, with the same
    // one-pixel border as in setWaitState.
    if (m_wait)
        m_wait->resize(width() - 2, height() - 2);
}
