// Boxes open over what opened them on a real X server with openbox managing the windows,
// as a user runs the program: the boxes of the title bar's dialogs (the TFTP dialog's
// "TFTP Server is not enable!", the FTP dialog's waiting, failure and closed boxes, the
// lock's wrong-password box) and the main window's own. Where a window stands is asked of
// the X server, and Qt must know the same place (its next resize goes there). Each flow
// runs several times: the window manager's notices race with the program's. Screens:
// devlist-boxes-*.
#include "MainWindowFixture.h"
#include "OpenboxManager.h"
#include "XServerPlace.h"
#include "XvfbServer.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_display; // empty: no Xvfb on this machine

using WindowManager = testsupport::OpenboxManager;

struct XServer : testsupport::XServer {
    XServer() : testsupport::XServer(g_display) {}
};
using testsupport::settledPlace;

// One box as it stood once settled: on the X server, as Qt knows it, and its opener's.
struct Placed {
    QString text;
    QRect shown;  // on the X server
    QRect known;  // Qt's geometry
    QRect opener; // the window it was opened from, on the X server
};

// Shows each message box as the modal run would, waits until it stands still, notes
// where it stands and closes it with its first button (or Cancel when asked).
class BoxWatcher {
public:
    explicit BoxWatcher(const XServer& x) : m_x(x), m_scope([this](QDialog* d) { return answer(d); }) {}
    QList<Placed> boxes;
    QString screenPrefix;
    std::function<int(QDialog*)> others; // dialogs that are no message box

private:
    int answer(QDialog* d)
    {
        auto* msg = d->findChild<QLabel*>(QStringLiteral("lbMsg"));
        if (!msg)
            return others ? others(d) : int(QDialog::Rejected);
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("box not exposed");
        Placed p;
        p.text = msg->text();
        p.shown = settledPlace(m_x, d);
        p.known = d->geometry();
        QWidget* opener = d->parentWidget() ? d->parentWidget()->window() : nullptr;
        p.opener = opener ? m_x.place(opener) : QRect();
        if (!screenPrefix.isEmpty() && opener) {
            // What the screen shows: the opener with its box over it.
            const QRect around = p.opener.united(p.shown).adjusted(-20, -20, 20, 20);
            QDir().mkpath(testsupport::screensFolder());
            QGuiApplication::primaryScreen()
                ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                .save(testsupport::screensFolder() + "/" + screenPrefix + ".png");
            screenPrefix.clear();
        }
        boxes << p;
        d->hide();
        // A question is declined: the flows only open boxes.
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        return cancel && !cancel->isHidden() ? int(tavrin::MsgCancel) : int(tavrin::MsgOk);
    }
    const XServer& m_x;
    tavrin::ScopedDialogAnswerer m_scope;
};

// The box stands over its opener, and Qt knows where.
QString misplaced(const Placed& p)
{
    const QString where = QStringLiteral("'%1': box on screen %2,%3 %4x%5, Qt has %6,%7, opener %8,%9 %10x%11")
                              .arg(p.text)
                              .arg(p.shown.x()).arg(p.shown.y()).arg(p.shown.width()).arg(p.shown.height())
                              .arg(p.known.x()).arg(p.known.y())
                              .arg(p.opener.x()).arg(p.opener.y()).arg(p.opener.width()).arg(p.opener.height());
    if (!p.opener.isValid() || !p.shown.isValid())
        return where + QStringLiteral(" (not found)");
    if (!p.opener.contains(p.shown.center()))
        return where + QStringLiteral(" (not over its opener)");
    if (p.known.topLeft() != p.shown.topLeft())
        return where + QStringLiteral(" (Qt places it elsewhere)");
    return QString();
}

} // namespace

class TestBoxesPlaced : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString why = testsupport::missingWindowSystem(g_display); !why.isEmpty())
            QSKIP(qPrintable(why));
        mwtest::applySkin();
    }

    void boxesStandOverTheirDialogs_data()
    {
        QTest::addColumn<int>("language"); // 1 English, 0 Chinese
        QTest::newRow("English") << 1;
        QTest::newRow("Chinese") << 0;
    }
    void boxesStandOverTheirDialogs()
    {
        QFETCH(int, language);
        const QString lang = language ? QStringLiteral("-en") : QStringLiteral("-zh");
        mwtest::Rig rig;
        WindowManager wm;
        QVERIFY2(wm.start(rig.readers.program().root()), "openbox did not start");
        XServer x;
        const QString key = rig.readers.addGigE("BOXES", "127.0.10.50");
        MainWindow* w = rig.make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setGeometry(QRect(200, 120, 1200, 750));
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), QRect(200, 120, 1200, 750), 5000);
        w->applyLanguage(language);
        CCustomTitleWidget* bar = rig.ui().customTitleWidget;
        BoxWatcher watcher(x);
        constexpr int kRounds = 4;

        // The main window's own box.
        for (int round = 0; round < kRounds; ++round) {
            watcher.screenPrefix = round ? QString() : QStringLiteral("devlist-boxes-main") + lang;
            bar->action(QStringLiteral("Interface Lock"))->trigger();
        }

        // The TFTP dialog's box, over the dialog the title bar opened.
        const CRvDevicePtr device = rig.readers.connect(key);
        QVERIFY(device);
        w->OnSelectDevice(device);
        for (int round = 0; round < kRounds; ++round) {
            bar->onTFTPSetting();
            TFTPDialog* tftp = bar->tftpDialog();
            QVERIFY(tftp && tftp->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(tftp));
            watcher.screenPrefix = round ? QString() : QStringLiteral("devlist-boxes-tftp") + lang;
            tftp->findChild<QPushButton*>(QStringLiteral("btn_openFile"))->click();
            tftp->hide();
        }

        // The FTP dialog's waiting box and the boxes of a start that fails (a server that
        // never greets) and of a stop.
        const QString server = rig.readers.program().path("silent-ftp-server");
        {
            QFile script(server);
            QVERIFY(script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\nexec sleep 5\n") > 0);
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        for (int round = 0; round < kRounds; ++round) {
            FtpServerOptions options;
            options.programName = QStringLiteral("silent-ftp-server");
            options.programDir = rig.readers.program().root();
            options.workingDir = rig.readers.program().root();
            options.address = QStringLiteral("127.0.0.1");
            options.port = QStringLiteral("2121");
            options.startWaitMs = 1500;
            auto ftp = std::make_unique<FtpDialog>(options, bar);
            ftp->show();
            QVERIFY(QTest::qWaitForWindowExposed(ftp.get()));
            ftp->findChild<QLineEdit*>(QStringLiteral("line_RootDir"))->setText(rig.readers.program().root());
            ftp->findChild<QLineEdit*>(QStringLiteral("line_UserName"))->setText(QStringLiteral("reader"));
            ftp->findChild<QLineEdit*>(QStringLiteral("line_Password"))->setText(QStringLiteral("reader"));
            // The waiting box: noted while it runs.
            QList<Placed> waits;
            QTimer poll;
            connect(&poll, &QTimer::timeout, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* loading = qobject_cast<LoadingWidget*>(top); loading && loading->isVisible() && waits.isEmpty()) {
                        Placed p;
                        p.text = loading->text();
                        p.shown = settledPlace(x, loading);
                        p.known = loading->geometry();
                        p.opener = x.place(ftp.get());
                        waits << p;
                    }
            });
            poll.start(20);
            watcher.screenPrefix = round ? QString() : QStringLiteral("devlist-boxes-ftp-start") + lang;
            ftp->startFtpServer();
            poll.stop();
            watcher.screenPrefix = round ? QString() : QStringLiteral("devlist-boxes-ftp-closed") + lang;
            ftp->stopFtpServer();
            QCOMPARE(waits.size(), 1);
            for (const Placed& p : waits)
                QVERIFY2(misplaced(p).isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + misplaced(p)));
        }

        // The lock's wrong-password box, over the lock dialog.
        CConfiguration* config = CConfiguration::instance();
        const QString before = config->storedUserPassword();
        config->setUserPassword(QStringLiteral("Right#2026ab"));
        config->configLock = true;
        watcher.others = [&](QDialog* d) {
            auto* lock = qobject_cast<CConfigLockDlg*>(d);
            if (!lock)
                return int(QDialog::Rejected);
            lock->show();
            if (!QTest::qWaitForWindowExposed(lock))
                qWarning("lock dialog not exposed");
            lock->findChild<QLineEdit*>(QStringLiteral("lineEdit_password"))->setText(QStringLiteral("wrong"));
            lock->findChild<QToolButton*>(QStringLiteral("btnOK"))->click();
            lock->hide();
            return int(QDialog::Rejected);
        };
        for (int round = 0; round < kRounds; ++round) {
            watcher.screenPrefix = round ? QString() : QStringLiteral("devlist-boxes-lock") + lang;
            bar->onConfigLock(false);
        }
        watcher.others = {};
        config->setUserPassword(before);
        config->configLock = false;

        QVERIFY(watcher.boxes.size() >= kRounds * 5);
        QStringList faults;
        for (const Placed& p : watcher.boxes)
            if (const QString why = misplaced(p); !why.isEmpty())
                faults << why;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        QVERIFY(device->closeDevice(true));
        rig.window.reset();
    }
};

int main(int argc, char** argv)
{
    return testsupport::execOnXvfb<TestBoxesPlaced>(argc, argv, g_display, "1600x1000x24");
}

#include "tst_boxes_placed.moc"
