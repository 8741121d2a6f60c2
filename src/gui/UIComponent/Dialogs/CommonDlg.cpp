/*
 * Lets the user resize a frameless dialog by its border using plain mouse events. Moves without a
 * button held pick the border region and its cursor, a left press freezes that region, further
 * moves turn it into a new geometry, and the release clears it. m_region and m_pressed carry this
 * state from one handler to the next.
 */
#include "UIComponent/Dialogs/CommonDlg.h"

#include <QMouseEvent>

CCommonDlg::CCommonDlg(QWidget* parent, bool resizable, bool windowModal)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_resizable(resizable)
{
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down, so no border region would be
    // known at the press.
    setMouseTracking(true);
    if (windowModal)
        setWindowModality(Qt::WindowModal);
}

void CCommonDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_resizable) {
        const QRect global(mapToGlobal(QPoint(0, 0)), size());
        if (!m_pressed) {
            m_region = tavrin::hoverRegion(global, event->globalPos(), 5);
            switch (m_region) {
            case tavrin::HoverRegion::TopLeft:
            case tavrin::HoverRegion::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
            case tavrin::HoverRegion::TopRight:
            case tavrin::HoverRegion::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
            case tavrin::HoverRegion::Left:
            case tavrin::HoverRegion::Right: setCursor(Qt::SizeHorCursor); break;
            case tavrin::HoverRegion::Top:
            case tavrin::HoverRegion::Bottom: setCursor(Qt::SizeVerCursor); break;
            case tavrin::HoverRegion::Inside: setCursor(Qt::ArrowCursor); break;
            }
        } else if (m_region != tavrin::HoverRegion::Inside) {
            setGeometry(tavrin::resizedGeometry(global, m_region, event->globalPos(), minimumSize()));
            if (parentWidget())
                parentWidget()->update();
        }
    }
    QDialog::mouseMoveEvent(event);
}

void CCommonDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        return;
    }
    if (event->button() == Qt::RightButton)
        return;
    QDialog::mousePressEvent(event);
}

void CCommonDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_region != tavrin::HoverRegion::Inside) {
            releaseMouse();
            setCursor(Qt::ArrowCursor);
            // A new drag needs a hover move first: a press straight after this finds Inside and
            // resizes nothing.
            m_region = tavrin::HoverRegion::Inside;
        }
    }
    QDialog::mouseReleaseEvent(event);
}
