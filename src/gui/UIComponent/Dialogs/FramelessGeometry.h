// Pure geometry of the frameless windows: hover regions of the border bands,
// the border resize of CCommonDlg and the hit test of CFrameDialog.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavrin {

enum class HoverRegion { Inside, TopLeft, BottomRight, BottomLeft, TopRight, Left, Right, Top, Bottom };

// Region of `pos` against `rect` (both in the same coordinates) with a border band of
// `band` pixels: a point is in the left band when its distance from the left edge
// column is 0 to band, likewise for the other edges. Corners win over edges in the
// order top-left, bottom-right, bottom-left, top-right.
HoverRegion hoverRegion(const QRect& rect, const QPoint& pos, int band);

// New geometry of a dialog resized by dragging `region` to `mouse` (global):
// the left/top edge follows the mouse only while the width/height that results stays
// above the minimum; the right/bottom edge becomes the mouse position minus one.
QRect resizedGeometry(const QRect& current, HoverRegion region, const QPoint& mouse, const QSize& minimum);

// Window-system hit-test codes.
enum HitTestCode {
    HitClient = 1,
    HitLeft = 10,
    HitRight = 11,
    HitTop = 12,
    HitTopLeft = 13,
    HitTopRight = 14,
    HitBottom = 15,
    HitBottomLeft = 16,
    HitBottomRight = 17
};

// Hit test of a resizable CFrameDialog: (dx, dy) relative to the frame's top-left
// corner, 4-pixel bands (left 1..4, right width-4..width-1, top 1..4, bottom
// height-4..height-1).
int frameHitTest(int dx, int dy, int width, int height);

} // namespace tavrin
