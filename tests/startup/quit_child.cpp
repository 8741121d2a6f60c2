// The real program (runTavrin) with a test's hooks:
//   quit_child stream     connects every simulated reader, starts their streams and
//                         prints "streaming <n>" once frames flow from each
//   quit_child crash      crashes after the start-up steps, before the window exists
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"

#include <QHash>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Steps run from a timer in the event loop: discover, connect, stream, report.
void driveReaders(int wanted)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted] {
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
            std::printf("streaming %d\n", flowing);
            std::fflush(stdout);
            timer->stop();
        }
    });
    timer->start();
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
        hooks.afterShow = [wanted](MainWindow&) { driveReaders(wanted); };
    }
    int one = 1;
    return runTavrin(one, argv, hooks);
}
