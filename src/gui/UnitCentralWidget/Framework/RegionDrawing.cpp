/*
 * Fetches a camera image to draw regions on, converts region edges between sensor and image
 * pixels, and reads or writes a region's edges and switch on the device. grabImage comes first,
 * since its result holds the picture and the sensor size that the conversions need. A region kind
 * is a prefix for parameter names: "FocusROI" leads to "FocusROILeft". Grab failures travel as
 * EGrab values, which grabErrorText turns into translated messages.
 */
#include "UnitCentralWidget/Framework/RegionDrawing.h"

#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Images/CaptureImage.h"

#include "Pellor.h"

#include <QtGlobal>

#include <algorithm>

#define REGION_LOG(level, function, format, ...) \
    LogPrint((level), "UnitCentralWidget/RegionDrawing", __LINE__, (function), format, ##__VA_ARGS__)

namespace regiondraw {

EGrab grabImage(const CRvDevicePtr& device, SGrab& out)
{
    out = SGrab();
    QString trigger;
    // A missing device and an unreadable trigger type give the same result as a wrong trigger
    // type.
    if (!device || !device->getParamEnumValue(QStringLiteral("TriggerType"), trigger) || trigger != "FreeRun")
        return EGrab::NotFreeRun;
    QImageParam request;
    if (device->captureImage().captureImage(request) != 0)
        return EGrab::CaptureFailed;
    // The call can succeed without a picture. A status other than 0 then gives the reason and goes
    // out for captureStatusText; with 0 there is none, so it counts as a plain failure.
    if (request.image.isNull()) {
        out.status = request.status;
        if (request.status != 0)
            return EGrab::CaptureStatus;
        return EGrab::CaptureFailed;
    }
    out.image = request.image;
    // Sizes below 1 are refused because imageToSensor caps edges at size - 1, which would
    // otherwise be negative.
    if (!device->getParamIntValue(QStringLiteral("Width"), out.width)
        || !device->getParamIntValue(QStringLiteral("Height"), out.height) || out.width < 1 || out.height < 1)
        return EGrab::SizeFailed;
    return EGrab::Ok;
}

QRectF sensorToImage(const SGrab& grab, const SEdges& e)
{
    if (!grab.scaled())
        return QRectF(e.left, e.top, e.right - e.left, e.bottom - e.top);
    const double sx = grab.scaleX(), sy = grab.scaleY();
    const double x = e.left * sx, y = e.top * sy;
    // The size is the difference of the scaled edges. At a scale of 0.5, left 100 and right 300
    // give x 50 and width 100.
    return QRectF(x, y, e.right * sx - x, e.bottom * sy - y);
}

SEdges imageToSensor(const SGrab& grab, const QRectF& rect)
{
    double x = rect.x(), y = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    if (grab.scaled()) {
        // Sensor pixels per image pixel. For a sensor 1000 wide and an image 500 wide this is 2,
        // so x 50 with width 100 becomes left 100 and right 300. The double casts prevent integer
        // division.
        const double bx = double(grab.width) / grab.image.width(), by = double(grab.height) / grab.image.height();
        x *= bx;
        y *= by;
        right *= bx;
        bottom *= by;
    }
    SEdges e;
    e.left = std::max(0, qRound(x));
    e.top = std::max(0, qRound(y));
    // The last valid column is width - 1: on a sensor 1000 wide, a right edge of 1000 becomes 999.
    e.right = int(std::min<int64_t>(qRound(right), grab.width - 1));
    e.bottom = int(std::min<int64_t>(qRound(bottom), grab.height - 1));
    return e;
}

// An edge that cannot be read keeps the initial value of SEdges, and the others are still read;
// the caller is not told.
SEdges readEdges(const CRvDevicePtr& device, const QString& kind)
{
    SEdges e;
    int64_t v = 0;
    if (device->getParamIntValue(kind + "Left", v))
        e.left = int(v);
    v = 0;
    if (device->getParamIntValue(kind + "Top", v))
        e.top = int(v);
    v = 0;
    if (device->getParamIntValue(kind + "Right", v))
        e.right = int(v);
    v = 0;
    if (device->getParamIntValue(kind + "Bottom", v))
        e.bottom = int(v);
    return e;
}

QString meterModeName(const QString& kind)
{
    if (kind == QLatin1String("FocusROI") || kind == QLatin1String("ExposureROI"))
        return kind.left(kind.size() - 3) + "MeterMode";
    return QString();
}

static bool writeSwitch(const CRvDevicePtr& device, const QString& kind, const QString& symbol, int64_t number)
{
    const QString mode = meterModeName(kind);
    const QString name = mode.isEmpty() ? kind + "Num" : mode;
    // Held in a variable because constData points into it and is used in the calls below.
    const QByteArray latin = name.toLatin1();
    // Only one of symbol and number is used: the symbol for kinds with a meter mode, the number
    // for the rest.
    const bool ok = mode.isEmpty() ? device->setParamIntValue(latin.constData(), number)
                                   : device->setParamEnumValue(latin.constData(), symbol);
    if (!ok)
        REGION_LOG(PELLOR_LEVEL_ERROR, "setRect", "setROI [%s] error", latin.constData());
    return ok;
}

bool switchOn(const CRvDevicePtr& device, const QString& kind, const QString& onSymbol)
{
    // "AutoROI" has no switch to write: switching it on or off succeeds without touching the
    // device, and inUse reports it as on.
    if (kind == QLatin1String("AutoROI"))
        return true;
    return writeSwitch(device, kind, onSymbol, 1);
}

bool switchOff(const CRvDevicePtr& device, const QString& kind)
{
    if (kind == QLatin1String("AutoROI"))
        return true;
    return writeSwitch(device, kind, QStringLiteral("FullFrame"), 0);
}

bool inUse(const CRvDevicePtr& device, const QString& kind)
{
    if (kind == QLatin1String("AutoROI"))
        return true;
    const QString mode = meterModeName(kind);
    if (!mode.isEmpty()) {
        QString symbol;
        // A failed read counts as not in use, here and for the number below.
        return device->getParamEnumValue(mode, symbol) && (symbol == "ROI" || symbol == "FocusROI1");
    }
    int64_t value = 0;
    return device->getParamIntValue(kind + "Num", value) && value == 1;
}

bool writeEdges(const CRvDevicePtr& device, const QString& kind, const SEdges& e)
{
    // Edges are written in this order and the first failure ends the loop, so those before it have
    // already been set when false is returned.
    const std::pair<const char*, int> steps[] = {{"Left", e.left}, {"Top", e.top}, {"Right", e.right}, {"Bottom", e.bottom}};
    for (const auto& step : steps) {
        const QByteArray name = (kind + step.first).toLatin1();
        if (!device->setParamIntValue(name.constData(), step.second)) {
            REGION_LOG(PELLOR_LEVEL_INFO, "setRect", "setConfigValue error");
            return false;
        }
    }
    return true;
}

} // namespace regiondraw

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include <QCoreApplication>

namespace regiondraw {

QString captureStatusText(int status, const char* context)
{
    switch (status) {
    case 1:
        return QCoreApplication::translate(context, "The project is not running and the camera image cannot be obtained.");
    case 2:
        return QCoreApplication::translate(context, "Get camera image timeout.");
    case 3:
        return QCoreApplication::translate(context, "Unsupported trigger type, please switch the trigger type to FreeRun.");
    default:
        return QString();
    }
}

// Two translation contexts are used: statusContext for the capture status texts, context for the
// others.
QString grabErrorText(EGrab result, int status, const char* context, const char* statusContext)
{
    switch (result) {
    case EGrab::Ok:
        return QString();
    case EGrab::NotFreeRun:
        return QCoreApplication::translate(context, "Unsupported trigger type, please switch the trigger type to FreeRun.");
    case EGrab::CaptureFailed:
        return QCoreApplication::translate(context, "Failed to get camera image.");
    case EGrab::CaptureStatus:
        return captureStatusText(status, statusContext);
    case EGrab::SizeFailed:
        return QCoreApplication::translate(context, "Failed to get camera image size.");
    }
    // Reached only by a value outside the enumerators; having no default case lets the compiler
    // warn when a new one is not handled.
    return QString();
}

void showPageMessage(QWidget* parent, const QString& text)
{
    // The text is set inside HTML, so a "<" or "&" in it would be read as markup.
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), parent, tavrin::MsgOk,
                   tavrin::MsgCritical);
}

void editAreaRoi(QWidget* page, QPointer<QDialog>& held, const CRvDevicePtr& device, const char* context)
{
    SGrab grab;
    const EGrab result = grabImage(device, grab);
    // A failed grab ends in a message, and the region editor is not opened.
    if (result != EGrab::Ok) {
        showPageMessage(page, grabErrorText(result, grab.status, context, "CAlgorithmSettings"));
        return;
    }
    tavrin::editCodeRegions(page, held, QCoreApplication::translate(context, "Area ROI"), grab.image, device,
                            grab.scaleX(), grab.scaleY());
}

} // namespace regiondraw
