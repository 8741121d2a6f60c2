// The real program (runTavrin) with a test's hooks:
//   quit_child stream     connects every simulated reader, starts their streams and
//                         prints "streaming <n>" once frames flow from each; at its
//                         end, each reader's writes from the start of the closing on
//                         ("late write <key> <write>" for any but the message
//                         channel's close, then "writes checked <key>")
//   quit_child hold       as stream, then the first reader's stream stop never returns
//                         ("held <key>"); the quit's deadline is QUIT_DEADLINE_MS
//   quit_child pool       a task of the shared thread pool gets no thread and never runs
//                         ("pool task waiting"); the quit's deadline is QUIT_DEADLINE_MS
//   quit_child crash      crashes after the start-up steps, before the window exists
//   quit_child answer     answers every modal dialog with Ok, printing its class and
//                         texts ("box <class>", "dialog <text>", "detail <text>"; the first grabbed into
//                         the file TAVRIN_TEST_SCREEN names), and prints "shown" once
//                         the window and the start's messages are done
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "Ostrakam/Simulator.h"

#include <QDialog>
#include <QHash>
#include <QMutex>
#include <QLabel>
#include <QLayout>
#include <QTextEdit>
#include <QThreadPool>
#include <QSemaphore>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Steps run from a timer in the event loop: discover, connect, stream, report;
// `streaming` runs once frames flow from every reader.
void driveReaders(int wanted, std::function<void()> streaming = {})
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted, streaming] {
        CDeviceManager* manager = CDeviceManager::instance();
        const auto devices = manager->getDeviceMap();
        if (devices.size() < wanted) {
            manager->refreshDevices();
            return;
        }
        int flowing = 0;
        for (const CRvDevicePtr& device : devices) {
            if (!device->isConnected()) {
                device->openDevice(true);
                continue;
            }
            if (!device->isStreamOpened()) {
                // The window starts a connected reader's stream on its own: start it here
                // only when that has not happened within two seconds.
                static QHash<CRvDevice*, int> waited;
                if (++waited[device.get()] > 40) {
                    waited[device.get()] = 0;
                    device->startStream();
                }
                continue;
            }
            QString acquisition, display, bandwidth;
            int64_t frames = 0;
            device->getStreamStatistic(acquisition, display, frames, bandwidth);
            if (frames > 0)
                ++flowing;
        }
        if (flowing >= wanted) {
            timer->stop();
            if (streaming)
                streaming();
            std::printf("streaming %d\n", flowing);
            std::fflush(stdout);
        }
    });
    timer->start();
}

// Each simulated reader's count of writes when the closing of all began.
QMutex gMarkLock;
std::map<std::string, std::size_t> gWritesAtClose;

void markWritesAtClose()
{
    using Corvan::GenICam::Sim::CSimulator;
    QMutexLocker lock(&gMarkLock);
    if (!gWritesAtClose.empty())
        return;
    for (const auto& key : CSimulator::instance().keys())
        if (const auto camera = CSimulator::instance().camera(key))
            gWritesAtClose[key] = camera->writeLog().size();
}

// Writes since the mark: a reader closing writes its message channel off; nothing more.
void printLateWrites()
{
    using Corvan::GenICam::Sim::CSimulator;
    QMutexLocker lock(&gMarkLock);
    for (const auto& mark : gWritesAtClose) {
        const auto camera = CSimulator::instance().camera(mark.first);
        if (!camera)
            continue;
        const auto writes = camera->writeLog();
        int channelOff = 0;
        for (std::size_t i = mark.second; i < writes.size(); ++i) {
            if (writes[i] == "reg 0xB00=0x0" && channelOff++ == 0)
                continue;
            std::printf("late write %s %s\n", mark.first.c_str(), writes[i].c_str());
        }
        std::printf("writes checked %s\n", mark.first.c_str());
    }
    std::fflush(stdout);
}

void printLine(const char* kind, QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s %s\n", kind, text.toUtf8().constData());
    std::fflush(stdout);
}

int answerWithOk(QDialog* dialog)
{
    static bool grabbed = false;
    const QString screen = qEnvironmentVariable("TAVRIN_TEST_SCREEN");
    if (!grabbed && !screen.isEmpty()) {
        dialog->show();
        // What the box does once shown (a detail field fitted to its text, the box to both).
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (dialog->layout())
                dialog->layout()->activate();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        grabbed = dialog->grab().save(screen, "PNG");
    }
    printLine("box", dialog->metaObject()->className());
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog) && !label->text().isEmpty())
            printLine("dialog", label->text());
    for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
        if (edit->isVisibleTo(dialog))
            printLine("detail", edit->toPlainText());
    dialog->hide();
    return QDialog::Accepted;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    STavrinHooks hooks;
    if (std::strcmp(mode, "crash") == 0) {
        hooks.beforeWindow = [] { std::raise(SIGSEGV); };
    } else if (std::strcmp(mode, "stream") == 0) {
        const char* count = std::getenv("OSTRAKAM_SIMULATED_CAMERAS");
        const int wanted = count ? std::atoi(count) : 1;
        hooks.afterShow = [wanted](MainWindow&) {
            driveReaders(wanted);
            // On the closing thread, before its first close.
            QObject::connect(CDisconnectAllThread::instance(), &CDisconnectAllThread::closeAllBegin,
                             CDisconnectAllThread::instance(), [] { markWritesAtClose(); }, Qt::DirectConnection);
        };
    } else if (std::strcmp(mode, "hold") == 0) {
        // The first reader's stream stop never returns (a read that does not end); the
        // quit's deadline is QUIT_DEADLINE_MS.
        const char* count = std::getenv("OSTRAKAM_SIMULATED_CAMERAS");
        const int wanted = count ? std::atoi(count) : 1;
        hooks.afterShow = [wanted](MainWindow&) {
            CDeviceManager::setQuitDeadlineMs(qEnvironmentVariableIntValue("QUIT_DEADLINE_MS"));
            driveReaders(wanted, [] {
                const CRvDevicePtr first = CDeviceManager::instance()->getDeviceMap().first();
                first->setStreamStopGate([] {
                    static QSemaphore never;
                    never.acquire();
                });
                printLine("held", first->getCameraKey());
            });
        };
    } else if (std::strcmp(mode, "pool") == 0) {
        hooks.afterShow = [](MainWindow&) {
            CDeviceManager::setQuitDeadlineMs(qEnvironmentVariableIntValue("QUIT_DEADLINE_MS"));
            QThreadPool* pool = QThreadPool::globalInstance();
            // No thread left in the pool; a stack size below the least a thread takes
            // refuses the next one's start, as a process out of memory would.
            pool->waitForDone();
            pool->setStackSize(1);
            pool->start([] { printLine("pool task ran", QString()); });
            printLine("pool task waiting", QString());
        };
    } else if (std::strcmp(mode, "answer") == 0) {
        hooks.beforeWindow = [] { tavrin::setDialogAnswerer(answerWithOk); };
        hooks.afterShow = [](MainWindow&) { printLine("shown", QString()); };
    }
    int one = 1;
    const int result = runTavrin(one, argv, hooks);
    if (std::strcmp(mode, "stream") == 0)
        printLateWrites();
    return result;
}
