// Mouse read-out of a display window: the pixel and the read result under the
// cursor. Passed by value from Vistrel to Tavrin on the GUI thread.
#pragma once

#include <QPolygonF>
#include <QString>

#include <cstdint>

struct SDispStatusInfoEx {
    bool bOutside = false;   // the cursor has left the display surface
    int32_t nImageX = 0;     // column in the converted frame
    int32_t nImageY = 0;     // row in the converted frame
    int32_t nCursorX = 0;    // screen position of the cursor
    int32_t nCursorY = 0;
    int32_t nGrey = 0;
    int32_t nRed = 0;
    int32_t nGreen = 0;
    int32_t nBlue = 0;
    int32_t nWidth = 0;      // converted frame size
    int32_t nHeight = 0;
    float fZoomPercent = 0.0f;
    bool bZoomedIn = false;
    int32_t nButton = 0;     // 1 left, 2 right, 0 other or released
    QPolygonF polygon;       // corners of the code under the cursor
    QString strPpm;          // its pixels per module, two decimals
    QString strText;         // its decoded text
    unsigned char reserved[100] = {};
};
