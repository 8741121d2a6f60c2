/*
 * Builds the middle of a video pane, where a display window and a background panel share one frame
 * and showBackground picks which is seen. The control bar's signals arrive here: view commands act
 * on the display window at once, while start, stop, snapshot, recording and mode changes are
 * emitted again for the pane. A state machine with a sunk and a floating state is driven by
 * barSink and barFloat, which come from pointer movement, the bar, the status bar and a two-second
 * timer. Entering the floating state arms that timer unless the pointer is over the bar.
 */
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoHintForms.h"

#include "QtDisplayWndEx.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QVBoxLayout>

CVideoDisplayForm::CVideoDisplayForm(QWidget* parent) : QWidget(parent)
{
    // 1. The form.
    setObjectName(QStringLiteral("CVideoDisplayForm"));
    // Qt holds back the resize event of a widget that is not shown yet, so this does not run
    // resizeEvent while m_controlBar is still null.
    resize(400, 394);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(false);
    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    frame_videoBak = new QFrame(this);
    frame_videoBak->setObjectName(QStringLiteral("frame_videoBak"));
    frame_videoBak->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    frame_videoBak->setFrameShape(QFrame::StyledPanel);
    frame_videoBak->setFrameShadow(QFrame::Raised);
    verticalLayout_2->addWidget(frame_videoBak);
    verticalLayout = new QVBoxLayout(frame_videoBak);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget_Display = new CQtDisplayWndEx(frame_videoBak);
    widget_Display->setObjectName(QStringLiteral("widget_Display"));
    widget_Display->setMouseTracking(false);
    verticalLayout->addWidget(widget_Display);
    labelLogo = new CVideoBackgroundForm(frame_videoBak);
    labelLogo->setObjectName(QStringLiteral("labelLogo"));
    verticalLayout->addWidget(labelLogo);
    retranslateUi();

    // 2. The display window's own menu off; its leave events come here first.
    widget_Display->setRightMouseMenu(false);
    // Lets eventFilter see the display window's Leave event before the window does.
    widget_Display->installEventFilter(this);
    // No menu until setContextMenuEnabled(true), which the pane calls once a device is bound.
    setContextMenuPolicy(Qt::NoContextMenu);

    // 3.
    m_menu = new QMenu(this);
    m_controlBar = new CVideoControlForm(this);
    m_controlBar->fillContextMenu(m_menu);

    // 4.
    m_sinkTimer.setInterval(2000);
    m_sinkTimer.setSingleShot(true);
    connect(&m_sinkTimer, &QTimer::timeout, this, &CVideoDisplayForm::onTimerHideControlBar);

    // 5. Float and sink.
    m_machine = new QStateMachine(this);
    // The states are children of the machine, so deleting the machine deletes them too.
    m_sinkState = new QState(m_machine);
    m_floatState = new QState(m_machine);
    m_machine->setInitialState(m_sinkState);
    // Each state has a single way out. barFloat while floating, or barSink while sunk, matches no
    // transition and does not enter the state again.
    m_floatState->addTransition(this, &CVideoDisplayForm::barSink, m_sinkState);
    m_sinkState->addTransition(this, &CVideoDisplayForm::barFloat, m_floatState);
    m_floatState->assignProperty(this, "pos", 0);
    m_sinkState->assignProperty(this, "pos", -44);
    connect(m_floatState, &QState::entered, this, &CVideoDisplayForm::onBarFloatEntered);
    // The machine needs the event loop: it enters m_sinkState once the loop runs, not within this
    // call.
    m_machine->start();

    // 6.
    connect(widget_Display, &CQtDisplayWndEx::signalDispStatusChanged, this,
            &CVideoDisplayForm::signalDispStatusChanged);
    connect(m_controlBar, &CVideoControlForm::showControlBar, this, &CVideoDisplayForm::onShowControlBar);
    connect(m_controlBar, &CVideoControlForm::sinkControlBar, this, &CVideoDisplayForm::onSinkControlBar);
    connect(m_controlBar, &CVideoControlForm::signalGotoCenterClicked, this, &CVideoDisplayForm::onGotoCenterClicked);
    connect(m_controlBar, &CVideoControlForm::signalZoom100Clicked, this, &CVideoDisplayForm::onZoom100Clicked);
    connect(m_controlBar, &CVideoControlForm::signalZoomFitClicked, this, &CVideoDisplayForm::onZoomFitClicked);
    connect(m_controlBar, &CVideoControlForm::signalZoomOutClicked, this, &CVideoDisplayForm::onZoomOutClicked);
    connect(m_controlBar, &CVideoControlForm::signalZoomInClicked, this, &CVideoDisplayForm::onZoomInClicked);
    // From here on signals are tied to signals, so the pane can listen to this form without
    // knowing the bar.
    connect(m_controlBar, &CVideoControlForm::signalClickStartPlay, this, &CVideoDisplayForm::signalClickStartPlay);
    connect(m_controlBar, &CVideoControlForm::singalClickStopPlay, this, &CVideoDisplayForm::singalClickStopPlay);
    connect(m_controlBar, &CVideoControlForm::signalSnapShotClicked, this, &CVideoDisplayForm::signalSnapShotClicked);
    connect(m_controlBar, &CVideoControlForm::signalSaveImagesClicked, this,
            &CVideoDisplayForm::signalSaveImagesClicked);
    connect(m_controlBar, &CVideoControlForm::signalAcquisitionModeChanged, this,
            &CVideoDisplayForm::signalAcquisitionModeChanged);

    // 7.
    m_controlBar->hide();
}

// The menu, the bar and the machine go here rather than with QWidget's other children, while this
// object is still a CVideoDisplayForm. The bar is disconnected first, so nothing it emits while
// dying reaches the form's slots.
CVideoDisplayForm::~CVideoDisplayForm()
{
    delete m_menu;
    m_menu = nullptr;
    disconnect(m_controlBar, nullptr, this, nullptr);
    delete m_controlBar;
    m_controlBar = nullptr;
    m_machine->stop();
    delete m_machine;  // with its two states
    m_machine = nullptr;
}

// Gives a full two seconds from now, however much of an earlier wait was left.
void CVideoDisplayForm::restartSinkTimer()
{
    if (m_sinkTimer.isActive())
        m_sinkTimer.stop();
    m_sinkTimer.start();
}

void CVideoDisplayForm::onTimerHideControlBar() { emit barSink(); }

// The bar is a child of this form, so its geometry and the mapped pointer position are in the same
// coordinates. With the pointer over the bar no timer starts, and the bar floats until another
// event sinks it.
void CVideoDisplayForm::onBarFloatEntered()
{
    if (m_controlBar->geometry().contains(mapFromGlobal(QCursor::pos())))
        return;
    restartSinkTimer();
}

// Coming from the sunk state, the entry to the float state may start the timer again. When the bar
// floats already there is no new entry, so the timer stays stopped.
void CVideoDisplayForm::onShowControlBar()
{
    m_sinkTimer.stop();
    emit barFloat();
}

void CVideoDisplayForm::onSinkControlBar()
{
    if (!geometry().contains(mapFromGlobal(QCursor::pos())))
        emit barSink();
    else
        restartSinkTimer();
}

void CVideoDisplayForm::onGotoCenterClicked() { widget_Display->center(); }
void CVideoDisplayForm::onZoom100Clicked() { widget_Display->zoom100(); }
void CVideoDisplayForm::onZoomFitClicked() { widget_Display->zoomFit(); }
void CVideoDisplayForm::onZoomOutClicked() { widget_Display->zoomOut(); }
void CVideoDisplayForm::onZoomInClicked() { widget_Display->zoomIn(); }

// The two widgets share a layout, so the one that is shown takes the space of the hidden one.
void CVideoDisplayForm::showBackground(bool on)
{
    widget_Display->setVisible(!on);
    labelLogo->setVisible(on);
}

// Kind 0 clears the error and a positive kind sets it: after setErrorType(2) hasError gives true,
// after setErrorType(0) false.
void CVideoDisplayForm::setErrorType(int kind, const QString& reason)
{
    labelLogo->setErrorType(kind, reason);
    QMutexLocker lock(&m_errorLock);
    m_error = kind > 0;
}

void CVideoDisplayForm::setContextMenuEnabled(bool on)
{
    setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void CVideoDisplayForm::retranslateUi()
{
    setWindowTitle(tr("CVideoDisplayForm"));
    labelLogo->setProperty("text", QString());
    // The constructor calls this before the bar is made, hence the check.
    if (m_controlBar)
        m_controlBar->retranslateUi();
    labelLogo->retranslateUi();
}

// Returning true keeps the Leave event from the display window, so the window's own handling of it
// does not run. The form's own leaveEvent is a separate event and still arrives.
bool CVideoDisplayForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_Display && event->type() == QEvent::Leave) {
        setCursor(Qt::ArrowCursor);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CVideoDisplayForm::enterEvent(QEvent* event)
{
    emit barFloat();
    emit signalEnterDisplayForm();
    QWidget::enterEvent(event);
}

// An open combo list or more-functions menu keeps the bar afloat, but the leave signal goes out
// regardless.
void CVideoDisplayForm::leaveEvent(QEvent* event)
{
    if (!m_controlBar->isComboPopupOpen() && !m_controlBar->isMoreMenuVisible())
        emit barSink();
    emit signalLeaveDispalyForm();
    QWidget::leaveEvent(event);
}

void CVideoDisplayForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = m_controlBar->height();
    // The offset is subtracted, so -44 moves the bar down: in a form 394 high, a bar 44 high gets
    // y = 394 - 44 + 44 = 394, just below the visible area.
    m_controlBar->setGeometry(0, height() - h - m_barOffset, width(), h);
}

void CVideoDisplayForm::contextMenuEvent(QContextMenuEvent* event)
{
    if (contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    // Filled first and translated second, so that entries added now get their texts before the
    // menu opens.
    m_controlBar->fillContextMenu(m_menu);
    m_controlBar->retranslateMenu();
    execContextMenu(m_menu, event->globalPos());
}

// popup returns at once, unlike exec, so the caller does not wait for the menu to close.
void CVideoDisplayForm::execContextMenu(QMenu* menu, const QPoint& globalPos) { menu->popup(globalPos); }
