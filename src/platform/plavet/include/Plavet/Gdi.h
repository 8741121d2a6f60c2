// The small drawing interface of device contexts handed out by Pl_Render:
// pens, brushes, lines, rectangle frames and ellipses on the composed picture.
#pragma once

#include <cstdint>

typedef void* HDC;
typedef void* HWND;
typedef void* HGDIOBJ;
typedef void* HPEN;
typedef void* HBRUSH;
typedef uint32_t COLORREF;

struct GdiRect {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};

enum { PS_SOLID = 0 };
enum { HOLLOW_BRUSH = 5 };

inline COLORREF GdiRgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

// Window rectangle of a Plavet window: (0, 0) to its width and height.
bool GdiGetWindowRect(HWND hWnd, GdiRect* rect);
HPEN GdiCreatePen(int style, int width, COLORREF color);
// A pen laid over what is below it with opacity `alpha` (0 to 255).
HPEN GdiCreateBlendPen(int width, COLORREF color, int alpha);
HBRUSH GdiCreateSolidBrush(COLORREF color);
// A brush laid over what is below it with opacity `alpha` (0 to 255), as an alpha blend does.
HBRUSH GdiCreateBlendBrush(COLORREF color, int alpha);
HGDIOBJ GdiGetStockObject(int which);
HGDIOBJ GdiSelectObject(HDC hDC, HGDIOBJ object);
bool GdiDeleteObject(HGDIOBJ object);
bool GdiMoveTo(HDC hDC, int x, int y);
bool GdiLineTo(HDC hDC, int x, int y);
int GdiFrameRect(HDC hDC, const GdiRect* rect, HBRUSH brush);
// Fills the rectangle (right and bottom exclusive) with the brush.
int GdiFillRect(HDC hDC, const GdiRect* rect, HBRUSH brush);
bool GdiEllipse(HDC hDC, int left, int top, int right, int bottom);
