// The video area of the main window: the pane grid with its acquisition tool bar
// and top bar, and the read-result history below. Turns device messages into
// actions on panes and history, and owns the live-video display options.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/Results/AlgorithmResult.h"
#include "Utils/Constants.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QQueue>
#include <QTimer>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QWidget>

class CHistoryWidget;
class CMultiVideoForm;
class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

class CVideoManagerForm : public QWidget, public CObserver {
    Q_OBJECT
public:
    struct Form {
        QGridLayout* gridLayout = nullptr;
        QSplitter* splitter = nullptr;
        QWidget* multiVideoWidget = nullptr;
        QGridLayout* gridLayout_2 = nullptr;
        QWidget* widget = nullptr;
        QHBoxLayout* horizontalLayout_4 = nullptr;
        QPushButton* btnSingleDevice = nullptr;
        QPushButton* btnMultiDevice = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        CMultiVideoForm* videoGridForm = nullptr;
        QWidget* videoControlForm = nullptr;
        QHBoxLayout* horizontalLayout_3 = nullptr;
        QToolButton* btnStartPlay = nullptr;
        QToolButton* btnStopPlay = nullptr;
        QToolButton* btnRealStream = nullptr;
        QToolButton* btnTriggerOnce = nullptr;
        QFrame* line_3 = nullptr;
        QToolButton* btnSnap = nullptr;
        QToolButton* btnImageSave = nullptr;
        QFrame* line_4 = nullptr;
        QToolButton* btn_One = nullptr;
        QWidget* wg_VideoControl = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QToolButton* btnZoomIn = nullptr;
        QToolButton* btnZoomOut = nullptr;
        QToolButton* btnZoom100 = nullptr;
        QToolButton* btnZoomFit = nullptr;
        QToolButton* btnGotoCenter = nullptr;
        QToolButton* btnReverseX = nullptr;
        QToolButton* btnReverseY = nullptr;
        QToolButton* btnLockRectMove = nullptr;
        QToolButton* btnAnalogTrigger = nullptr;
        QCheckBox* btnVideoControl = nullptr;
        QToolButton* btnShowMenu = nullptr;
        QPushButton* btnFullScreen = nullptr;
        CHistoryWidget* historyWidget = nullptr;
    };

    explicit CVideoManagerForm(QWidget* parent = nullptr);
    ~CVideoManagerForm() override;

    void update(CRvMessagePtr message) override;

    void changeModel(EN_WORK_MODEL mode);
    void onPageButtonClicked(EN_BUTTON_TYPE type);
    void setCurrentDevice(const CRvDevicePtr& device);
    void retranslateUi();
    void maximizeSelectedPane();
    void clearTuneList();

    // Looking inside (the main window's tests and this area's own).
    const Form* ui() const { return m_ui; }
    // Messages waiting for the next turn of the event loop.
    int pendingMessages() const { return m_backlog.size(); }
    CRvDevicePtr currentDevice() const;
    bool isFullScreen() const { return m_fullScreen; }
    QMenu* displayMenu() const { return m_displayMenu; }
    QMenu* layoutMenu() const { return m_layoutMenu; }
    QList<QAction*> rateActions() const;
    QList<QAction*> bayerActions() const;
    QAction* chunkDataAction() const { return m_chunkDataAction; }
    QAction* textAction() const { return m_textAction; }
    QAction* crosshairAction() const { return m_crosshairAction; }
    QAction* crosshairColorAction() const { return m_crosshairColorAction; }
    bool recordState(const CRvDevicePtr& device) const { return m_recordStates.value(device, false); }
    bool hasRecordState(const CRvDevicePtr& device) const { return m_recordStates.contains(device); }
    // Whether the device filter passes the message on (the observer's decision).
    bool passesFilter(const CRvMessagePtr& message) const;

signals:
    void select_device(CRvDevicePtr device);
    void update_receive(CRvMessagePtr message);
    void singalDeviceConnect(CRvDevicePtr device);
    void sigChangeModel(EN_WORK_MODEL mode);
    void full_screen(bool on);

public slots:
    void OnUpdateReceive(CRvMessagePtr message);
    void OnLayoutChanged();
    void onCompleteTraining(QString command);
    void onConfigLockStatusChanged(bool locked);
    void onLayoutBtnClicked(QAction* action);
    void on_btnFullScreen_clicked();
    void onActionDisplayChunkData();
    void onActionDisplayTxt();
    void onActionDisplayCrosshair();
    void onActionCrosshairColorConfig();
    void onActionDisplay(QAction* action);
    void onActionBayerDemosaicing(QAction* action);
    void on_btnChooseDeviceConfigClicked();
    void on_btnChooseModeConfigClicked();
    void on_btnStartPlay_clicked();
    void on_btnStopPlay_clicked();
    void on_btnSnap_clicked();
    void on_btnImageSave_clicked(bool on);
    void on_btnVideoControl_stateChanged(int state);
    void on_btnAnalogTrigger_clicked();
    void on_btnZoomIn_clicked();
    void on_btnZoomOut_clicked();
    void on_btnZoom100_clicked();
    void on_btnZoomFit_clicked();
    void on_btnGotoCenter_clicked();
    void on_btnReverseX_clicked();
    void on_btnReverseY_clicked();
    void on_btnLockRectMove_clicked();
    void on_btnRealStream_toggled(bool on);

protected:
    void enterEvent(QEvent* event) override;

private:
    // The messages' work, in the order they came. Messages that come while the GUI
    // thread has spent a slice on earlier ones this turn wait for the next turn of
    // the event loop ("Connect all" builds and starts many panes at once).
    void handleMessage(const CRvMessagePtr& message);
    // A reader's pane says "Disconnecting" no longer than the quit would wait for the close;
    // a reader still closing then is named and ends in the background.
    void boundCloseWait(const CRvDevicePtr& device);
    void drainMessages();
    static constexpr int kMessageSliceMs = 12;
    static bool buildsPane(const CRvMessagePtr& message);
    QQueue<CRvMessagePtr> m_backlog;
    QElapsedTimer m_slice;  // valid while a slice runs
    bool m_sliceSpent = false;  // the slice built a pane: the rest waits for the next turn
    QTimer m_drainTimer;

    void buildForm();
    void buildMenus();
    bool isWatchedParam(const CRvMessagePtr& message) const;
    void onDeviceConnected(const CRvDevicePtr& device);
    void onAlgorithmResult(const CRvDevicePtr& device, const AlgResultSptr& result);
    void onCurrentParamUpdate(const CRvMessagePtr& message);
    void updatePlayButtons(int type);
    void updateAcquisitionButtons();
    // The stop button while the current reader's stream stops on its worker.
    void showStopping(bool stopping);
    void updateTriggerOnceButton();
    void updateFlipButtons();
    void updateOKGrade(const CRvDevicePtr& device);
    void setImageToolsEnabled(bool on);
    void setImageToolsVisible(bool on);
    void saveOptions();
    // A display switch: the option takes the action's state, the grid applies it, saved.
    void storeSwitch(QAction* action, bool& option, void (CMultiVideoForm::*apply)(bool));
    bool isCurrentConnected() const;
    QString layoutIcon(int count) const;
    QIcon barLayoutIcon(int count) const;
    void updateLockRectTip();

    Form* m_ui = nullptr;
    QMenu* m_displayMenu = nullptr;
    QMenu* m_layoutMenu = nullptr;
    QMenu* m_rateMenu = nullptr;
    QAction* m_rateDisabled = nullptr;
    QAction* m_rate30 = nullptr;
    QAction* m_rate60 = nullptr;
    QMenu* m_bayerMenu = nullptr;
    QAction* m_bayerNearest = nullptr;
    QAction* m_bayerBilinear = nullptr;
    QAction* m_bayerEdge = nullptr;
    QAction* m_chunkDataAction = nullptr;
    QAction* m_textAction = nullptr;
    QAction* m_crosshairAction = nullptr;
    QAction* m_crosshairColorAction = nullptr;
    CRvDevicePtr m_currentDevice;
    // The copy the observer reads on the notifying thread.
    mutable QMutex m_filterMutex;
    CRvDevicePtr m_filterDevice;
    bool m_fullScreen = false;
    QStringList m_gradeParamNames;
    QMap<CRvDevicePtr, bool> m_recordStates;
};
