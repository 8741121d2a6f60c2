// The program's one way out. SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C,
// `timeout`), the session's end and the window's close button all ask for the
// quit here; the main window answers with the same steps each time: dialogs
// closed, readers disconnected, then the event loop ends and main saves the
// configuration and frees the instance slot.
#pragma once

#include <QString>

#include <functional>

class QObject;

// Installs the handlers; the signal is carried to the event loop through a pipe
// and a socket notifier owned by `parent`, and there asks for the quit. Returns
// false when it cannot be set up.
bool installQuitSignalHandlers(QObject* parent);

// The last signal that asked the program to quit, 0 for none.
int lastQuitSignal();

namespace tavrin {

// Who carries out a quit request (the main window); without one the event loop
// is asked to quit. `interactive` false: nothing may ask the user anything.
using QuitHandler = std::function<void(bool interactive)>;
QuitHandler setQuitHandler(QuitHandler handler);

// Asks for the quit (GUI thread). A request that is not interactive is kept:
// quitRequested() stays true and no new modal dialog runs from then on.
void requestQuit(const QString& reason, bool interactive = false);
bool quitRequested();
// Tests only: forget an earlier request.
void resetQuitRequest();

} // namespace tavrin
