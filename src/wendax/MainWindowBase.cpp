/*
 * Lets the user resize a frameless window by dragging its edges or corners, and shows the matching
 * cursor. hitTest turns a global pointer position into a region and keeps it in m_region. While
 * the left button alone is down, mouse moves no longer look for a region but apply the stored one
 * to the geometry. Releasing the button clears it again.
 */
#include "MainWindowBase.h"

#include <QMouseEvent>

MainWindowBase::MainWindowBase(QWidget* parent) : QMainWindow(parent)
{
    setAutoFillBackground(true);
    // Without tracking, move events come only while a button is held, so the cursor would not
    // change on plain hovering.
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint);
}

MainWindowBase::Region MainWindowBase::hitTest(const QPoint& g)
{
    const QRect r = rect();
    const QPoint tl = mapToGlobal(r.topLeft());
    const QPoint br = mapToGlobal(r.bottomRight());
    // With a band of 2 and a window covering x = 10 to 109, left matches 10 to 12 and right
    // matches 107 to 109.
    const int b = BorderBand;
    const bool left = g.x() >= tl.x() && g.x() <= tl.x() + b;
    const bool right = g.x() >= br.x() - b && g.x() <= br.x();
    const bool top = g.y() >= tl.y() && g.y() <= tl.y() + b;
    const bool bottom = g.y() >= br.y() - b && g.y() <= br.y();

    // Corners go before sides, because a point in a corner also satisfies both of its side tests.
    if (left && top)
        m_region = TopLeft;
    else if (right && bottom)
        m_region = BottomRight;
    else if (left && bottom)
        m_region = BottomLeft;
    else if (right && top)
        m_region = TopRight;
    else if (left)
        m_region = Left;
    else if (right)
        m_region = Right;
    else if (top)
        m_region = Top;
    else if (bottom)
        m_region = Bottom;
    else
        m_region = None;

    switch (m_region) {
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case BottomLeft:
    case TopRight:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case None:
        setCursor(Qt::ArrowCursor);
        break;
    }
    return m_region;
}

void MainWindowBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        hitTest(event->globalPos());
    QMainWindow::mousePressEvent(event);
}

void MainWindowBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_region != None) {
        releaseMouse();
        setCursor(Qt::ArrowCursor);
        m_region = None;
    }
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindowBase::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint g = event->globalPos();
    // The comparison is exact: a second button held together with the left one ends the resizing
    // and goes back to hit testing.
    if (event->buttons() != Qt::LeftButton) {
        hitTest(g);
    } else if (m_region != None) {
        const QPoint tl = mapToGlobal(rect().topLeft());
        const QPoint br = mapToGlobal(rect().bottomRight());
        QRect r(tl, br);
        // The bottom edge must stay put, so a move that would reach the minimum height is ignored.
        // With br.y = 500 and a minimum of 200, a pointer at 299 moves the top edge, while 300
        // leaves it alone.
        auto topRule = [&] {
            if (br.y() - g.y() > minimumHeight())
                r.setY(g.y());
        };
        auto leftRule = [&] {
            if (br.x() - g.x() > minimumWidth())
                r.setX(g.x());
        };
        switch (m_region) {
        case Top:
            topRule();
            break;
        case Bottom:
            // No minimum check is needed here: setGeometry enforces the minimum size, and the
            // fixed top left corner keeps the window from shifting.
            r.setHeight(g.y() - tl.y());
            break;
        case Left:
            leftRule();
            break;
        case Right:
            r.setWidth(g.x() - tl.x());
            break;
        case TopLeft:
            leftRule();
            topRule();
            break;
        case BottomLeft:
            leftRule();
            r.setHeight(g.y() - tl.y());
            break;
        case BottomRight:
            r.setWidth(g.x() - tl.x());
            r.setHeight(g.y() - tl.y());
            break;
        case TopRight:
            r.setWidth(g.x() - tl.x());
            topRule();
            break;
        case None:
            break;
        }
        setGeometry(r);
        if (parentWidget())
            parentWidget()->update();
    }
    QMainWindow::mouseMoveEvent(event);
}
