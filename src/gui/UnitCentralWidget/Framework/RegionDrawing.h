// Shared steps of drawing a camera region on a live picture: the trigger check,
// one image request, the sensor size, the scaling between image and sensor
// pixels, and the switch-and-edges write of a region.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>

class QDialog;
class QWidget;

namespace regiondraw {

enum class EGrab { Ok, NotFreeRun, CaptureFailed, CaptureStatus, SizeFailed };

struct SGrab {
    QImage image;
    int64_t width = 0;  // sensor
    int64_t height = 0;
    int status = 0;     // image request status when the result is CaptureStatus
    bool scaled() const { return image.width() != width || image.height() != height; }
    double scaleX() const { return scaled() ? double(image.width()) / double(width) : 1.0; }
    double scaleY() const { return scaled() ? double(image.height()) / double(height) : 1.0; }
};

struct SEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// "TriggerType" must read "FreeRun"; then one live image and the sensor size.
EGrab grabImage(const CRvDevicePtr& device, SGrab& out);

// Sensor edges (right and bottom exclusive of the width) to a rectangle in image pixels.
QRectF sensorToImage(const SGrab& grab, const SEdges& edges);
// A drawn rectangle in image pixels back to sensor edges: rounded halves upward,
// left and top at least 0, right and bottom at most Width - 1 and Height - 1.
SEdges imageToSensor(const SGrab& grab, const QRectF& rect);

// Reads kind + Left/Top/Right/Bottom; a failed read leaves 0.
SEdges readEdges(const CRvDevicePtr& device, const QString& kind);

// The meter-mode enumeration of "FocusROI"/"ExposureROI", else empty.
QString meterModeName(const QString& kind);

// Puts a region in use: the meter mode written `onSymbol`, nothing for "AutoROI",
// else kind + "Num" = 1. False (logged) when refused.
bool switchOn(const CRvDevicePtr& device, const QString& kind, const QString& onSymbol);
// Releases a region: meter mode "FullFrame" or kind + "Num" = 0.
bool switchOff(const CRvDevicePtr& device, const QString& kind);
// Whether a region is in use (meter mode "ROI"/"FocusROI1", or kind + "Num" 1).
bool inUse(const CRvDevicePtr& device, const QString& kind);
// Writes Left, Top, Right, Bottom in this order; stops (logged) at the first refusal.
bool writeEdges(const CRvDevicePtr& device, const QString& kind, const SEdges& edges);

} // namespace regiondraw

namespace regiondraw {
// The user text for a failed grab, translated in `context` (status texts in `statusContext`).
QString grabErrorText(EGrab result, int status, const char* context, const char* statusContext);
// Shows `text` as the pages' message box (Ok, icon 1) over `parent`.
void showPageMessage(QWidget* parent, const QString& text);
// The multi-region road: grab, then the code-region editor through the seam; `held`
// is the page's editor dialog.
void editAreaRoi(QWidget* page, QPointer<QDialog>& held, const CRvDevicePtr& device, const char* context);
} // namespace regiondraw
