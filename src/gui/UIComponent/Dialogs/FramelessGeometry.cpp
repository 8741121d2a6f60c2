/*
 * Turns mouse positions into border regions, hit codes and new rectangles, without touching a
 * widget or keeping state. A caller first classifies the position with hoverRegion(), then feeds
 * that region to resizedGeometry() during the drag; frameHitTest() is a separate classifier with
 * its own bands.
 */
#include "UIComponent/Dialogs/FramelessGeometry.h"

namespace tavrin {

HoverRegion hoverRegion(const QRect& rect, const QPoint& pos, int band)
{
    // Negative distances lie outside that edge. For a 100x50 rect at (0, 0) and band 5, right() is
    // 99, so (97, 3) is 2 from the right and 3 from the top: TopRight.
    auto within = [band](int distance) { return distance >= 0 && distance <= band; };
    const bool left = within(pos.x() - rect.left());
    const bool right = within(rect.right() - pos.x());
    const bool top = within(pos.y() - rect.top());
    const bool bottom = within(rect.bottom() - pos.y());
    if (top && left)
        return HoverRegion::TopLeft;
    if (bottom && right)
        return HoverRegion::BottomRight;
    if (bottom && left)
        return HoverRegion::BottomLeft;
    if (top && right)
        return HoverRegion::TopRight;
    if (left)
        return HoverRegion::Left;
    if (right)
        return HoverRegion::Right;
    if (top)
        return HoverRegion::Top;
    if (bottom)
        return HoverRegion::Bottom;
    return HoverRegion::Inside;
}

QRect resizedGeometry(const QRect& current, HoverRegion region, const QPoint& mouse, const QSize& minimum)
{
    QRect r = current;
    auto moveLeft = [&] {
        // With right() 399 and minimum 200, a mouse at 150 gives width 250, while at 199 the edge
        // stays put. Moving it further would let the widget's minimum size push the window along
        // instead of shrinking it.
        if (r.right() - mouse.x() > minimum.width())
            r.setLeft(mouse.x());
    };
    auto moveTop = [&] {
        if (r.bottom() - mouse.y() > minimum.height())
            r.setTop(mouse.y());
    };
    // No minimum is applied here: the top-left corner stays fixed, and QWidget::setGeometry()
    // bounds the size itself.
    auto moveRight = [&] { r.setRight(mouse.x() - 1); };
    auto moveBottom = [&] { r.setBottom(mouse.y() - 1); };
    switch (region) {
    case HoverRegion::Left: moveLeft(); break;
    case HoverRegion::Right: moveRight(); break;
    case HoverRegion::Top: moveTop(); break;
    case HoverRegion::Bottom: moveBottom(); break;
    case HoverRegion::TopLeft: moveTop(); moveLeft(); break;
    case HoverRegion::TopRight: moveTop(); moveRight(); break;
    case HoverRegion::BottomLeft: moveBottom(); moveLeft(); break;
    case HoverRegion::BottomRight: moveBottom(); moveRight(); break;
    case HoverRegion::Inside: break;
    }
    return r;
}

// Corners are tested before their plain edges. In a 200x100 frame, (198, 2) is in the right band
// 196..199 and the top band 1..4, so it gives HitTopRight.
int frameHitTest(int dx, int dy, int width, int height)
{
    const bool left = dx >= 1 && dx <= 4;
    const bool right = dx >= width - 4 && dx <= width - 1;
    const bool top = dy >= 1 && dy <= 4;
    const bool bottom = dy >= height - 4 && dy <= height - 1;
    if (left && top)
        return HitTopLeft;
    if (left && bottom)
        return HitBottomLeft;
    if (left)
        return HitLeft;
    if (right && top)
        return HitTopRight;
    if (right && bottom)
        return HitBottomRight;
    if (right)
        return HitRight;
    if (top)
        return HitTop;
    if (bottom)
        return HitBottom;
    return HitClient;
}

} // namespace tavrin
