// Saves of whole files (configuration, lists, exports) and what the user is told
// when one fails: the old file is kept, every failure is logged, and the user is
// told once; not again until a save has succeeded.
#pragma once

#include "SafeWrite.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tavrin {

// Tells the user (the GUI shows a message box, main at exit writes to the standard
// error). Called on the failing thread; the GUI's notice posts itself to its thread.
// A failure reported while no notice was set (the start, before the window) is
// told to the next notice set, at once.
using SaveFailureNotice = std::function<void(const QString& path, const QString& error)>;
SaveFailureNotice setSaveFailureNotice(SaveFailureNotice notice);
// Takes the failure waiting for a notice, if any (tests).
bool takePendingSaveFailure(QString* path = nullptr, QString* error = nullptr);

// Logs the failure (unless the caller has) and tells the user when nothing has
// told them yet.
void reportSaveFailure(const QString& path, const QString& error, bool logged = false);
// A save succeeded: the next failure is told again.
void reportSaveSuccess();

// While one lives on this thread, failures are logged but the caller tells the user
// itself (its own message counts as the one notice).
class CallerTellsSaveFailure {
public:
    CallerTellsSaveFailure();
    ~CallerTellsSaveFailure();
    CallerTellsSaveFailure(const CallerTellsSaveFailure&) = delete;
    CallerTellsSaveFailure& operator=(const CallerTellsSaveFailure&) = delete;
};

// What the user is told of a failed save of `path`, in the language shown: the previous
// file is said to be kept only where there is one (a refused save never makes a file, so
// one there right after the failure is the previous one). `error`, when not empty, is
// named in the text.
QString saveFailureText(const QString& path, const QString& error = QString());

// writeFileSafely with the failure reported; `error` receives its reason.
bool saveFile(const QString& path, const QByteArray& data, QString* error = nullptr, const SaveOptions& options = {});

} // namespace tavrin
