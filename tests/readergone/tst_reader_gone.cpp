// A reader that goes away while a dialog is open: every page and panel that opens a
// dialog, every kind of dialog they open, and the title bar's dialogs, each run in a real
// modal loop in the main window while the reader is closed, goes offline or the main
// window is closed. Each case ends without a crash, with the dialog gone, the page gone
// once the loop has returned, and nothing written to (or tried on) the reader after it
// went away.
#include "../common/DeviceFrames.h"
#include "../mainwindow/MainWindowFixture.h"

#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/RegionEdit/MutilCodeAutoTuneRoidialog.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"
#include "UnitCentralWidget/Pages/AlgorithmSettings.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/Pages/CommunicationSettings.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"
#include "UnitDeviceProperty/PropertyForm.h"
#include "UnitHistoryWidget/ReadCodeLogDialog.h"
#include "UnitMainWindow/CustomTitleWidget.h"

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Images/CaptureImage.h"

#include <qtpropertymanager.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QAction>
#include <QProgressDialog>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

// How long a test waits for what a simulated reader does (a stream starting or
// stopping, frames arriving, a dialog closing after it): a guard against a hang only.
// On a busy machine it takes what it takes; a passing wait returns on its condition.
constexpr int kReaderWaitMs = 60000;

using SimCamera = testsupport::SimReaders::SimCamera;

// The main window with one connected reader, current, in the expert model.
struct Setup {
    mwtest::Rig rig;
    QString key;
    CRvDevicePtr d;
    SimCamera cam;
    MainWindow* w = nullptr;

    bool make(const QString& model)
    {
        key = rig.readers.addGigE("RG0001", "127.0.56.1", model.toLatin1().constData());
        w = rig.show();
        d = key.isEmpty() ? nullptr : rig.readers.connect(key);
        cam = d ? rig.readers.camera(key) : nullptr;
        if (!cam)
            return false;
        emit area()->select_device(d);
        emit title()->sigChangeModel(WORK_MODEL_EXPERT);
        return w->currentDevice() == d;
    }
    CCentralWidget* area() const { return rig.ui().centralWidget; }
    CCustomTitleWidget* title() const { return rig.ui().customTitleWidget; }
    void showKind(int kind) { emit title()->signalPushbuttonClicked(EN_BUTTON_TYPE(kind)); }
    // A running stream in "FreeRun" that has delivered, as the region roads need. The
    // window's own stops and starts (of the layout and page chosen) end first, so none
    // ends this stream. The capture's wait is not under test: it waits as the test does.
    void live()
    {
        cam->setImageSize(640, 480);
        cam->setValueFromOtherClient("TriggerType", "FreeRun");
        d->captureImage().setWaitTimes(kReaderWaitMs, 1000);
        if (!QTest::qWaitFor([this] { return !d->isStreamStopping() && !d->isStreamStarting(); }, kReaderWaitMs))
            return; // the capture then fails, and the test says so
        d->startStream();
        testsupport::waitForFrames(d);
    }
};

// The oracle: from the reader's message 5 or 6 on, nothing reaches the simulated reader's
// write log and no write is tried on the device.
class Watch : public CObserver {
public:
    Watch(CRvDevicePtr device, SimCamera cam)
        : CObserver(QStringLiteral("readergone::Watch")), m_device(std::move(device)), m_cam(std::move(cam))
    {
        QObject::connect(m_device.get(), &CRvDevice::device_param_wrerr_event, &m_context,
                         [this](SParamWRErrArg arg, CRvDevicePtr) {
                             if (!gone)
                                 return;
                             std::lock_guard<std::mutex> lock(m_lock);
                             m_tried << arg.name;
                         },
                         Qt::DirectConnection);
        CDeviceManager::instance()->attach(this);
    }
    ~Watch() { CDeviceManager::detachIfAlive(this); }

    void update(CRvMessagePtr message) override
    {
        if (!message || message->getDevice() != m_device || gone)
            return;
        if (message->getType() == EN_MSG_DISCONNECTED || message->getType() == EN_MSG_CLOSED_OFFLINE) {
            m_logAtGone = int(m_cam->writeLog().size());
            gone = true;
            // These messages reach the observers on the GUI thread.
            if (QThread::currentThread() == qApp->thread() && onGone)
                onGone();
        }
    }
    QStringList writtenAfter() const
    {
        QStringList out;
        const auto log = m_cam->writeLog();
        for (size_t i = size_t(m_logAtGone.load()); i < log.size(); ++i)
            out << QString::fromStdString(std::string(log[i].c_str()));
        return out;
    }
    QStringList triedAfter() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_tried;
    }

    std::atomic<bool> gone{false};
    std::function<void()> onGone;

private:
    CRvDevicePtr m_device;
    SimCamera m_cam;
    QObject m_context;
    std::atomic<int> m_logAtGone{0};
    mutable std::mutex m_lock;
    QStringList m_tried;
};

// Runs every dialog in a real modal loop. Once the dialog under test (by class) is on
// screen, its screen is saved and the reader goes away. Other message boxes are answered
// at once; file dialogs that are not under test pick `chosenFile`; progress and wait
// dialogs close themselves. A loop still running after 20 s is ended and reported.
class Driver {
public:
    explicit Driver(QString target) : m_target(std::move(target)), m_scope([this](QDialog* d) { return answer(d); })
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
    }

    std::function<void()> goAway;
    std::function<bool()> readerGone;
    QPointer<QWidget> page; // the page or panel the dialog belongs to (null: the title bar's)
    QString chosenFile;
    QString screen;

    void start()
    {
        m_hadPage = !page.isNull();
        m_poll.start();
    }

    bool fired = false;
    bool openWhenGone = false; // the dialog was still open when the reader went
    bool watchdog = false;
    bool pageDeletedInLoop = false;
    bool targetLoopEnded = false;
    bool pageAliveAtLoopEnd = false;
    bool pageHiddenAtLoopEnd = false;
    QPointer<QWidget> target;
    QStringList afterGone; // dialogs run after the reader went away
    QStringList answered;  // the other dialogs answered, with their texts

    QString answeredText() const { return answered.join(QStringLiteral(" | ")); }

private:
    void poll()
    {
        if (!fired) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !w->inherits(m_target.toLatin1().constData()))
                    continue;
                target = w;
                fired = true;
                if (!screen.isEmpty())
                    testsupport::saveScreen(w, screen);
                goAway();
                return;
            }
            return;
        }
        // The page may go only once the loop on its dialog has returned.
        if (m_hadPage && page.isNull() && target && target->isVisible())
            pageDeletedInLoop = true;
    }

    int answer(QDialog* d)
    {
        if (readerGone && readerGone())
            afterGone << QString::fromLatin1(d->metaObject()->className());
        if (d->inherits(m_target.toLatin1().constData()))
            return runLoop(d);
        QStringList texts;
        for (const QLabel* label : d->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        answered << QString::fromLatin1(d->metaObject()->className()) + ": " + texts.join(QLatin1Char(' '));
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            if (chosenFile.isEmpty())
                return QDialog::Rejected;
            files->selectFile(chosenFile);
            return QDialog::Accepted;
        }
        if (qobject_cast<QProgressDialog*>(d) || qobject_cast<CWaitDialog*>(d))
            return runLoop(d);
        return QDialog::Rejected;
    }

    int runLoop(QDialog* d)
    {
        QPointer<QDialog> guard(d);
        QTimer dog;
        dog.setSingleShot(true);
        QObject::connect(&dog, &QTimer::timeout, [this, guard] {
            if (guard && guard->isVisible()) {
                watchdog = true;
                guard->reject();
            }
        });
        dog.start(60000); // a hang, not a slow close: a sanitized build on a busy machine takes seconds
        const int result = d->QDialog::exec();
        if (guard && guard.data() == target.data()) {
            targetLoopEnded = true;
            pageAliveAtLoopEnd = !page.isNull();
            pageHiddenAtLoopEnd = page && !page->isVisible();
        }
        return result;
    }

    QString m_target;
    QTimer m_poll;
    bool m_hadPage = false;
    tavrin::ScopedDialogAnswerer m_scope;
};

enum Away { Closed, Offline, WindowClosed };
const char* const kAwayNames[] = {"reader closed", "reader offline", "main window closed"};

// One dialog a page (or the title bar) opens.
struct Case {
    const char* name;
    const char* model;
    int kind;            // page button pressed first
    const char* target;  // class of the dialog under test
    std::function<void(Setup&, Driver&)> prepare;
    std::function<QWidget*(Setup&)> page;
    std::function<void(Setup&)> open; // runs queued, as a click would
};

const char* const kG3 = "SimReader-G3.json";
const char* const kG1 = "SimReader-G1.json";

QWidget* readingPage(Setup& s) { return s.area()->algorithmPage(s.d); }
QWidget* imagePage(Setup& s) { return s.area()->imagePage(s.d); }
QWidget* autoTunePage(Setup& s) { return s.area()->autoTunePage(s.d); }
QWidget* communicationPage(Setup& s) { return s.area()->communicationPage(s.d); }
QWidget* configPage(Setup& s) { return s.area()->configPage(s.d); }
QWidget* propertyPage(Setup& s) { return s.area()->propertyForm()->page(s.d); }
CConfigManagement* config(Setup& s) { return s.area()->configPage(s.d); }

void liveStream(Setup& s, Driver&) { s.live(); }
void notFreeRun(Setup& s, Driver&) { s.cam->setValueFromOtherClient("TriggerType", "Continuous"); }
void nothing(Setup&, Driver&) {}

const QVector<Case>& cases()
{
    static const QVector<Case> all{
        {"code reading: ROI dialog", kG3, 2, "ROIDialog", liveStream, readingPage,
         [](Setup& s) { s.area()->algorithmPage(s.d)->editROI(QStringLiteral("BarCodeROI")); }},
        {"code reading: region editor", kG3, 2, "RegionRoi", liveStream, readingPage,
         [](Setup& s) { s.area()->algorithmPage(s.d)->detailedSetting()->on_pushButton_ROI_clicked(); }},
        {"code reading: message box", kG3, 2, "CCommonMessageBox", notFreeRun, readingPage,
         [](Setup& s) { s.area()->algorithmPage(s.d)->editROI(QStringLiteral("BarCodeROI")); }},
        {"image: ROI dialog", kG3, 1, "ROIDialog", liveStream, imagePage,
         [](Setup& s) { s.area()->imagePage(s.d)->commonSetting()->on_btnAutoFocusROI_clicked(); }},
        {"image: message box", kG3, 1, "CCommonMessageBox", notFreeRun, imagePage,
         [](Setup& s) { s.area()->imagePage(s.d)->commonSetting()->on_btnAutoLightROI_clicked(); }},
        {"auto-tune: auto-tune ROI dialog", kG3, 11, "MutilCodeAutoTuneRoidialog", liveStream, autoTunePage,
         [](Setup& s) { s.area()->autoTunePage(s.d)->on_btn_MutilCodeTune_clicked(); }},
        {"auto-tune: message box", kG3, 11, "CCommonMessageBox", nothing, autoTunePage,
         [](Setup& s) { s.area()->autoTunePage(s.d)->on_btn_MutilCodeTune_clicked(); }},
        {"communication: message box", kG3, 3, "CCommonMessageBox", nothing, communicationPage,
         [](Setup& s) {
             // A parameter control's refusal, shown on the main window.
             auto* edit = s.area()->communicationPage(s.d)->findChild<QWidget*>("TransferServerIPAddress_wg")
                              ->findChild<QLineEdit*>();
             edit->setText(QStringLiteral("10.1.2.300"));
             QTest::keyClick(edit, Qt::Key_Return);
         }},
        {"configuration: multi-configuration dialog", kG1, 6, "CMultiConfigDialog", nothing, configPage,
         [](Setup& s) { config(s)->on_btnMultiConfigSetting_clicked(); }},
        {"configuration: user-set group dialog", kG1, 6, "CMoreConfig", nothing, configPage,
         [](Setup& s) { config(s)->on_btnMoreCfg_clicked(); }},
        {"configuration: message box", kG1, 6, "CCommonMessageBox", nothing, configPage,
         [](Setup& s) { config(s)->on_btn_RestartDevice_clicked(); }},
        {"configuration: file dialog", kG1, 6, "QFileDialog", nothing, configPage,
         [](Setup& s) { config(s)->on_btn_Export_clicked(); }},
        {"configuration: busy dialog", kG1, 6, "LoadingWidget",
         [](Setup& s, Driver& driver) {
             driver.chosenFile = s.rig.readers.program().path("export.xml");
             // Every read takes a while: the export is still running when the reader goes.
             s.cam->setReadDelayMs(20);
         },
         configPage, [](Setup& s) { config(s)->on_btn_Export_clicked(); }},
        {"property window: message box", kG3, 8, "CCommonMessageBox", nothing, propertyPage,
         [](Setup& s) { s.area()->propertyForm()->page(s.d)->on_btnReset_clicked(); }},
        {"property window: refusal box", kG3, 8, "CCommonMessageBox", nothing, propertyPage,
         [](Setup& s) {
             // As the tree's editor does; the box is shown on the main window.
             CPropertyFeaturesForm* form = s.area()->propertyForm()->page(s.d);
             form->textManager()->setValue(form->propertyByName(QStringLiteral("NTPServerIPAddress")),
                                           QStringLiteral("10.1.2.300"));
         }},
        {"title bar: five dialogs and a file dialog", kG3, 0, "QFileDialog",
         [](Setup& s, Driver&) {
             const QByteArray list = "Count=1\r\nTime=1700000001&Len=12&Name=a.Log\r\n";
             s.cam->setBlock(0x30001, Corvan::Infra::TVector<uint8_t>(list.begin(), list.end()));
             // As the menus open them.
             for (const char* entry : {"Image Save", "TFTP Mode", "NTP", "FTP Mode"})
                 s.title()->action(QLatin1String(entry))->trigger();
             s.title()->onLogClicked();
         },
         nullptr,
         [](Setup& s) {
             readCodeLogDialog* log = s.title()->readCodeLog();
             log->logList()->topLevelItem(0)->setSelected(true);
             log->btnExportClicked();
         }},
    };
    return all;
}

bool ownedBy(const QObject* object, const QObject* owner)
{
    for (const QObject* o = object ? object->parent() : nullptr; o; o = o->parent())
        if (o == owner)
            return true;
    return false;
}

QList<QDialog*> titleDialogs(Setup& s)
{
    CCustomTitleWidget* t = s.title();
    return {t->settingDialog(), t->tftpDialog(), t->ntpDialog(), t->ftpDialog(), t->readCodeLog()};
}

} // namespace

class TestReaderGone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        mwtest::applySkin();
        // Qt keeps the first user settings folder it finds for the whole process; the file
        // dialogs' own settings go to the test's work folder, not to a scratch folder of a row.
        qputenv("XDG_CONFIG_HOME", QDir::current().absoluteFilePath(QStringLiteral("xdg")).toUtf8());
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value(QStringLiteral("FileDialog/qtVersion"));
    }

    void dialogOpenWhenTheReaderGoes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("away");
        // The AddressSanitizer copy takes each way of going once per three dialogs, in turn:
        // every dialog and every way are still run, in a third of the time.
        const bool inTurn = qEnvironmentVariableIsSet("READER_GONE_AWAY_IN_TURN");
        for (int row = 0; row < cases().size(); ++row)
            for (int away : {Closed, Offline, WindowClosed})
                if (!inTurn || row % 3 == away)
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(cases()[row].name, kAwayNames[away])))
                        << row << away;
    }

    void dialogOpenWhenTheReaderGoes()
    {
        QFETCH(int, row);
        QFETCH(int, away);
        const Case& c = cases()[row];
        Setup s;
        QVERIFY(s.make(c.model));
        if (c.kind)
            s.showKind(c.kind);
        Driver driver(c.target);
        c.prepare(s, driver);
        if (c.page) {
            QTRY_VERIFY_WITH_TIMEOUT(c.page(s), kReaderWaitMs);
            driver.page = c.page(s);
        }
        if (c.kind == 8) // the tree has loaded
            QTRY_VERIFY_WITH_TIMEOUT(!s.area()->propertyForm()->page(s.d)->isLoading(), kReaderWaitMs);
        if (!c.page)
            for (QDialog* dialog : titleDialogs(s))
                QVERIFY2(dialog->isVisible(), dialog->metaObject()->className());

        Watch watch(s.d, s.cam);
        driver.readerGone = [&watch] { return watch.gone.load(); };
        watch.onGone = [&driver] { driver.openWhenGone = driver.target && driver.target->isVisible(); };
        if (away == Closed)
            driver.screen = QCoreApplication::applicationName() + "-" +
                            QString::fromLatin1(c.name).toLower().replace(QRegularExpression("[^a-z]+"), "-");
        driver.goAway = [&s, away] {
            if (away == Closed) {
                s.d->closeDevice(false);
            } else if (away == Offline) {
                s.cam->setOnline(false);
            } else {
                s.d->setConfigSaved(true); // the save question has tests of its own
                s.w->close();
            }
        };
        driver.start();
        QTimer::singleShot(0, s.w, [&s, &c] { c.open(s); });

        QTRY_VERIFY2_WITH_TIMEOUT(driver.fired, qPrintable("answered: " + driver.answeredText()), kReaderWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(watch.gone, kReaderWaitMs);
        // The reader's going also ends the transfer (its reads fail): the busy dialog may
        // close before the disconnection reaches the pages; either order ends well.
        if (qstrcmp(c.target, "LoadingWidget") != 0)
            QVERIFY(driver.openWhenGone);
        // The dialog is gone, closed by the program and not by the watchdog.
        QTRY_VERIFY_WITH_TIMEOUT(driver.target.isNull() || !driver.target->isVisible(), kReaderWaitMs);
        QVERIFY(!driver.watchdog);
        if (c.page) {
            // The page stayed, hidden, until the loop on its dialog had returned; then it went.
            QVERIFY(!driver.pageDeletedInLoop);
            if (qstrcmp(c.target, "LoadingWidget") != 0) {
                QVERIFY(driver.targetLoopEnded);
                QVERIFY(driver.pageAliveAtLoopEnd);
                QVERIFY(driver.pageHiddenAtLoopEnd);
            }
            QTRY_VERIFY_WITH_TIMEOUT(driver.page.isNull(), kReaderWaitMs);
        } else {
            QVERIFY(driver.targetLoopEnded);
            for (QDialog* dialog : titleDialogs(s))
                QVERIFY2(!dialog->isVisible(), dialog->metaObject()->className());
        }
        // A dialog of the page that stays in memory (the region editors) goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(driver.target.isNull() || !c.page, kReaderWaitMs);
        if (away == WindowClosed)
            QTRY_VERIFY_WITH_TIMEOUT(!s.w->isVisible(), kReaderWaitMs);

        // Nothing more happens with the reader: no write, no try, no new dialog.
        QTest::qWait(100);
        QCOMPARE(watch.writtenAfter(), QStringList());
        QCOMPARE(watch.triedAfter(), QStringList());
        QCOMPARE(driver.afterGone, QStringList());
        s.rig.window.reset();
        QCOMPARE(watch.writtenAfter(), QStringList());
    }

    // The region dialogs are the pages' own: each use replaces (deletes) the dialog of
    // the last use, the last one goes with the page, and nothing is deleted twice.
    void regionDialogsBelongToTheirPage()
    {
        Setup s;
        QVERIFY(s.make(kG3));
        s.live();
        QList<QPointer<QDialog>> seen;
        tavrin::ScopedDialogAnswerer answer([&seen](QDialog* d) {
            seen << d;
            return int(QDialog::Rejected);
        });
        const QList<QPair<int, std::function<void()>>> uses{
            {2, [&s] { s.area()->algorithmPage(s.d)->editROI(QStringLiteral("BarCodeROI")); }},
            {2, [&s] { s.area()->algorithmPage(s.d)->detailedSetting()->on_pushButton_ROI_clicked(); }},
            {1, [&s] { s.area()->imagePage(s.d)->commonSetting()->on_btnAutoFocusROI_clicked(); }},
            {11, [&s] { s.area()->autoTunePage(s.d)->on_btn_MutilCodeTune_clicked(); }},
        };
        QList<QPointer<QWidget>> pages;
        for (const auto& use : uses) {
            s.showKind(use.first);
            QWidget* page = s.area()->stack()->currentWidget();
            pages << page;
            seen.clear();
            use.second();
            use.second();
            QCOMPARE(seen.size(), 2);
            QVERIFY2(seen[0].isNull(), "the first dialog is replaced by the second");
            QVERIFY(seen[1]);
            QVERIFY(!seen[1]->isVisible());
            QVERIFY(ownedBy(seen[1], page));
            pages << QPointer<QWidget>(seen[1].data()); // goes with its page
        }
        s.d->closeDevice(true);
        for (const QPointer<QWidget>& p : pages)
            QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 10000);
    }

    // A disconnection message hides the auto-tune page's region dialog, which ends its
    // modal loop and its live picture, while the page itself stays.
    void autoTunePageHidesItsRegionDialog()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("RG0002", "127.0.56.2", kG3);
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        SimCamera cam = sims.camera(key);
        cam->setImageSize(640, 480);
        cam->setValueFromOtherClient("TriggerType", "FreeRun");
        QVERIFY(d->startStream());
        CAutoSetting page(d);
        QPointer<MutilCodeAutoTuneRoidialog> dialog;
        bool capturing = false, watchdog = false;
        tavrin::ScopedDialogAnswerer answer([&](QDialog* dlg) {
            dialog = qobject_cast<MutilCodeAutoTuneRoidialog*>(dlg);
            QTimer::singleShot(0, dlg, [&] {
                capturing = dialog && dialog->isCapturing();
                testsupport::saveScreen(dialog, QCoreApplication::applicationName() + "-autotune-dialog");
                CDeviceManager::instance()->on_Device_Status_Changed(EN_MSG_DISCONNECTED, d);
            });
            QTimer::singleShot(10000, dlg, [&watchdog, dlg] {
                watchdog = true;
                dlg->reject();
            });
            return dlg->QDialog::exec();
        });
        page.on_btn_MutilCodeTune_clicked();
        QVERIFY(dialog);
        QVERIFY(capturing);
        QVERIFY(!watchdog);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->isCapturing());
        QCOMPARE(page.regionDialog(), dialog.data());
        d->stopStream();
    }
};

QTEST_MAIN(TestReaderGone)
#include "tst_reader_gone.moc"
