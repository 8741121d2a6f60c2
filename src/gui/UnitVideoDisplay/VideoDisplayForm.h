// Middle part of a video pane: the display window, the background panel shown
// in its place, the hidden control bar whose commands it relays, and the pane's
// right-mouse menu.
#pragma once

#include "DispStatusInfo.h"

#include <QMutex>
#include <QTimer>
#include <QWidget>

class CQtDisplayWndEx;
class CVideoBackgroundForm;
class CVideoControlForm;
class QFrame;
class QMenu;
class QState;
class QStateMachine;
class QVBoxLayout;

// The int property pos hides QWidget's own property of that name. The state machine's
// assignProperty calls therefore end in setBarOffset and do not move the form.
class CVideoDisplayForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int pos READ barOffset WRITE setBarOffset)
public:
    explicit CVideoDisplayForm(QWidget* parent = nullptr);
    ~CVideoDisplayForm() override;

    CQtDisplayWndEx* displayWindow() const { return widget_Display; }
    CVideoControlForm* controlBar() const { return m_controlBar; }
    CVideoBackgroundForm* backgroundPanel() const { return labelLogo; }
    QMenu* contextMenu() const { return m_menu; }
    // A reference to the member itself: a caller that changes the interval changes how long the
    // bar floats.
    QTimer& sinkTimer() { return m_sinkTimer; }

    void showBackground(bool on);
    // Greater than 0 means an error and makes hasError true; 0 takes it back.
    void setErrorType(int kind, const QString& reason = QString());
    bool hasError() const { return m_error; }
    void setContextMenuEnabled(bool on);
    void retranslateUi();

    int barOffset() const { return m_barOffset; }
    // The offset is fixed; writes are accepted and change nothing.
    void setBarOffset(int) {}

signals:
    // Besides telling listeners, barFloat and barSink are the triggers of the state machine's
    // transitions. Emitting them is how this class changes state.
    void barFloat();
    void barSink();
    void signalDispStatusChanged(SDispStatusInfoEx info);
    void signalLeaveDispalyForm();
    void signalEnterDisplayForm();
    void signalClickStartPlay();
    void singalClickStopPlay();
    void signalSnapShotClicked();
    void signalSaveImagesClicked(bool on);
    void signalAcquisitionModeChanged(QString mode);

public slots:
    void onTimerHideControlBar();
    // Runs on entry to the float state, not on each barFloat.
    void onBarFloatEntered();
    void onShowControlBar();
    void onSinkControlBar();
    void onGotoCenterClicked();
    void onZoom100Clicked();
    void onZoomFitClicked();
    void onZoomOutClicked();
    void onZoomInClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Opens the right-mouse menu at the pointer.
    virtual void execContextMenu(QMenu* menu, const QPoint& globalPos);

private:
    void restartSinkTimer();

    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* frame_videoBak = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    CQtDisplayWndEx* widget_Display = nullptr;
    CVideoBackgroundForm* labelLogo = nullptr;

    // Null until late in the constructor, which is why retranslateUi checks it.
    CVideoControlForm* m_controlBar = nullptr;
    // Subtracted in resizeEvent, so a negative value places the bar lower than flush with the
    // bottom edge.
    int m_barOffset = -44;
    QTimer m_sinkTimer;
    // Owns the two states below.
    QStateMachine* m_machine = nullptr;
    QState* m_floatState = nullptr;
    QState* m_sinkState = nullptr;
    // One menu serves the form's whole life; it is refilled before each opening.
    QMenu* m_menu = nullptr;
    bool m_error = false;
    QMutex m_errorLock;
};
