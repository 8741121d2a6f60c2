// The region editors the settings pages open, replaceable as a whole (tests put
// fakes in). Every editor runs modally through tavrin::execModal.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tavrin {

// One rectangle of a region kind on `image`. `rect` comes in and goes out in image
// pixels; returns QDialog::Accepted when the user confirmed it.
using SingleRegionEditor = std::function<int(QWidget* parent, const QString& kind, const QImage& image, QRectF& rect)>;

// The device's code regions on `image` (scale: image size over sensor size); the
// editor writes the regions to the camera itself.
using CodeRegionEditor = std::function<int(QWidget* parent, const QString& title, const QImage& image,
                                           const CRvDevicePtr& device, double scaleX, double scaleY)>;

// The device's auto-tune regions; `request` asks for a camera command, `closed`
// runs once when the editor has closed.
using CommandRequest = std::function<void(CRvDevicePtr device, QString command, bool confirm)>;
using AutoTuneRegionEditor =
    std::function<int(QWidget* parent, const QString& title, const QImage& image, const CRvDevicePtr& device,
                      double scaleX, double scaleY, CommandRequest request, std::function<void()> closed)>;

struct RegionEditors {
    SingleRegionEditor single;
    CodeRegionEditor codeRegions;
    AutoTuneRegionEditor autoTune;
};

// Installs editors (an empty function stands for that editor's default) and returns
// the previous set.
RegionEditors setRegionEditors(RegionEditors editors);

// `held` is the page's dialog of the editor. The default editors delete the one of the
// last use, make a new one as the Qt child of `parent`, run it through
// execModal and leave it there: the page owns it until the next use, and it goes with
// the page. An installed editor leaves `held` alone.
int editSingleRegion(QWidget* parent, QPointer<QDialog>& held, const QString& kind, const QImage& image,
                     QRectF& rect);
int editCodeRegions(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                    const CRvDevicePtr& device, double scaleX, double scaleY);
// `request` and `closed` reach the caller only while `parent` exists.
int editAutoTuneRegions(QWidget* parent, QPointer<QDialog>& held, const QString& title, const QImage& image,
                        const CRvDevicePtr& device, double scaleX, double scaleY, CommandRequest request,
                        std::function<void()> closed);

// Deletes a page's editor dialog, its signals to the page cut off first; one still in
// its modal loop is rejected and deleted once the loop has returned.
void disposeEditor(QPointer<QDialog>& held);

class ScopedRegionEditors {
public:
    explicit ScopedRegionEditors(RegionEditors editors) : m_previous(setRegionEditors(std::move(editors))) {}
    ~ScopedRegionEditors() { setRegionEditors(std::move(m_previous)); }
    ScopedRegionEditors(const ScopedRegionEditors&) = delete;
    ScopedRegionEditors& operator=(const ScopedRegionEditors&) = delete;

private:
    RegionEditors m_previous;
};

} // namespace tavrin
