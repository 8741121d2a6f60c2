// Implementation of the display window: wiring of the display thread and the
// view, the last displayed frame and the mouse read-out.
#pragma once

#include "DispStatusInfo.h"
#include "DisplayThread.h"
#include "QtDisplayWndEx.h"
#include "VistrelExport.h"

#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QSize>

// Events about frames, mouse, zoom and clearing come in through the slots, while status changes
// and clearing go out through the two signals. As a QObject it cannot be copied.
class VISTREL_API CQtDisplayWndImplEx : public QObject {
    Q_OBJECT
public:
    CQtDisplayWndImplEx(CQtDisplayWndEx* owner, CWidgetDisplayWndCtrl* ui);
    ~CQtDisplayWndImplEx() override;

    // The thread is a plain member, so the reference is valid only as long as this object lives.
    DisplayThread& displayThread() { return m_thread; }
    // Follows m_pUi without a test, so that pointer must be set and still alive at the time of the
    // call.
    BigVideoWidget* bigVideo() const { return m_pUi->m_pBigVideo; }
    // Hands out a copy, so a change made by the caller does not reach m_record.
    SDispStatusInfoEx record() const { return m_record; }
    CQtHybridFramePtr lastFrame();

signals:
    void signalDispStatusChanged(SDispStatusInfoEx sDispStatusInfo);
    void signalClearDispWnd();

public slots:
    void onNewFrameDisplayed();
    void onDispWndEmpty(bool bFlag);
    void onUpdateSize(quint32 width, quint32 height);
    void onDisplayRectChanged(QRect rect);
    void onRepaintDisplayWidget();
    void onMouseMovePoint(const QPoint& screen, const QPoint& pos, const QSize& size);
    void onMouseOutOfImage(const QPoint& screen, const QPoint& pos, const QSize& size, bool outside);
    void onMousePressedPoint(const QPoint& screen, const QPoint& pos, const QSize& size,
                             const Qt::MouseButton& button);
    void onMouseReleasedPoint(const QPoint& screen, const QPoint& pos, const QSize& size,
                              const Qt::MouseButton& button);
    void onZoomPercentChanged(float zoomPercent);
    void onZoomedIn(bool zoomedIn);
    void onClearDispWnd();

private:
    void readOut(const QPoint& screen, const QPoint& pos, const QSize& size);

    CQtDisplayWndEx* m_owner;
    CWidgetDisplayWndCtrl* m_pUi;
    DisplayThread m_thread;
    QPoint m_lastScreen;
    QPoint m_lastPos;
    // A QSize of (-1, -1) is invalid, so the start value cannot be mistaken for a real widget
    // size.
    QSize m_lastSize{-1, -1};
    // Not mutable, so a const method cannot lock it.
    QMutex m_frameMutex;
    CQtHybridFramePtr m_lastFrame;
    SDispStatusInfoEx m_record;
    bool m_outside = true;
};
