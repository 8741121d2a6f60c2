// The real program (runTavrin) driven from inside to a reader's Config Management page
// and, by IMPORT_QUIT_STAGE, to where a test's SIGTERM finds it:
//   writes    (default) "Import" with a long parameter file within every bound; 50 values
//             into the writes the import prints "importing" and stands there until a quit
//             is asked, so the signal finds the writes running on any machine
//   result    "Import" with a short file; the result box stays open ("box open <text>")
//   failed    "Import" with a file of another model; the failure box stays open
//   question  "Import" with a short file; the result box is answered, the question to save
//             the user set stays open
//   connecting as result, and as the box opens a second reader's connect begins (the
//             test starts two readers)
//   page      the Config Management page open, nothing asked
//   settings  the first settings page open, nothing asked
// "box closed <result>" follows a box's end. The import file is written to the path in
// IMPORT_FILE for the reader's model. At its end the child prints the import reader's writes
// from the quit's request on that are not its close's own ("late write <key> <write>"),
// the transfer register's last write, then "writes checked <key>".
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "Ostrakam/Simulator.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

void say(const QString& what)
{
    std::printf("%s\n", what.toUtf8().constData());
    std::fflush(stdout);
}

QString stage()
{
    const QString s = qEnvironmentVariable("IMPORT_QUIT_STAGE");
    return s.isEmpty() ? QStringLiteral("writes") : s;
}

// Each simulated reader's count of writes when the quit was asked, and when its close began.
QMutex gMarkLock;
std::map<std::string, std::size_t> gWritesAtQuit, gWritesAtClose;
// The import's slot has returned (or none runs): what the window does after the quit is done.
std::atomic<bool> gWindowDone{true};

// The import's reader (a second one connects in its own time).
std::string gReaderKey;

void markWrites(std::map<std::string, std::size_t>& marks)
{
    using Corvan::GenICam::Sim::CSimulator;
    QMutexLocker lock(&gMarkLock);
    if (!marks.empty() || gReaderKey.empty())
        return;
    if (const auto camera = CSimulator::instance().camera(gReaderKey))
        marks[gReaderKey] = camera->writeLog().size();
}

// Writes since the quit's request: none before the close begins; then the close's own, an
// open transfer's end (the transfer register, the main switch) right before the message
// channel's close, and nothing after. Each other one is a "late write <key> <write>"; then
// the transfer register's last write ("transfer register <write>") and "writes checked <key>".
void printLateWrites()
{
    using Corvan::GenICam::Sim::CSimulator;
    QMutexLocker lock(&gMarkLock);
    for (const auto& mark : gWritesAtQuit) {
        const auto camera = CSimulator::instance().camera(mark.first);
        if (!camera)
            continue;
        const auto writes = camera->writeLog();
        const auto began = gWritesAtClose.find(mark.first);
        const std::size_t close = began == gWritesAtClose.end() ? writes.size() : began->second;
        std::size_t channelOff = writes.size();
        for (std::size_t i = close; i < writes.size() && channelOff == writes.size(); ++i)
            if (writes[i] == "reg 0xB00=0x0")
                channelOff = i;
        std::size_t closeOwn = channelOff;
        while (closeOwn > close &&
               (writes[closeOwn - 1] == "reg 0xCCEDDD93=0x0" || writes[closeOwn - 1] == "MainSwitchEnable=true"))
            --closeOwn;
        for (std::size_t i = mark.second; i < writes.size(); ++i)
            if (i < closeOwn || i > channelOff)
                std::printf("late write %s %s\n", mark.first.c_str(), writes[i].c_str());
        std::string transfer = "none";
        for (const auto& write : writes)
            if (write.rfind("reg 0xCCEDDD93=", 0) == 0)
                transfer = write;
        std::printf("transfer register %s\nwrites checked %s\n", transfer.c_str(), mark.first.c_str());
    }
    std::fflush(stdout);
}

QString boxText(QDialog* dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

class Driver : public QObject {
public:
    explicit Driver(MainWindow& window) : QObject(&window), m_window(window)
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start();
    }

private:
    CCentralWidget* area() const { return m_window.form()->centralWidget; }

    static bool writeFile(const QString& path, const QString& model, int values)
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root><Manifest><DeviceModel>" +
                          model.toUtf8() + "</DeviceModel></Manifest><CameraConfig>";
        text += QByteArray("<TarLuma type=\"int\" value=\"100\"/>").repeated(values);
        text += "</CameraConfig></Root>";
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }

    // The box that stays open runs its real modal loop; the others are answered.
    static int answer(QDialog* dialog, const QString& path, const QString& stage, const CRvDevicePtr& other)
    {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            files->selectFile(path);
            return int(QDialog::Accepted);
        }
        const QString text = boxText(dialog);
        const bool question = text.contains(QLatin1String("save the current properties"));
        if (question != (stage == QLatin1String("question"))) {
            say(QStringLiteral("box answered ") + text);
            return int(QDialog::Accepted);
        }
        if (other)
            other->openDevice(false);
        say(QStringLiteral("box open ") + text);
        const int result = dialog->QDialog::exec();
        say(QStringLiteral("box closed %1").arg(result));
        return result;
    }

    void tick()
    {
        const QList<CRvDevicePtr> all = CDeviceManager::instance()->getDeviceMap().values();
        if (all.size() < std::max(1, qEnvironmentVariableIntValue("OSTRAKAM_SIMULATED_CAMERAS"))) {
            CDeviceManager::instance()->refreshDevices();
            return;
        }
        const CRvDevicePtr reader = all.first();
        {
            QMutexLocker lock(&gMarkLock);
            gReaderKey = reader->getCameraKey().toStdString();
        }
        if (!reader->isConnected()) {
            if (!m_connectAsked) {
                m_connectAsked = true;
                QTreeWidgetItem* row = area()->deviceForm()->findDeviceItem(reader);
                QTreeWidget* tree = area()->deviceForm()->deviceList();
                if (row)
                    QTimer::singleShot(0, tree, [tree, row] { emit tree->itemDoubleClicked(row, 1); });
                else
                    m_connectAsked = false;
            }
            return;
        }
        if (CApplicationState::instance()->workModel() != WORK_MODEL_EXPERT) {
            if (!m_expertAsked) {
                m_expertAsked = true;
                emit area()->select_device(reader);
                QPushButton* single = m_window.form()->videoManagerForm->ui()->btnSingleDevice;
                QTimer::singleShot(0, single, [single] { single->click(); });
            }
            return;
        }
        const QString stage = ::stage();
        if (stage == QLatin1String("settings")) {
            emit m_window.form()->customTitleWidget->signalPushbuttonClicked(BUTTON_SCAN_SETTING);
            m_timer.stop();
            QTimer::singleShot(500, this, [] { say(QStringLiteral("page open")); });
            return;
        }
        CConfigManagement* page = area()->configPage(reader);
        if (!page) {
            emit m_window.form()->customTitleWidget->signalPushbuttonClicked(BUTTON_CFG_MANAGEMENT);
            return;
        }
        if (stage == QLatin1String("page")) {
            m_timer.stop();
            QTimer::singleShot(500, this, [] { say(QStringLiteral("page open")); });
            return;
        }
        if (m_importAsked)
            return;
        m_importAsked = true;
        const QString path = QString::fromLocal8Bit(qgetenv("IMPORT_FILE"));
        const bool writes = stage == QLatin1String("writes");
        const QString model = stage == QLatin1String("failed") ? QStringLiteral("SimReader-Other") : reader->getModelName();
        if (!writeFile(path, model, writes ? 90000 : 20)) {
            say(QStringLiteral("file not written"));
            return;
        }
        const CRvDevicePtr other = stage == QLatin1String("connecting") ? all.value(1) : CRvDevicePtr();
        tavrin::setDialogAnswerer([path, stage, other](QDialog* dialog) { return answer(dialog, path, stage, other); });
        if (writes)
            reader->setLoadProgress([](int64_t applied) {
                if (applied != 50)
                    return;
                say(QStringLiteral("importing"));
                const QDeadlineTimer limit(120000);
                while (!tavrin::quitRequested() && !limit.hasExpired())
                    QThread::msleep(5);
            });
        gWindowDone = false;
        QTimer::singleShot(0, page, [page] {
            page->on_btn_Import_clicked();
            gWindowDone = true;
        });
        m_timer.stop();
    }

    MainWindow& m_window;
    QTimer m_timer;
    bool m_connectAsked = false;
    bool m_expertAsked = false;
    bool m_importAsked = false;
};

} // namespace

int main(int argc, char* argv[])
{
    STavrinHooks hooks;
    hooks.afterShow = [](MainWindow& window) {
        new Driver(window);
        auto previous = std::make_shared<tavrin::QuitHandler>();
        *previous = tavrin::setQuitHandler([previous](bool interactive) {
            markWrites(gWritesAtQuit);
            if (*previous)
                (*previous)(interactive);
        });
        // The readers' close waits (bounded) until the window is done with the import, so
        // whatever the window writes after the quit comes before the close's own writes.
        QObject::connect(CDisconnectAllThread::instance(), &CDisconnectAllThread::closeAllBegin,
                         CDisconnectAllThread::instance(), [] {
                             const QDeadlineTimer limit(3000);
                             while (!gWindowDone && !limit.hasExpired())
                                 QThread::msleep(2);
                             markWrites(gWritesAtClose);
                         }, Qt::DirectConnection);
    };
    int one = 1;
    (void)argc;
    const int result = runTavrin(one, argv, hooks);
    printLateWrites();
    return result;
}
