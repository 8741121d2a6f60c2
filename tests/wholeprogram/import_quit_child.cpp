// The real program (runTavrin) driven from inside to an import that takes long: a
// reader connected, its configuration page, "Import" with a parameter file within
// every bound whose many values the reader refuses (each tried twice: the retry that
// writes nothing new ends the retries).
// Prints "importing" once the file's writes run; the test then sends SIGTERM.
// The file is written to the path in IMPORT_FILE for the reader's model.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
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
        text += QByteArray("<TarLuma type=\"int\" value=\"not a number\"/>").repeated(90000);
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
            QTimer::singleShot(0, page, [page] { page->on_btn_Import_clicked(); });
            return;
        }
        if (!m_busy.isValid())
            if (auto* busy = qobject_cast<LoadingWidget*>(QApplication::activeModalWidget())) {
                m_busy.start();
                std::printf("busy: %s\n", busy->text().toLocal8Bit().constData());
            }
        // The file parsed, the parameter updates stopped for its writes: a while into them.
        CParamUpdateThread* updates = reader->paramUpdateThread();
        const bool writing = m_busy.isValid() && m_sawUpdates && !(updates && updates->isRunning());
        m_sawUpdates = m_sawUpdates || (updates && updates->isRunning());
        if (writing && !m_writes.isValid())
            m_writes.start();
        if (m_writes.isValid() && m_writes.elapsed() > 100) {
            say("importing");
            m_timer.stop();
        }
    }

    MainWindow& m_window;
    QTimer m_timer;
    bool m_connectAsked = false;
    bool m_expertAsked = false;
    bool m_importAsked = false;
    QElapsedTimer m_busy;
    QElapsedTimer m_writes;
    bool m_sawUpdates = false;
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
