// A broken install tells the user at start: the program folder's Conf missing, or
// the camera descriptions in it, gives one message box naming what and where, and
// the log says it too. A whole folder gives none.
#include "LogicProcessor/Core/InstallCheck.h"
#include "ProgramInstall.h"
#include "Screens.h"
#include "Unprivileged.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace testprogram;

class TestInstallNotice : public QObject {
    Q_OBJECT

    // Runs the program (answering every dialog) until the window is shown; its
    // "dialog" and "detail" lines, and its log.
    static QStringList runUntilShown(const Install& inst, const QString& screen, QString& log)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program's environment is this process's with the install's own values.
        qputenv("TAVRIN_TEST_SCREEN", QFile::encodeName(screen));
        inst.run(p, {QStringLiteral("answer")}, 1);
        qunsetenv("TAVRIN_TEST_SCREEN");
        StopOnExit stop{p};
        QStringList lines;
        QElapsedTimer timer;
        timer.start();
        while (!lines.contains(QStringLiteral("shown ")) && p.state() == QProcess::Running && timer.elapsed() < 60000) {
            p.waitForReadyRead(200);
            while (p.canReadLine())
                lines << QString::fromUtf8(p.readLine()).chopped(1);
        }
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(30000);
        lines << QStringLiteral("exit %1 %2").arg(p.exitStatus()).arg(p.exitCode());
        log = readLogs(inst.start() + QStringLiteral("/Log"));
        return lines;
    }

private slots:
    void initTestCase()
    {
        // Program folders below /tmp: a path as short as an installed one (/opt/tavrin), so
        // the box shows its texts whole on the offscreen screen (800x600).
        QVERIFY(QDir::setCurrent(QStringLiteral("/tmp")));
    }

    void brokenInstall_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("detail");
        const QString missingFile = QStringLiteral("cannot open camera description %1/Conf/Ostrakam/SimReader-G3.json");
        QTest::newRow("whole") << QString() << false << QStringList() << QString();
        QTest::newRow("no Conf") << QStringLiteral("Conf") << false
                                 << QStringList{QStringLiteral("The folder %1/Conf (settings and page descriptions) is missing."),
                                                QStringLiteral("Camera descriptions in %1/Conf/Ostrakam could not be loaded")}
                                 << missingFile;
        QTest::newRow("no camera descriptions")
            << QStringLiteral("Conf/Ostrakam") << false
            << QStringList{QStringLiteral("Camera descriptions in %1/Conf/Ostrakam could not be loaded")} << missingFile;
        QTest::newRow("no camera descriptions, Chinese")
            << QStringLiteral("Conf/Ostrakam") << true
            << QStringList{QStringLiteral("无法加载 %1/Conf/Ostrakam 中的相机描述")} << missingFile;
    }

    void brokenInstall()
    {
        QFETCH(QString, removed);
        QFETCH(bool, chinese);
        QFETCH(QStringList, told);
        QFETCH(QString, detail);
        Install inst;
        QVERIFY(inst.make(QStringLiteral(QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
        if (!removed.isEmpty())
            QVERIFY(QDir(inst.program() + QLatin1Char('/') + removed).removeRecursively());
        if (chinese)
            QVERIFY(writeBytes(inst.program() + QStringLiteral("/Conf/language.ini"), "[language]\nlang=0\n"));
        const QString name = QStringLiteral("tavrin-install-notice-")
                             + QString(QTest::currentDataTag()).remove(QLatin1Char(',')).replace(' ', '-');
        QDir().mkpath(testsupport::screensFolder());
        const QString screen = testsupport::screensFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
        QFile::remove(screen);
        QString log;
        const QStringList lines = runUntilShown(inst, screen, log);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("shown ")), qPrintable(all));
        QVERIFY2(lines.last() == QStringLiteral("exit 0 0"), qPrintable(all));

        const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^box ")));
        if (told.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(all));
            QVERIFY2(!log.contains(QLatin1String("incomplete installation")), qPrintable(log));
            QVERIFY(!QFile::exists(screen));
            return;
        }
        // One box, with every fault in it, each naming its place.
        QCOMPARE(boxes, QStringList{QStringLiteral("box CCommonMessageBox")});
        const QStringList message =
            lines.filter(chinese ? QStringLiteral("程序安装不完整") : QStringLiteral("not installed completely"));
        QCOMPARE(message.size(), 1);
        for (const QString& fault : told) {
            const QString text = fault.arg(inst.program());
            QVERIFY2(message.first().contains(text), qPrintable(all + "\n/ " + text));
            if (!chinese) // the log is English
                QVERIFY2(log.contains(QStringLiteral("incomplete installation: ") + text), qPrintable(log));
        }
        QCOMPARE(message.first().count(QLatin1String("The folder ")), removed == QLatin1String("Conf") ? 1 : 0);
        QVERIFY2(lines.contains(QStringLiteral("detail ") + detail.arg(inst.program())), qPrintable(all));
        QVERIFY2(log.contains(QStringLiteral("simulated cameras not loaded: ") + detail.arg(inst.program())), qPrintable(log));
        QVERIFY(QFileInfo(screen).size() > 0);
    }

    // Without an answerer the box waits for the user; the quit path still closes it.
    void boxClosedBySigterm()
    {
        Install inst;
        QVERIFY(inst.make(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral(TAVRIN_PROGRAM_DIR)));
        QVERIFY(QDir(inst.program() + QStringLiteral("/Conf")).removeRecursively());
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(inst.run(p, {}, 1) > 0);
        StopOnExit stop{p};
        QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + QStringLiteral("/Log")).contains(QLatin1String("incomplete installation")),
                                 60000);
        QTest::qWait(300); // the box's loop is running
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(::kill(pid_t(p.processId()), SIGTERM) == 0);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // An unreadable Conf is told as such, seen by a normal user (no read or search
    // right); a test run as root, which reads every folder, looks as that user.
    void unreadableConf()
    {
        testsupport::UserFolder dir;
        QVERIFY(dir.ok());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Conf")));
        QVERIFY(dir.giveToUser(QStringLiteral("Conf")));
        const QString conf = dir.filePath(QStringLiteral("Conf"));
        QVERIFY(::chmod(QFile::encodeName(conf).constData(), 0) == 0);
        QList<tavrin::SInstallFault> faults;
        {
            testsupport::UnprivilegedScope user;
            QVERIFY(user.ok());
            faults = tavrin::programFolderFaults(dir.path());
        }
        ::chmod(QFile::encodeName(conf).constData(), 0755);
        QCOMPARE(faults.size(), 1);
        QCOMPARE(QString::fromLatin1(faults.first().text).arg(faults.first().place),
                 QStringLiteral("The folder %1 (settings and page descriptions) cannot be read.").arg(conf));
        QVERIFY(tavrin::programFolderFaults(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestInstallNotice)
#include "tst_installnotice.moc"
