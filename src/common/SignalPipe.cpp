/*
 * Turns quit signals into ordinary calls on the Qt event loop. The handler writes the signal
 * number as a byte, and the notifier drains the pipe and passes on the last number read.
 */
#include "SignalPipe.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin {

namespace {

// Made once and kept across later installs. Non-blocking at both ends: a full pipe cannot stall
// the handler, and the draining read stops when empty.
int gPipe[2] = {-1, -1};
std::atomic<int> gLastSignal{0};
QSocketNotifier* gNotifier = nullptr;

// Async-signal-safe: one byte into the pipe, nothing else.
void onQuitSignal(int signo)
{
    // The interrupted code may be about to read errno, so write must not change it.
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    if (gPipe[1] >= 0)
        (void)!::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool installQuitSignalPipe(QObject* parent, std::function<void(int)> onSignal)
{
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    // Deleted before the new one is stored, as the destroyed handler clears gNotifier.
    delete gNotifier;
    gNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(gNotifier, &QObject::destroyed, [] { gNotifier = nullptr; });
    QObject::connect(gNotifier, &QSocketNotifier::activated, gNotifier, [onSignal] {
        char byte = 0;
        int last = 0;
        while (::read(gPipe[0], &byte, 1) == 1)
            last = static_cast<unsigned char>(byte);
        if (last == 0)
            return;
        gLastSignal = last;
        if (onSignal)
            onSignal(last);
    });
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(signo, &sa, nullptr) == 0 && ok;
    return ok;
}

int lastReceivedQuitSignal()
{
    return gLastSignal.load();
}

} // namespace tavrin
