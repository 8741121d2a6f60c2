// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, `timeout`) end the event loop, so
// the normal exit path runs: settings saved, instance slot released.
#pragma once

class QObject;

// Installs the handlers; the signal is carried to the event loop through a pipe
// and a socket notifier owned by `parent`. Returns false when it cannot be set up.
bool installQuitSignalHandlers(QObject* parent);

// The last signal that asked the program to quit, 0 for none.
int lastQuitSignal();
