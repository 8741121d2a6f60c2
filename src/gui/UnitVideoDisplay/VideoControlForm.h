// Control bar of a video pane: view commands, the camera's image flips, the ROI
// lock, the right-mouse menu entries and the stream and acquisition-mode states
// of the pane's camera. Kept hidden by its display surface; reached through the
// menu and the video area's tools.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QStringList>

#include <functional>
#include <QWidget>

class CComboBoxEx;
class CMenuEx;
class CVideoMoreFuncForm;
class QAbstractButton;
class QAction;
class QActionGroup;
class QFrame;
class QMenu;
class QToolButton;
class QWidgetAction;

// The bar holds no pointer to the display window. View commands and stream requests leave it as
// signals, which CVideoDisplayForm either carries out on its window or passes on to the pane.
class CVideoControlForm : public QWidget {
    Q_OBJECT
public:
    explicit CVideoControlForm(QWidget* parent = nullptr);
    ~CVideoControlForm() override;

    // CVideoForm::bindDevice can call this twice in one binding, once for a display that already
    // exists and again after a new one may have been built. It passes a null pointer when the pane
    // is emptied, so repeated and null devices must both be accepted.
    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    // CVideoForm calls this from its queued handler, after dropping messages of a device it no
    // longer shows. What comes from there is the connection, the stream's start and stop, and the
    // parameter updates that passed careParamEvent.
    void OnUpdateReceive(const CRvMessagePtr& message);

    void setDisconnectedState();
    void setConnectedState();
    void setStreamStartedState();
    void setStreamStoppedState();
    // A stop runs on its worker: neither start nor stop until it ends.
    void setStreamStoppingState();
    void setRecordChecked(bool on);
    void setRecordEnabled(bool on);
    void setReverseEnabled(bool on);

    // CVideoForm has click calls of the same names that end here, after its check that a display
    // form, and with it this bar, exists.
    void clickZoomIn();
    void clickZoomOut();
    void clickZoom100();
    void clickZoomFit();
    void clickGotoCenter();
    void clickReverseX();
    void clickReverseY();
    void clickLockMove();

    // The display form calls this on the same menu in its constructor and again before each
    // opening, so it has to cope with a menu that was filled before. On opening, retranslateMenu
    // follows it.
    void fillContextMenu(QMenu* menu);
    void retranslateMenu();
    void retranslateUi();
    // Read with isComboPopupOpen when the pointer leaves the display form. While either is true
    // the form does not ask the bar to sink, because opening a pop-up can itself take the pointer
    // off the form.
    bool isMoreMenuVisible() const;
    bool isComboPopupOpen() const;

    // Looking inside (tests and the pane).
    QToolButton* button(const char* objectName) const;
    // The more-functions panel, made on first use.
    CVideoMoreFuncForm* morePanel();
    // The pointers handed out from here on lead to objects the bar goes on using, so callers may
    // look at them and trigger them but must not delete them.
    CComboBoxEx* modeCombo() const { return comboBox_AcqMode; }
    QMenu* acquisitionModeMenu() const { return m_menuAcqMode; }
    QMenu* zoomMenu() const { return m_menuZoom; }
    QActionGroup* modeGroup() const { return m_modeGroup; }
    QAction* startAction() const { return m_actStart; }
    QAction* stopAction() const { return m_actStop; }
    QAction* snapshotAction() const { return m_actSnapshot; }
    QAction* recordAction() const { return m_actRecord; }
    QAction* reverseXAction() const { return m_actReverseX; }
    QAction* reverseYAction() const { return m_actReverseY; }
    QAction* lockAction() const { return m_actLock; }
    // The lists are returned by value, so a caller's copy does not change when the bar rebuilds
    // its modes later.
    QStringList modeValues() const { return m_modeValues; }
    QStringList modeTexts() const { return m_modeTexts; }
    QString modeFeature() const { return m_modeFeature; }

signals:
    // Stops the display form's sink timer and asks for the float state; sinkControlBar asks for
    // the opposite. The status bar has the same pair of signals, wired to the same slots.
    void showControlBar();
    void sinkControlBar();
    void signalClickStartPlay();
    // The spelling is part of the name used in the connects of the display form and the pane, so a
    // rename has to reach them together.
    void singalClickStopPlay();
    // Relayed by the display form to CVideoForm::setTriggerType.
    void signalAcquisitionModeChanged(QString mode);
    void signalGotoCenterClicked();
    void signalZoom100Clicked();
    void signalZoomFitClicked();
    void signalZoomOutClicked();
    void signalZoomInClicked();
    void signalSnapShotClicked();
    // Not relayed by the display form: the pane connects to the bar itself, through a queued
    // connection, and passes the state to its five regions.
    void signalLockMoveClicked(bool locked);
    // The display form relays this under the same name, and it ends in the pane's onRecordClicked.
    void signalSaveImagesClicked(bool on);
    void signalUpdateModeTranslate(QString feature);

public slots:
    void retranslateMode(QString feature);
    void onBtnPlayClicked(bool on);
    void onBtnLockRectClicked(bool on);
    void onAcquisitionModeTriggered(QAction* action);
    void onComboExFocusOut();
    void onMenuMoreFuncHide();
    void onReverseXClicked(bool on);
    void onReverseYClicked(bool on);
    void onAcqModeComBoxChanged(int index);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Tool tips of the bar's buttons and their panel twins, in one order.
    QStringList toolTipTexts() const;
    void retranslatePanel();
    // Bar button, action and panel button of one control (any may be null).
    struct Twin {
        QAbstractButton* bar;
        QAction* action;
        QAbstractButton* panel;
        // Const because it changes the widgets pointed to, not the pointers.
        void setEnabled(bool on) const;
        void setChecked(bool on) const;
    };
    Twin snapshotTwin() const;
    Twin recordTwin() const;
    Twin reverseTwin(bool horizontal) const;
    Twin lockTwin() const;
    void setViewControlsEnabled(bool on);
    void setLockOff(bool enabled);
    void connectModeTranslate();

    void onReverseClicked(bool on, bool horizontal);
    void ensureInputProcEnabled();
    void syncReverseState();
    void loadAcquisitionModes();
    void rebuildModeTexts();
    QStringList shownModes() const;
    QString shownEntry(const QString& symbol, int index) const;
    void rebuildAcquisitionModeList(const QStringList& list, const QString& symbol, int index);
    void rebuildModeActions(const QString& checkedText);
    void applyAcquisitionMode(const QString& symbol, int index);
    void setComboSilently(const std::function<void()>& change);
    bool deviceConnected() const;

    QFrame* frame_VideoControl = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnStop = nullptr;
    CComboBoxEx* comboBox_AcqMode = nullptr;
    QFrame* line_2 = nullptr;
    QToolButton* btnSnapShot = nullptr;
    QToolButton* btnSaveImages = nullptr;
    QFrame* line_3 = nullptr;
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnZoom100 = nullptr;
    QToolButton* btnZoomFit = nullptr;
    QToolButton* btnGotoCenter = nullptr;
    QFrame* line = nullptr;
    QToolButton* btnReverseX = nullptr;
    QToolButton* btnReverseY = nullptr;
    QToolButton* btnLockRectMove = nullptr;
    QToolButton* btnRotateL90 = nullptr;
    QToolButton* btnRotateR90 = nullptr;
    QToolButton* btnMoreFunc = nullptr;

    // Separate from the pane's own device pointer, which has its own lock. Binding has to update
    // both.
    CRvDevicePtr m_device;
    QString m_modeFeature;
    QMenu* m_menuAcqMode = nullptr;
    QMenu* m_menuZoom = nullptr;
    QAction* m_actStart = nullptr;
    QAction* m_actStop = nullptr;
    bool m_stopping = false;
    void setStopping(bool on);
    QActionGroup* m_modeGroup = nullptr;
    QAction* m_actSnapshot = nullptr;
    QAction* m_actRecord = nullptr;
    QAction* m_actZoomIn = nullptr;
    QAction* m_actZoomOut = nullptr;
    QAction* m_actCenter = nullptr;
    QAction* m_actFit = nullptr;
    QAction* m_actOriginal = nullptr;
    QAction* m_actReverseX = nullptr;
    QAction* m_actReverseY = nullptr;
    QAction* m_actLock = nullptr;
    QStringList m_modeValues;
    QStringList m_modeTexts;
    CMenuEx* m_moreMenu = nullptr;
    CVideoMoreFuncForm* m_panel = nullptr;
    QWidgetAction* m_moreAction = nullptr;
};
