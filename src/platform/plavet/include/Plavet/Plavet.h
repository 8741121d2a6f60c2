// Render library Plavet: puts 8-bit grey or 24-bit BGR images on a window and
// calls a draw callback with a device context over the rendered picture.
//
// Windows are Plavet surfaces (PlWindow): a widget registers one and paints the
// last published image from it; renders compose off screen and publish.
#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSize>

#include <cstdint>

class QWidget;

typedef void* PL_HANDLE;
typedef void (*PL_DRAW_CALLBACK)(void* hWnd, void* hDC, void* context);

enum PlDisplayMode : uint32_t { PL_MODE_GDI = 1 };
enum PlFormat : uint32_t { PL_FORMAT_BGR24 = 1, PL_FORMAT_MONO8 = 2 };

// Error codes of Pl_Open / Pl_Render.
enum PlError : uint32_t {
    PL_OK = 0,
    PL_E_PARAM = 0x80000001u,
    PL_E_HANDLE = 0x80000002u,
    PL_E_FORMAT = 0x80000003u,
    PL_E_SIZE = 0x80000004u,
};

#pragma pack(push, 4)
struct PL_OPEN_PARAM {  // 24 bytes
    void* hWnd;
    uint32_t nMode;
    uint32_t nWidth;
    uint32_t nHeight;
    uint32_t nReserved;
};
struct PL_FRAME {  // 64 bytes
    const unsigned char* pData;
    uint32_t nReserved0[6];
    uint32_t nWidth;
    uint32_t nRowStride;  // bytes per source row; 0: packed rows
    uint32_t nReserved1[2];
    uint32_t nImageWidth;
    uint32_t nImageHeight;
    uint32_t nFormat;
    uint32_t nReserved2;
};
struct PL_RECT {  // 16 bytes; right and bottom exclusive
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
struct PL_FONT_PARAM {
    int32_t nSize;
    int32_t nReserved[3];
};
struct PL_POINT {
    int32_t x;
    int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(PL_OPEN_PARAM) == 24, "open record");
static_assert(sizeof(PL_FRAME) == 64, "frame record");
static_assert(sizeof(PL_RECT) == 16, "crop record");

// A window Plavet renders into. Created and resized by the widget on the GUI
// thread; rendered into on any thread.
class PlWindow {
public:
    explicit PlWindow(QWidget* widget);
    ~PlWindow();

    void setSize(const QSize& size);  // widget pixels
    QSize size() const;
    // The last published picture; clears the publish mark. `published` tells
    // whether a publish is being answered (false: an expose or resize).
    QImage takePicture(bool* published);
    // Store a composed picture and ask the widget for a queued repaint.
    void publish(const QImage& picture);
    void detachWidget();
    uint64_t publishCount() const;

private:
    mutable QMutex m_mutex;
    QPointer<QWidget> m_widget;
    QSize m_size;
    QImage m_picture;
    bool m_publishPending = false;
    uint64_t m_publishCount = 0;
};

uint32_t Pl_Open(const PL_OPEN_PARAM* param, PL_HANDLE* handle);
void Pl_Close(PL_HANDLE handle);
void Pl_SetDrawCallback(PL_HANDLE handle, PL_DRAW_CALLBACK callback, void* context);
void Pl_CreateFont(const PL_FONT_PARAM* param, PL_HANDLE* font);
void Pl_DestroyFont(PL_HANDLE font);
// Size in pixels that Pl_DrawText gives the text with this font on this device context.
void Pl_MeasureText(PL_HANDLE font, void* hDC, const char* text, uint32_t length, int* width, int* height);
void Pl_DrawText(PL_HANDLE font, void* hWnd, void* hDC, const char* text, uint32_t length, uint32_t color,
                 const PL_POINT* point);
uint32_t Pl_Render(PL_HANDLE handle, const PL_FRAME* frame, const PL_RECT* crop);

// The painter of a draw callback's device context, for drawing with Qt directly
// (lines collected so far are drawn first); null for anything else.
class QPainter;
QPainter* Pl_GetPainter(void* hDC);
