// Saves a grab() of a widget as build/test-output/screens/<name>.png, for a person to look at.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QString>
#include <QLayout>
#include <QWidget>

namespace testsupport {

inline QString screensFolder()
{
    return QDir::cleanPath(QStringLiteral(TAVRIN_PROGRAM_DIR "/../test-output/screens"));
}

// Lays the widget and its nested layouts out (and shows it offscreen when it is hidden)
// before grabbing.
// Returns the file written, or an empty text when the grab or the write failed.
inline QString saveScreen(QWidget* widget, const QString& name)
{
    if (!widget)
        return QString();
    if (!widget->isVisible() && widget->isWindow())
        widget->show();
    widget->ensurePolished();
    // Nested layouts a text change invalidated are laid out by their own posted requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (widget->layout())
        widget->layout()->activate();
    QDir().mkpath(screensFolder());
    const QString file = screensFolder() + "/" + name + ".png";
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull() || !pixmap.save(file, "PNG"))
        return QString();
    return file;
}

} // namespace testsupport
