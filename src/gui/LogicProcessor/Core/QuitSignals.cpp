/*
 * Funnels quit requests to one replaceable handler, or to the Qt event loop when none is set. A
 * signal arrives through the pipe's callback as a non-interactive request, which also raises an
 * atomic flag that stays up until it is reset.
 */
#include "LogicProcessor/Core/QuitSignals.h"

#include "Pellor.h"
#include "SignalPipe.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<bool> gQuitRequested{false};

// A function-local static is built at first use, whatever the order of static initialisation.
tavrin::QuitHandler& handlerSlot()
{
    static tavrin::QuitHandler handler;
    return handler;
}

} // namespace

bool installQuitSignalHandlers(QObject* parent)
{
    return tavrin::installQuitSignalPipe(parent, [](int signo) {
        tavrin::requestQuit(QStringLiteral("signal %1").arg(signo));
    });
}

int lastQuitSignal()
{
    return tavrin::lastReceivedQuitSignal();
}

namespace tavrin {

QuitHandler setQuitHandler(QuitHandler handler)
{
    QuitHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void requestQuit(const QString& reason, bool interactive)
{
    if (!interactive) {
        // The old value picks the log wording; a repeated request still reaches the handler.
        const bool again = gQuitRequested.exchange(true);
        LOG_INFO("quit requested (%s)%s", reason.toLocal8Bit().constData(), again ? ", again" : ", closing");
    }
    if (const QuitHandler& handler = handlerSlot())
        handler(interactive);
    else
        QCoreApplication::quit();
}

bool quitRequested()
{
    return gQuitRequested.load();
}

void resetQuitRequest()
{
    gQuitRequested = false;
}

} // namespace tavrin
