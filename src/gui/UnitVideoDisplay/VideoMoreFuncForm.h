// Panel of the control bar's more-functions menu: the bar's buttons once more.
#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QToolButton;

class CVideoMoreFuncForm : public QWidget {
    Q_OBJECT
public:
    explicit CVideoMoreFuncForm(QWidget* parent = nullptr);

    // Takes the highlight off, and does nothing if there is none. Only mouse moves update the
    // highlight here, so a caller uses this when the pointer has left.
    void clearHover();
    void retranslateUi();

    // The constructor creates these children hidden; callers show the ones they want.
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

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QFrame* frame_VideoMoreFunc = nullptr;
    // Becomes null if the widget is destroyed, so clearHover() cannot touch a dangling pointer.
    QPointer<QWidget> m_hovered;
};
