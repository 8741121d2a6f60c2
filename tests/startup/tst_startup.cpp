// Start-up: version text, style sheet, and the Tavrin program itself (log place,
// current directory, environment, one dump on a forced crash).
#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/CrashHandler.h"
#include "UIComponent/Widgets/StyleManager.h"
#include "Pellor.h"
#include "PellorTesting.h"
#include "ProgramInstall.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace testprogram;

// Tests start-up on two levels. The first slots call the version parser, the settings, the style
// sheet loader and the log module inside the test process; the slots under TAVRIN_PROGRAM set up
// an installation, start the built program and judge it from outside by its log files, current
// directory, exit status, standard error and dumps. The first group shares process-wide state
// (current directory, log clock, dump version, application style sheet), so its tests prepare or
// put back what they touch. The second goes through install() and startTavrin(), then polls the
// logs to learn how far the program has got before it sends a signal.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void parseVersion_data();
    void parseVersion();
    void versionFile();
    void styleSheetApplied();
    void missingStyleSheetLogged();
    void laterLogFilesUnderProgramFolder();
#ifdef TAVRIN_PROGRAM
    void programStartAndCrash();
    void programWithoutStyleSheet();
    void programWithoutDisplay();
    void programQuitsCleanlyOnSignal_data();
    void programQuitsCleanlyOnSignal();
    void programFolderNotWritable();
#endif

private:
#ifdef TAVRIN_PROGRAM
    static bool install(Install& inst);
    // `asUser`: the command that runs the program as another user (empty: this one).
    static qint64 startTavrin(QProcess& p, const Install& inst, bool offscreen = true,
                              const QStringList& asUser = QStringList());
#endif
};

void TestStartup::parseVersion_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("version");
    QTest::newRow("field") << QByteArray("Version:V2.2.1\n") << "V2.2.1";
    QTest::newRow("crlf") << QByteArray("Version:V2.2.1\r\n") << "V2.2.1";
    // The version is the text between the first and the second colon, so what follows the second
    // is dropped.
    QTest::newRow("three fields") << QByteArray("a:b:c") << "b";
    // An empty field between two colons is a valid, empty version; it does not fall back to the
    // whole line as a line without a colon does.
    QTest::newRow("empty middle") << QByteArray("a::c") << "";
    QTest::newRow("trailing colon") << QByteArray("Version:") << "";
    QTest::newRow("no colon") << QByteArray("V3.0.0\n") << "V3.0.0";
    // The limit counts the whole line, label included: "Version:" takes 8 of the 127 bytes, which
    // leaves 119 of the 200 x's.
    QTest::newRow("127 bytes at most") << (QByteArray("Version:") + QByteArray(200, 'x')) << QString(119, 'x');
}

void TestStartup::parseVersion()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, version);
    QCOMPARE(tavrin::parseVersionLine(line), version);
}

void TestStartup::versionFile()
{
    // The path is relative to the current directory. A file left by an earlier run would hide the
    // fallback text checked first.
    QFile::remove(QStringLiteral("Conf/version"));
    setDumpVersion("");
    // Without the file, version() answers with its built-in text, but that text is not passed on
    // to the crash handler: the dump version stays as empty as it was set above.
    QCOMPARE(CAppSettings::instance().version(), QStringLiteral("Ver 2.2.1"));
    QCOMPARE(QString::fromLatin1(tavrin::crashDumpVersion()), QString());

    // Only the middle field of the first line counts: "build 17" and the second line must not show
    // up in the result.
    QVERIFY(writeBytes(QStringLiteral("Conf/version"), "Version:V2.4.0:build 17\nsecond line:x\n"));
    QCOMPARE(CAppSettings::instance().version(), QStringLiteral("V2.4.0"));
    QCOMPARE(QString::fromLatin1(tavrin::crashDumpVersion()), QStringLiteral("V2.4.0"));
    // A missing file later leaves the dump version as it was.
    QFile::remove(QStringLiteral("Conf/version"));
    // The fallback comes back as soon as the file is gone, so version() may not hold on to the
    // V2.4.0 it returned before.
    QCOMPARE(CAppSettings::instance().version(), QStringLiteral("Ver 2.2.1"));
    QCOMPARE(QString::fromLatin1(tavrin::crashDumpVersion()), QStringLiteral("V2.4.0"));
}

void TestStartup::styleSheetApplied()
{
    // A relative name is looked up under the folder of the application, which is why the sheet is
    // written to `full` but passed as `rel`.
    const QString rel = QStringLiteral("tst_startup_skin/style.qss");
    const QString full = QCoreApplication::applicationDirPath() + QLatin1Char('/') + rel;
    // The umlaut takes two bytes in UTF-8. Reading the sheet as Latin-1 would turn it into two
    // characters, and the comparison below would fail.
    const QByteArray qss = QStringLiteral("/* gr\u00fcn */ QLabel#lbTitle { color: #1e88e5; }").toUtf8();
    QVERIFY(writeBytes(full, qss));
    QVERIFY(setStyleSheet(*qApp, rel));
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(qss));
    qApp->setStyleSheet(QString());
    QDir(QFileInfo(full).absolutePath()).removeRecursively();
}

void TestStartup::missingStyleSheetLogged()
{
    QDir().mkpath(QStringLiteral("Log"));
    // Logs of earlier runs go first, so that the message found below can only come from this call.
    for (const QString& f : QDir(QStringLiteral("Log")).entryList(QDir::Files))
        QFile::remove(QStringLiteral("Log/") + f);
    setLogLevel(4);
    InitLogModule();
    QVERIFY(!setStyleSheet(*qApp, QStringLiteral("Skins/Default/no-such-style.qss")));
    // The module is shut down before its files are read, so a message still on its way to the disk
    // is not missed.
    DestroyLogModule();
    const QString log = readLogs(QStringLiteral("Log"));
    QVERIFY2(log.contains(QStringLiteral("open file error. path: [Skins/Default/no-such-style.qss]")), qPrintable(log));
    // The message names the path as the caller gave it, not the one resolved against the
    // application folder.
    QVERIFY(!log.contains(QCoreApplication::applicationDirPath() + QStringLiteral("/Skins")));
}

namespace {
// Global because fakeClock() takes no argument, and atomic so that the clock may be read in one
// thread while the test moves it on in another.
std::atomic<int64_t> g_nowMs{0};
int64_t fakeClock() { return g_nowMs.load(); }
} // namespace

// The log module starts before the program folder becomes the current directory:
// the first file lies under the start directory, a file opened later (the next day)
// under the program folder.
void TestStartup::laterLogFilesUnderProgramFolder()
{
    // Built from the absolute current path: the test changes directory twice, and a relative root
    // would then point somewhere else.
    QTemporaryDir root(QDir::currentPath() + QStringLiteral("/logs-XXXXXX"));
    const QString start = root.path() + QStringLiteral("/start");
    const QString program = root.path() + QStringLiteral("/program");
    QVERIFY(QDir().mkpath(start + "/Log") && QDir().mkpath(program + "/Log"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start));

    // The clock is set before the log module starts, so that the first file already carries the
    // fake date.
    g_nowMs = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    pellorSetClock(fakeClock);
    setLogLevel(2);
    InitLogModule();
    LogPrint(2, "./main", __LINE__, "main", "first day");
    QVERIFY(QDir::setCurrent(program));
    // Noon on 10 March plus 25 hours is 13:00 on 11 March. The hour beyond a full day keeps the
    // date right even where the clocks change in between.
    g_nowMs += 25LL * 3600 * 1000;
    for (int i = 0; i < 700; ++i)
        LogPrint(2, "./main", __LINE__, "main", "next day %d", i);
    DestroyLogModule();
    pellorSetClock(nullptr);
    QVERIFY(QDir::setCurrent(before));

    const QStringList first = QDir(start + "/Log").entryList(QDir::Files);
    const QStringList later = QDir(program + "/Log").entryList(QDir::Files);
    // One file on each side: the first day's file is not opened again under the program folder,
    // and the next day's leaves nothing under the start folder.
    QCOMPARE(first.size(), 1);
    QVERIFY2(first.first().contains(QStringLiteral("2026-03-10")), qPrintable(first.first()));
    QCOMPARE(later.size(), 1);
    QVERIFY2(later.first().contains(QStringLiteral("2026-03-11")), qPrintable(later.first()));
    QVERIFY(readLogs(start + "/Log").contains(QStringLiteral("first day")));
    // 699 is the number of the last line written, so the log under the program folder has to reach
    // the end of the loop.
    QVERIFY(readLogs(program + "/Log").contains(QStringLiteral("next day 699")));
}

#ifdef TAVRIN_PROGRAM
bool TestStartup::install(Install& inst)
{
    // TAVRIN_PROGRAM is a string literal defined by the build. The installation is made from that
    // program and the folder it lies in.
    return inst.make(QStringLiteral(TAVRIN_PROGRAM), QFileInfo(QStringLiteral(TAVRIN_PROGRAM)).absolutePath());
}

qint64 TestStartup::startTavrin(QProcess& p, const Install& inst, bool offscreen, const QStringList& asUser)
{
    // Standard error goes straight to the test's output, except in the runs without a display or
    // as another user: those tests read it with readAllStandardError(), which returns nothing once
    // the channel is forwarded. The mode has to be set before the process starts.
    if (offscreen && asUser.isEmpty())
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return inst.run(p, {}, 0, QString(), offscreen, asUser);
}

void TestStartup::programStartAndCrash()
{
    Install inst;
    QVERIFY(install(inst));
    QProcess p;
    const qint64 pid = startTavrin(p, inst);
    StopOnExit stop{p};
    QVERIFY(pid > 0);

    // The first log file lies under the start directory and holds the banner.
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + "/Log").contains(QStringLiteral("Tavrin mode is:" TAVRIN_BUILD_TYPE)), 20000);
    const QString log = readLogs(inst.start() + "/Log");
    QVERIFY(log.contains(QStringLiteral("#                                    Start                                #")));
    QVERIFY(log.contains(QStringLiteral("[INFO] Application process id: %1").arg(pid)));
    // Checked before the wait for the change of directory: at this stage the log lies under the
    // start folder alone.
    QVERIFY(readLogs(inst.program() + "/Log").isEmpty());

    // Then the program folder becomes the current directory.
    const QString cwdLink = QStringLiteral("/proc/%1/cwd").arg(pid);
    // The link under /proc shows the directory of the running process. Both sides are made
    // canonical, because a symbolic link in the path of the test folder would otherwise make equal
    // folders look different.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwdLink).canonicalFilePath(), QFileInfo(inst.program()).canonicalFilePath(),
                              20000);
    // The window is made once start-up logs the version line.
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + "/Log").contains(QStringLiteral("Tavrin Version :")), 20000);
    QVERIFY(!readLogs(inst.start() + "/Log").contains(QStringLiteral("open file error")));

    // A forced crash writes exactly one dump into the program folder. The version of
    // "Conf/version" has been read by then (none when the file is missing).
    QString version;
    QFile versionFile(inst.program() + QStringLiteral("/Conf/version"));
    if (versionFile.open(QIODevice::ReadOnly))
        version = tavrin::parseVersionLine(versionFile.readLine());
    QVERIFY(::kill(static_cast<pid_t>(pid), SIGSEGV) == 0);
    QVERIFY(p.waitForFinished(20000));
    // QProcess reports CrashExit only for a process ended by a signal. A handler that wrote the
    // dump and then called exit() would fail here.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    const QStringList dumps = QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    // With version V2.2.1 and process id 4711, a name such as
    // DUMP_Qelt-V2.2.1-20260310-120000-4711.dmp matches. The version is escaped because its dots
    // would otherwise stand for any character; when it is empty, two dashes follow each other.
    const QString expected = QStringLiteral("^DUMP_Qelt-%1-\\d{8}-\\d{6}-%2\\.dmp$")
                                 .arg(QRegularExpression::escape(version.trimmed()))
                                 .arg(pid);
    QVERIFY2(QRegularExpression(expected).match(dumps.first()).hasMatch(), qPrintable(dumps.first() + " / " + expected));
    QVERIFY(QDir(inst.start()).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());
}

void TestStartup::programWithoutStyleSheet()
{
    Install inst;
    QVERIFY(install(inst));
    // The removal is checked as well: it proves that the sheet was installed, so the error logged
    // below is due to this step.
    QVERIFY(QFile::remove(inst.program() + QStringLiteral("/Skins/Default/style.qss")));
    QProcess p;
    const qint64 pid = startTavrin(p, inst);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + "/Log").contains(
                                 QStringLiteral("open file error. path: [Skins/Default/style.qss]")),
                             20000);
    // The program runs on unstyled.
    QTest::qWait(200);
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
    // Neither the missing sheet nor the SIGTERM sent by terminate() may count as a crash.
    QVERIFY(QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());
}

// No display: one line on stderr, exit code 1, no crash dump.
void TestStartup::programWithoutDisplay()
{
    Install inst;
    QVERIFY(install(inst));
    QProcess p;
    QVERIFY(startTavrin(p, inst, false) > 0);
    StopOnExit stop{p};
    QVERIFY(p.waitForFinished(20000));
    // Left alone, Qt's X11 plugin prints several lines and aborts when it finds no display. A
    // normal exit with code 1 and a single line means that the program made the check before Qt
    // did.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QStringList err = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 1);
    QVERIFY2(err.first().startsWith(QStringLiteral("Tavrin: no display (DISPLAY is not set)")), qPrintable(err.first()));
    for (const QString& folder : {inst.program(), inst.start()})
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());
}

void TestStartup::programQuitsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signo");
    // By default each of these three signals ends a process on the spot, with nothing saved. The
    // rows pass only if the program turns them into an ordinary quit.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The signal ends the event loop: exit code 0, the user configuration written by
// the normal exit and the instance slot given back.
void TestStartup::programQuitsCleanlyOnSignal()
{
    QFETCH(int, signo);
    Install inst;
    QVERIFY(install(inst));
    const QString appData = inst.appData();
    // A whole file with one value set: the exit save writes every value.
    QVERIFY(writeBytes(appData + QStringLiteral("/Tavrin0.cacfg"),
                       "<?xml version=\"1.0\"?><puregevpersistencefile version=\"1.0\"><AutoCalibration>"
                       "<DisplayCodeFontSize>33</DisplayCodeFontSize></AutoCalibration></puregevpersistencefile>"));
    QProcess p;
    const qint64 pid = startTavrin(p, inst);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + "/Log").contains(QStringLiteral("Tavrin mode is:" TAVRIN_BUILD_TYPE)), 20000);
    const QString registry = appData + QStringLiteral("/ConfigUse.ini");
    // The slot has to be seen taken first; otherwise the User0=0 expected at the end would prove
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(readBytes(registry)).contains(QStringLiteral("User0=1")), 20000);
    QTest::qWait(300); // the event loop is running

    QVERIFY(::kill(static_cast<pid_t>(pid), signo) == 0);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray saved = readBytes(appData + QStringLiteral("/Tavrin0.cacfg"));
    QVERIFY2(saved.contains("<DisplayCodeFontSize>33</DisplayCodeFontSize>"), saved.constData());
    // The file written before the start lacks this value, so only the exit save can have added it.
    // The check on the font size alone would also pass on an untouched file.
    QVERIFY2(saved.contains("<SaveImageBufListSize>200</SaveImageBufListSize>"), saved.constData());
    QVERIFY2(readBytes(registry).contains("User0=0"), readBytes(registry).constData());
    QVERIFY(QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());
}

// Installed by root and run by a normal user: the program folder takes neither logs nor
// dumps, so both go to the user's data folder, and the program says so once on stderr.
void TestStartup::programFolderNotWritable()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the program as another user");
    QString why;
    QStringList asNobody = testsupport::unprivilegedPrefix(&why);
    if (asNobody.isEmpty())
        QSKIP(qPrintable(why));
    // Ends the options of the prefix command, so that the program's path and its arguments are not
    // taken for options.
    asNobody << QStringLiteral("--");
    const testsupport::UnprivilegedUser nobody = testsupport::unprivilegedUser();
    Install inst;
    QVERIFY(install(inst));
    // The installation is root's and readable by all; the home folder is the user's.
    QVERIFY(QFile::setPermissions(inst.root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                        QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                        QFileDevice::ExeGroup));
    const QString home = inst.home();
    for (const QString& sub : {QString(), QStringLiteral("/.config"), QStringLiteral("/.local"),
                               QStringLiteral("/.local/share")}) {
        // Parents come first, starting with the home folder itself (the empty entry). chown()
        // changes just the one folder, so a level left to root would keep the user from creating
        // anything in it.
        QVERIFY(QDir().mkpath(home + sub));
        QVERIFY(::chown(QFile::encodeName(home + sub).constData(), nobody.uid, nobody.gid) == 0);
    }
    QProcess probe;
    probe.start(asNobody.first(), asNobody.mid(1) << QStringLiteral("test") << QStringLiteral("-x")
                                                     << inst.program() + QStringLiteral("/Tavrin"));
    // A folder above the installation can bar the user even when the permissions inside are right.
    // That depends on the machine, so the test is skipped, not failed.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        QSKIP("an unprivileged user cannot reach the build folder");

    QProcess p;
    const qint64 pid = startTavrin(p, inst, true, asNobody);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    const QString appData = home + QStringLiteral("/.local/share/Tavrin");
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(appData + "/Log").contains(QStringLiteral("Tavrin mode is:" TAVRIN_BUILD_TYPE)), 20000);
    // Settled in the program folder as usual.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::Running &&
                                 QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() ==
                                     QFileInfo(inst.program()).canonicalFilePath(),
                             20000);
    QTest::qWait(300);
    QVERIFY(readLogs(inst.program() + "/Log").isEmpty());
    QVERIFY(readLogs(inst.start() + "/Log").isEmpty());

    // setpriv exec()s the program: the pid is Tavrin's.
    QVERIFY(::kill(static_cast<pid_t>(pid), SIGSEGV) == 0);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(QDir(appData).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    QVERIFY(QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());

    const QStringList err = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // Other lines on standard error are tolerated here, unlike in the run without a display; only
    // this message must come exactly once.
    const QStringList said = err.filter(QStringLiteral("not writable"));
    QCOMPARE(said.size(), 1);
    // Both paths go into one arg() call, which replaces the markers in a single pass, so a percent
    // sign in the first path cannot be taken for a marker.
    QCOMPARE(said.first(), QStringLiteral("Tavrin: the program folder %1 is not writable; logs and crash dumps go to %2")
                               .arg(inst.program(), appData));
    QVERIFY2(err.filter(QStringLiteral("Pellor: cannot write")).isEmpty(), qPrintable(err.join('\n')));
}
#endif

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
