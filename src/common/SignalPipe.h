// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, `kill`) carried into the Qt event
// loop: the handler only writes one byte into a pipe, a socket notifier reads it
// on the thread of `parent` and calls `onSignal` there.
#pragma once

#include <functional>

class QObject;

namespace tavrin {

// Installs the handlers; a second call replaces `onSignal`. False when they
// cannot be set up.
bool installQuitSignalPipe(QObject* parent, std::function<void(int signo)> onSignal);

// The last of these signals received, 0 for none.
int lastReceivedQuitSignal();

} // namespace tavrin
