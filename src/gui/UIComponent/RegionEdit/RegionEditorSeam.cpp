/*
 * Opens the region editors modally for a settings page and lets a caller replace them one by one.
 * An edit function looks up the installed set and calls its custom editor if there is one,
 * otherwise the default. A default disposes of the dialog left in held, stores a new one there,
 * loads it and runs it through execModal. A QPointer then tells whether the dialog outlived that
 * loop. The installed set is a single static object guarded by g_lock.
 */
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

int defaultSingle(QWidget* parent, QPointer<QDialog>& held, const QString& kind, const QImage& image, QRectF& rect)
{
    disposeEditor(held);
    auto* dialog = new ROIDialog(kind, parent);
    held = dialog;
    dialog->setImage(image);
    dialog->setRect(rect);
    // The modal loop handles other events too, so the page and its child dialog may be deleted
    // before execModal returns; the pointer is null then and the dialog must not be touched.
    const QPointer<ROIDialog> live(dialog);
    const int result = execModal(dialog);
    if (!live)
        return QDialog::Rejected;
    // On any other result rect keeps the value the caller passed in.
    if (result == QDialog::Accepted)
        rect = live->getRect();
    return result;
}

int defaultCodeRegions(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                       const CRvDevicePtr& device, double scaleX, double scaleY)
{
    disposeEditor(held);
    auto* dialog = new RegionRoi(parent);
    held = dialog;
    dialog->setTitle(title);
    dialog->setImage(image);
    dialog->setDevice(device, scaleX, scaleY);
    const QPointer<RegionRoi> live(dialog);
    const int result = execModal(dialog);
    return live ? result : int(QDialog::Rejected);
}

int defaultAutoTune(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                    const CRvDevicePtr& device, double scaleX, double scaleY, CommandRequest request,
                    std::function<void()> closed)
{
    disposeEditor(held);
    auto* dialog = new MutilCodeAutoTuneRoidialog(parent);
    held = dialog;
    dialog->setTitle(title);
    // Through the page as context: nothing reaches a page that is gone.
    QObject* context = parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(dialog);
    QObject::connect(dialog, &MutilCodeAutoTuneRoidialog::signPushButtonClicked, context,
                     [request](CRvDevicePtr d, QString command, bool confirm) {
                         if (request)
                             request(d, command, confirm);
                     });
    // Direct, so closed has run by the time the emission returns instead of waiting for a later
    // turn of the event loop.
    QObject::connect(
        dialog, &MutilCodeAutoTuneRoidialog::sigROIDlgClosed, context,
        [closed] {
            if (closed)
                closed();
        },
        Qt::DirectConnection);
    dialog->setImage(image);
    // Starts the live picture, so it comes after both connections are in place.
    dialog->setDevice(device, scaleX, scaleY);
    const QPointer<MutilCodeAutoTuneRoidialog> live(dialog);
    const int result = execModal(dialog);
    return live ? result : int(QDialog::Rejected);
}

std::mutex g_lock;
RegionEditors& editors()
{
    static RegionEditors e;
    return e;
}

// Returns a copy so that the lock is released before an editor runs. An editor that called
// setRegionEditors with the lock held would deadlock, as std::mutex is not recursive.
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
    editors() = std::move(next);
    return previous;
}

void disposeEditor(QPointer<QDialog>& held)
{
    QDialog* old = held;
    // Emptied first, so the page no longer refers to a dialog that is on its way out.
    held = nullptr;
    if (!old)
        return;
    // Nothing of the old dialog reaches its page any more.
    old->disconnect();
    // The dialog's own loop is still on the call stack here, so deleting it at once would pull the
    // object from under running code. It is rejected to end the loop, and deleteLater puts the
    // deletion off.
    if (modalLoopsOn(old) > 0) {
        old->reject();
        old->deleteLater();
        return;
    }
    old->hide();
    delete old;
}

int editSingleRegion(QWidget* parent, QPointer<QDialog>& held, const QString& kind, const QImage& image, QRectF& rect)
{
    // custom is a copy of the function and stays valid even if another set is installed while it
    // runs.
    if (const SingleRegionEditor custom = current().single)
        return custom(parent, kind, image, rect);
    return defaultSingle(parent, held, kind, image, rect);
}

int editCodeRegions(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                    const CRvDevicePtr& device, double scaleX, double scaleY)
{
    if (const CodeRegionEditor custom = current().codeRegions)
        return custom(parent, title, image, device, scaleX, scaleY);
    return defaultCodeRegions(parent, held, title, image, device, scaleX, scaleY);
}

int editAutoTuneRegions(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                        const CRvDevicePtr& device, double scaleX, double scaleY, CommandRequest request,
                        std::function<void()> closed)
{
    // The two moves of request and closed sit on separate paths, so each is moved from at most
    // once.
    if (const AutoTuneRegionEditor custom = current().autoTune)
        return custom(parent, title, image, device, scaleX, scaleY, std::move(request), std::move(closed));
    return defaultAutoTune(parent, held, title, image, device, scaleX, scaleY, std::move(request), std::move(closed));
}

} // namespace tavrin
