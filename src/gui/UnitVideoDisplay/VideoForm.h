// One video pane of the pane grid: binds to a device, shows its live frames with
// overlays and ROI rectangles, follows its messages, and starts and stops the
// stream, triggers once, saves snapshots and recordings.
#pragma once

#include "UnitVideoDisplay/DisplayLayer.h"
#include "UnitVideoDisplay/VideoHintForms.h"

#include "LogicProcessor/Acquisition/FrameHandoff.h"
#include "LogicProcessor/Images/ImageSave.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include "DispStatusInfo.h"
#include "FaultLog.h"
#include "QtHybridFrame.h"

#include <QMutex>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

class CVideoDisplayForm;
class CVideoRect;
class CVideoStatusForm;
class CVideoTitleForm;
class CWaitGifForm;
class DisplayChunkDataDig;
class QFrame;
class QVBoxLayout;

// Display error state of a pane: above 0 an error (3 unsupported format), else none.
typedef int EN_ERROR_MSG;

class CVideoForm : public QWidget, public CObserver {
    Q_OBJECT
public:
    explicit CVideoForm(QWidget* parent = nullptr);
    ~CVideoForm() override;

    void setFormId(int id) { m_formId = id; }
    int formId() const { return m_formId; }
    bool isFree() const { return m_free; }
    bool isShowingDevice(const CRvDevicePtr& device) const;
    void setDevice(const CRvDevicePtr& device);
    // setDevice for a reader being opened, which the opening wait form is to cover: the
    // picture is made hidden, the title and the status bar a part at a time by
    // buildHeldBars (one a turn of the event loop), and all are shown when the wait ends,
    // so that no single turn makes and styles a whole pane.
    void setOpeningDevice(const CRvDevicePtr& device);
    // Makes the next part of bars held while the reader opens; false when none is left.
    bool buildHeldBars();
    bool barsHeld() const { return m_holdBars; }
    CRvDevicePtr device() const;
    void setSelected(bool on);
    bool isHighlighted() const { return m_highlighted; }
    void setMaximized(bool on);
    void setLayoutCount(int count);
    void setWaitState(int messageType);
    void setChunkDataEnabled(bool on) { m_adapter.chunkDataEnabled = on; }
    void setCrosshairEnabled(bool on) { m_adapter.crosshairEnabled = on; }
    void setTextEnabled(bool on) { m_adapter.textEnabled = on; }
    void retranslateUi();
    void update(CRvMessagePtr message) override;

    // Looking inside (the grid and tests).
    CVideoTitleForm* titleBar() const { return m_title; }
    CVideoDisplayForm* displayForm() const { return m_display; }
    CVideoStatusForm* statusBar() const { return m_status; }
    QFrame* videoFrame() const { return frame_Video; }
    CVideoRect* rect(int index) const { return m_rects.at(size_t(index)); }
    CDisplayLayerAdapter& adapter() { return m_adapter; }
    CImageSave& imageSaver() { return m_imageSave; }
    // The code pop-up; null until a code was first under the cursor.
    DisplayChunkDataDig* chunkView() const { return m_chunkView; }
    CWaitGifForm* waitOverlay() const { return m_wait; }
    bool isStreaming() const { return m_streaming; }
    bool isOneShotPending() const { return m_oneShotPending.load(); }
    QTimer& titleTimer() { return m_titleTimer; }
    QTimer& snapshotTimer() { return m_snapTimer; }
    // The one-shot software trigger on this pane, whatever its form id (the grid
    // sends it to the pane at position 0).
    void triggerOnce();
    // Interval of the title statistics (250 ms unless changed).
    void setTitleInterval(int ms) { m_titleInterval = ms; }
    // Frames due for display that a newer one replaced before the GUI showed
    // them, since the last binding or stream start.
    uint64_t displaySkipped() const { return m_handoff->skipped(); }
    const CFrameHandoff& frameHandoff() const { return *m_handoff; }
    // Where the invalid frames of the pane's device are logged (once a second per kind, with
    // their count) and the clock that paces it.
    void setFrameFaultLog(tavrin::FaultLog::Writer writer, tavrin::FaultLog::Clock clock = {});

signals:
    void form_selected(int id);
    void maxmize_form(int id);
    void exchange_form(int dragged, int target);
    void signalShowImageSaveDlg(EN_IMAGE_MSG_MODE mode, QString folder);
    void update_receive(CRvMessagePtr message);
    void select_device(CRvDevicePtr device);
    void signalSaveLocationChanged();
    void signalErrorStatusChanged(EN_ERROR_MSG state);
    void sendSaveImageInfo(QString, qlonglong, QString);
    void signalShowErrHintDlg(int level, QString text);
    // Recording of the pane's device went on or off (also when it stopped by itself or
    // was refused).
    void signalRecordChanged(CRvDevicePtr device, bool on);
    // A stream start run in the background failed (the pane shows the stopped state).
    void streamStartFailed();

public slots:
    void onMaximizeRestoreClicked(bool);
    void onOneTrigger();
    bool onStartPlay();
    // onStartPlay with the stream's start on the device's worker: the GUI does not
    // wait for the camera. A failure comes as streamStartFailed.
    bool startPlayInBackground();
    void onStopPlay();
    // The frame path on the GUI thread: shows the newest frame due for display
    // and follows the state of the latest frames.
    void onNewFrame();
    void clickZoomIn();
    void clickZoomOut();
    void clickZoom100();
    void clickZoomFit();
    void clickGotoCenter();
    void clickReverseX();
    void clickReverseY();
    void clickLockMove();
    void onSnapShotClicked();
    void onRecordClicked(bool on);
    void onLockRect(bool locked);
    void onCompleteGrab();
    void onBackgroundStartFinished(bool ok, bool cancelled);
    void onBackgroundStopFinished();
    void onDispStatusChanged(SDispStatusInfoEx info);
    void onStatusFilterChanged();
    void onTimerUpdateTitle();
    // A frame arrived or was drawn: the title is brought up to date while the stream's first
    // figures are still coming in.
    void onFrameForTitle();
    void OnUpdateReceive(CRvMessagePtr message);
    bool careParamEvent(CRvMessagePtr message);
    void onLeaveDispalyForm();
    void onEnterDisplayForm();
    void onErrorStatusChanged(EN_ERROR_MSG state);
    void setTriggerType(QString type);
    void onSavePicRegularly();
    void setSavePicRegularlyTimer();
    void onRecordingStopped(int reason, QString folder);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStreamRefused(const QString& reason);
    // Says the kept title figures in the current language.
    void showTitleFigures();
    void buildBars(bool showPicture);
    void buildTitleBar();
    void buildStatusBar();
    void bindDevice(const CRvDevicePtr& device, bool opening);
    void releaseHeldBars();
    void showPicture();
    void showChunkText(const QString& text);
    void removeBars();
    // The saver's stream follows the device's; the recording goes on at a start, ends at a stop.
    void startOrStopSaverStream(bool start);
    void applyBarVisibility();
    void updateStatusProperty();
    bool saveAs();
    void writeTriggerValue(const char* feature, const QString& value);
    void restoreTrigger();
    static void drawCallback(void* window, void* dc, void* user, CQtHybridFramePtr frame);
    // The frame path on the device's frame thread, for every frame of the bound device.
    // `camera` names the bound device in fault lines.
    CFrameHandoff::SVerdict onFrameThread(const CQtHybridFramePtr& frame, const std::string& camera);
    void bindFrames(const CRvDevicePtr& device);
    void unbindFrames();

    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* frame_Video = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;

    CVideoTitleForm* m_title = nullptr;
    CVideoDisplayForm* m_display = nullptr;
    CVideoStatusForm* m_status = nullptr;
    mutable QMutex m_deviceLock;  // the device as the notifying thread reads it
    CRvDevicePtr m_device;
    int m_formId = -1;
    bool m_free = true;
    int m_paneCount = 0;
    bool m_maximized = false;
    SDispStatusInfoEx m_lastReadout;
    QTimer m_titleTimer;
    int m_titleInterval = 250;
    // Title updates still owed to the first frames of a stream: the title shows their figures
    // at once instead of the previous stream's (or none) until the timer's first tick.
    int m_titlePrompt = 0;
    // The figures the title shows, kept to say them again in another language at once.
    struct STitleFigures {
        bool known = false;
        bool grabbing = false;
        int64_t count = 0;
        QString acquisition, display, bandwidth;
        double incompletePerSecond = 0, lostPerSecond = 0;
        bool silent = false;
    };
    STitleFigures m_titleFigures;
    QTimer m_snapTimer;
    bool m_streaming = false;
    // Read by the frame thread: any frame then wakes the GUI to drop the background.
    std::atomic<bool> m_clearBackground{true};
    // Status (isHybridFrameValid) of the device's latest frame.
    std::atomic<int> m_frameStatus{0};
    std::shared_ptr<tavrin::FaultLog> m_frameFaults; // replaced on the GUI thread between bindings only
    std::shared_ptr<CFrameHandoff> m_handoff = std::make_shared<CFrameHandoff>();
    QMetaObject::Connection m_frameConnection;
    bool m_frameShown = false;
    CImageSave m_imageSave;
    CWaitGifForm* m_wait = nullptr;
    bool m_highlighted = false;
    std::atomic<bool> m_oneShotPending{false};
    std::array<CVideoRect*, 5> m_rects{};
    CDisplayLayerAdapter m_adapter;
    DisplayChunkDataDig* m_chunkView = nullptr;
    bool m_holdBars = false;  // bars made while the reader opens, shown when its wait ends
};
