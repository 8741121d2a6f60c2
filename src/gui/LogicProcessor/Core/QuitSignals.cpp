#include "LogicProcessor/Core/QuitSignals.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};
std::atomic<int> gLastSignal{0};

// Async-signal-safe: one byte into the pipe, nothing else.
void onQuitSignal(int signo)
{
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    if (gPipe[1] >= 0)
        (void)!::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool installQuitSignalHandlers(QObject* parent)
{
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        while (::read(gPipe[0], &byte, 1) == 1)
            gLastSignal = static_cast<unsigned char>(byte);
        LOG_INFO("quit signal %d received, closing", gLastSignal.load());
        QCoreApplication::quit();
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

int lastQuitSignal()
{
    return gLastSignal.load();
}
