// The real program (runTavrin) driven from inside to an import under way: a reader
// connected, its configuration page, "Import" with a parameter file within every bound.
// 50 values into the file's writes the import prints "importing" and stands there until
// a quit is asked (the test's SIGTERM), so the signal finds the writes running on any
// machine, however busy. The file is written to the path in IMPORT_FILE for the reader's
// model.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/QuitSignals.h"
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
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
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

    static bool writeFile(const QString& path, const QString& model)
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root><Manifest><DeviceModel>" +
                          model.toUtf8() + "</DeviceModel></Manifest><CameraConfig>";
        text += QByteArray("<TarLuma type=\"int\" value=\"100\"/>").repeated(90000);
        text += "</CameraConfig></Root>";
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }

    void tick()
    {
        const QList<CRvDevicePtr> all = CDeviceManager::instance()->getDeviceMap().values();
        if (all.isEmpty()) {
            CDeviceManager::instance()->refreshDevices();
            return;
        }
        const CRvDevicePtr reader = all.first();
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
        CConfigManagement* page = area()->configPage(reader);
        if (!page) {
            emit m_window.form()->customTitleWidget->signalPushbuttonClicked(BUTTON_CFG_MANAGEMENT);
            return;
        }
        if (!m_importAsked) {
            m_importAsked = true;
            const QString path = QString::fromLocal8Bit(qgetenv("IMPORT_FILE"));
            if (!writeFile(path, reader->getModelName())) {
                say("file not written");
                return;
            }
            // The file dialog answers with the file; anything else is refused.
            tavrin::setDialogAnswerer([path](QDialog* dialog) {
                if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                    files->selectFile(path);
                    return int(QDialog::Accepted);
                }
                return int(QDialog::Rejected);
            });
            reader->setLoadProgress([](int64_t applied) {
                if (applied != 50)
                    return;
                say("importing");
                const QDeadlineTimer limit(120000);
                while (!tavrin::quitRequested() && !limit.hasExpired())
                    QThread::msleep(5);
            });
            QTimer::singleShot(0, page, [page] { page->on_btn_Import_clicked(); });
            m_timer.stop();
            return;
        }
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
    hooks.afterShow = [](MainWindow& window) { new Driver(window); };
    int one = 1;
    (void)argc;
    return runTavrin(one, argv, hooks);
}
