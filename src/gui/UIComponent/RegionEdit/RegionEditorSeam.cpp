#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/RegionEdit/MutilCodeAutoTuneRoidialog.h"
#include "UIComponent/RegionEdit/ROIDialog.h"
#include "UIComponent/RegionEdit/RegionRoi.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QDialog>
#include <QPointer>

#include <mutex>

namespace tavrin {
namespace {

int defaultSingle(QWidget* parent, const QString& kind, const QImage& image, QRectF& rect)
{
    ROIDialog dialog(kind, parent);
    dialog.setImage(image);
    dialog.setRect(rect);
    const int result = execModal(&dialog);
    if (result == QDialog::Accepted)
        rect = dialog.getRect();
    return result;
}

int defaultCodeRegions(QWidget* parent, const QString& title, const QImage& image, const CRvDevicePtr& device,
                       double scaleX, double scaleY)
{
    RegionRoi dialog(parent);
    dialog.setTitle(title);
    dialog.setImage(image);
    dialog.setDevice(device, scaleX, scaleY);
    return execModal(&dialog);
}

int defaultAutoTune(QWidget* parent, const QString& title, const QImage& image, const CRvDevicePtr& device,
                    double scaleX, double scaleY, CommandRequest request, std::function<void()> closed)
{
    int result = QDialog::Rejected;
    {
        MutilCodeAutoTuneRoidialog dialog(parent);
        dialog.setTitle(title);
        QObject::connect(&dialog, &MutilCodeAutoTuneRoidialog::signPushButtonClicked,
                         [request](CRvDevicePtr d, QString command, bool confirm) {
                             if (request)
                                 request(d, command, confirm);
                         });
        dialog.setImage(image);
        dialog.setDevice(device, scaleX, scaleY);
        result = execModal(&dialog);
    }
    if (closed)
        closed();
    return result;
}

std::mutex g_lock;
RegionEditors& editors()
{
    static RegionEditors e{defaultSingle, defaultCodeRegions, defaultAutoTune};
    return e;
}

RegionEditors current()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return editors();
}

} // namespace

RegionEditors setRegionEditors(RegionEditors next)
{
    std::lock_guard<std::mutex> lock(g_lock);
    RegionEditors previous = editors();
    editors().single = next.single ? std::move(next.single) : SingleRegionEditor(defaultSingle);
    editors().codeRegions = next.codeRegions ? std::move(next.codeRegions) : CodeRegionEditor(defaultCodeRegions);
    editors().autoTune = next.autoTune ? std::move(next.autoTune) : AutoTuneRegionEditor(defaultAutoTune);
    return previous;
}

int editSingleRegion(QWidget* parent, const QString& kind, const QImage& image, QRectF& rect)
{
    return current().single(parent, kind, image, rect);
}

int editCodeRegions(QWidget* parent, const QString& title, const QImage& image, const CRvDevicePtr& device,
                    double scaleX, double scaleY)
{
    return current().codeRegions(parent, title, image, device, scaleX, scaleY);
}

int editAutoTuneRegions(QWidget* parent, const QString& title, const QImage& image, const CRvDevicePtr& device,
                        double scaleX, double scaleY, CommandRequest request, std::function<void()> closed)
{
    return current().autoTune(parent, title, image, device, scaleX, scaleY, std::move(request), std::move(closed));
}

} // namespace tavrin
