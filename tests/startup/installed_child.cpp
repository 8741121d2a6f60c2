// The real program (runTavrin) driven as a user of an installed copy would use it:
//   installed_child write   changes the language, adds a favourites list with the
//                           first reader, connects the simulated readers, reads codes
//                           until the history record file has rows, reads the LED
//                           package of the reader that has one, then prints "done"
//   installed_child read    prints what the start read back, then "done"
// Each step prints one line "<name> <value>"; the test ends the program with SIGTERM.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Light/LightBase.h"
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitHistoryWidget/HistoryWidget.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void say(const char* name, const QString& value)
{
    std::printf("%s %s\n", name, value.toLocal8Bit().constData());
    std::fflush(stdout);
}

int recordRows(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    return qMax(0, f.readAll().count('\n') - 1); // less the header
}

// The steps of a "write" run, one per tick of a timer in the event loop.
class Writer : public QObject {
public:
    explicit Writer(MainWindow& window) : m_window(&window)
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Writer::step);
        m_timer.start();
    }

private:
    void step()
    {
        CDeviceManager* manager = CDeviceManager::instance();
        const auto devices = manager->getDeviceMap();
        if (++m_ticks > 1200) { // a minute
            say("timeout", QStringLiteral("%1 %2").arg(m_stage).arg(m_lastRecord));
            m_timer.stop();
            return;
        }
        switch (m_stage) {
        case 0: {
            // The language the configuration does not have now.
            CCustomTitleWidget* title = m_window->form()->customTitleWidget;
            if (CConfiguration::instance()->languageCode == 0)
                title->onActionLangEng();
            else
                title->onActionLangChs();
            say("language", QString::number(CConfiguration::instance()->languageCode));
            m_stage = 1;
            return;
        }
        case 1: {
            if (devices.isEmpty()) {
                manager->refreshDevices();
                return;
            }
            // A favourites list holding the first reader, saved as the list's menu does.
            auto* list = m_window->findChild<CDiscoveryDevicesForm*>();
            if (!list)
                return;
            const CRvDevicePtr first = devices.first();
            QJsonObject camera{{"key", first->getCameraKey()}, {"ip", first->getCameraIP()},
                               {"devicename", QStringLiteral("favourite reader")}};
            const QString draft = QDir::homePath() + QStringLiteral("/favourites-draft.json");
            QFile f(draft);
            if (!f.open(QIODevice::WriteOnly)
                || f.write(QJsonDocument(QJsonObject{{"Line 1", QJsonArray{camera}}}).toJson()) <= 0)
                return;
            f.close();
            list->readCollectRootsByConf(draft);
            QFile::remove(draft);
            list->writeCollectRootsToConf(QString());
            say("favourites", QString::number(list->collectRoots().size()));
            m_stage = 2;
            return;
        }
        case 2: {
            // Chosen in the list first, as a user does, then connected.
            if (!m_device) {
                m_device = devices.first();
                emit m_window->form()->centralWidget->select_device(m_device);
            }
            int connected = 0;
            for (const CRvDevicePtr& device : devices) {
                if (!device->isConnected())
                    device->openDevice(true);
                else
                    ++connected;
            }
            if (connected < devices.size())
                return;
            m_stage = 3;
            return;
        }
        case 3: {
            auto* history = m_window->findChild<CHistoryWidget*>();
            if (!history || !m_device)
                return;
            const int rows = recordRows(history->recordFilePath());
            if (rows < 1) {
                // Read codes: "Trigger once" of the video area, twice a second.
                auto* once = m_window->findChild<QToolButton*>(QStringLiteral("btnTriggerOnce"));
                if (once && once->isEnabled() && m_ticks % 10 == 0)
                    once->click();
                m_lastRecord = history->recordFilePath();
                return;
            }
            say("records", history->recordFilePath());
            // The LED panel of the reader that has a package.
            m_page = std::make_unique<CImageCommonSetting>();
            m_candidates = devices.values();
            m_stage = 4;
            return;
        }
        case 4: {
            if (m_asked && !m_page->lightLoaded())
                return;
            if (m_asked && m_page->hasLedPackage()) {
                say("led", CLightBase::pictureRoot() + QLatin1Char('/') + m_candidates.first()->getCameraIP());
                m_stage = 5;
                return;
            }
            if (m_asked)
                m_candidates.removeFirst();
            if (m_candidates.isEmpty()) {
                say("led", QStringLiteral("none"));
                m_stage = 5;
                return;
            }
            m_page->setDevice(m_candidates.first());
            m_asked = true;
            return;
        }
        default:
            m_page.reset();
            say("done", QString());
            m_timer.stop();
        }
    }

    QPointer<MainWindow> m_window;
    QTimer m_timer;
    int m_stage = 0;
    int m_ticks = 0;
    QString m_lastRecord;
    CRvDevicePtr m_device;
    QList<CRvDevicePtr> m_candidates;
    bool m_asked = false;
    std::unique_ptr<CImageCommonSetting> m_page;
};

void readBack(MainWindow& window)
{
    QTimer::singleShot(0, &window, [&window] {
        say("language", QString::number(CConfiguration::instance()->languageCode));
        auto* list = window.findChild<CDiscoveryDevicesForm*>();
        say("favourites", QString::number(list ? list->collectRoots().size() : -1));
        say("done", QString());
    });
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    STavrinHooks hooks;
    if (std::strcmp(mode, "write") == 0)
        hooks.afterShow = [](MainWindow& window) { new Writer(window); };
    else if (std::strcmp(mode, "read") == 0)
        hooks.afterShow = [](MainWindow& window) { readBack(window); };
    int one = 1;
    return runTavrin(one, argv, hooks);
}
