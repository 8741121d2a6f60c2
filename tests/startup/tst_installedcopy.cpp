// A copy installed for everyone: the program folder owned by root and read-only,
// Tavrin and Wendax run by a normal user (setpriv) with a private home. Every file
// they write while they run lies below the user's folders, is read back at the
// next start, and nothing is written into the program folder.
#include "ProgramInstall.h"
#include "Unprivileged.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root owns everything below `folder`; no one may write there.
bool makeRootOwnedReadOnly(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        const QByteArray p = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || ::lchown(p.constData(), 0, 0) != 0)
            return false;
        if (S_ISLNK(st.st_mode))
            continue;
        if (::chmod(p.constData(), (st.st_mode & 07777 & ~0222) | 0444 | (S_ISDIR(st.st_mode) ? 0111 : 0)) != 0)
            return false;
    }
    return true;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Whether the process runs `program` (not the fork before its exec, which has the
// test's own handlers) and has a handler for SIGTERM (its quit path is in place).
bool catchesSigterm(qint64 pid, const QString& program)
{
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != QFileInfo(program).canonicalFilePath())
        return false;
    for (const QByteArray& line : testprogram::readBytes(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Runs `program` with `args` as the normal user until it prints "done" (or, with
// `untilQuitHandled`, until it handles SIGTERM), then ends it with SIGTERM as a
// session end would; its "<name> <value>" lines.
QMap<QString, QString> runAsUser(const QString& program, const QStringList& args, const QString& home,
                                 const QString& workDir, QString& output, bool untilQuitHandled = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OSTRAKAM_SIMULATED_CAMERAS", "1");
    env.insert("WENDAX_ANSWER_MODALS", "1");
    env.remove("TAVRIN_MULTIDATA_TRACE");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList prefix = testsupport::unprivilegedPrefix();
    p.start(prefix.isEmpty() ? program : prefix.first(), prefix.isEmpty() ? args : prefix.mid(1) + QStringList{program} + args);
    testprogram::StopOnExit stop{p};
    QMap<QString, QString> said;
    QElapsedTimer timer;
    timer.start();
    while (!said.contains("done") && !said.contains("timeout") && timer.elapsed() < 120000
           && p.state() != QProcess::NotRunning
           && !(untilQuitHandled && p.processId() > 0 && catchesSigterm(p.processId(), program))) {
        p.waitForReadyRead(200);
        while (p.canReadLine()) {
            const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
            output += line + '\n';
            said.insert(line.section(' ', 0, 0), line.section(' ', 1));
        }
    }
    const qint64 pid = p.processId();
    if (p.state() != QProcess::NotRunning && pid > 0) {
        ::kill(pid_t(pid), SIGTERM);
        p.waitForFinished(30000);
    }
    output += QStringLiteral("exit %1 %2\n").arg(p.exitStatus()).arg(p.exitCode());
    return said;
}

} // namespace

class TestInstalledCopy : public QObject {
    Q_OBJECT

    // The installed program folder and the user's home, below /tmp.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<testsupport::UserFolder> m_home;
    QString program() const { return m_root->path() + "/prog"; }
    QString data() const { return m_home->path() + "/.local/share/Tavrin"; }

private slots:
    void init()
    {
        if (!testsupport::runningAsRoot())
            QSKIP("needs root: the program folder must be owned by root and the programs run as another user");
        QString why;
        testsupport::unprivilegedPrefix(&why);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        m_root = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tavrin-installed-XXXXXX"));
        QVERIFY(m_root->isValid());
        QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                          | QFile::ExeGroup));
        QVERIFY(QDir().mkpath(program()));
        QVERIFY(QFile::copy(QStringLiteral(INSTALLED_CHILD), program() + "/Tavrin"));
        QVERIFY(QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/Wendax"), program() + "/Wendax"));
        QVERIFY(testprogram::copyProgramFiles(QDir(QStringLiteral(TAVRIN_PROGRAM_DIR)), program()));
        QVERIFY(makeRootOwnedReadOnly(program()));
        m_home = std::make_unique<testsupport::UserFolder>();
        QVERIFY(m_home->ok());
        QVERIFY(QDir(m_home->path()).mkdir("runtime") && m_home->giveToUser("runtime"));
        QVERIFY(QFile::setPermissions(m_home->filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup()
    {
        if (m_root) {
            // Writable again, so that the folder can go.
            QDirIterator it(program(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            QStringList dirs{program()};
            while (it.hasNext())
                dirs << it.next();
            for (const QString& dir : dirs)
                ::chmod(QFile::encodeName(dir).constData(), 0755);
        }
        m_home.reset();
        m_root.reset();
    }

    void tavrinWritesBelowTheUsersFolders()
    {
        const QStringList before = testprogram::snapshot(program());
        QString output;
        const auto wrote = runAsUser(program() + "/Tavrin", {"write"}, m_home->path(), m_home->path(), output);
        QVERIFY2(wrote.contains("done"), qPrintable(output));

        // The language, saved below the user's data folder.
        const QString language = wrote.value("language");
        QVERIFY2(language == "0" || language == "1", qPrintable(output));
        QVERIFY2(testprogram::readBytes(data() + "/Conf/language.ini").contains("lang=" + language.toUtf8()),
                 testprogram::readBytes(data() + "/Conf/language.ini").constData());
        // The favourites list.
        QCOMPARE(wrote.value("favourites"), QStringLiteral("1"));
        QVERIFY(testprogram::readBytes(data() + "/Conf/collect.json").contains("favourite reader"));
        // History records with rows.
        const QString records = wrote.value("records");
        QVERIFY2(records.startsWith(data() + "/log/") && records.endsWith("_record.csv"), qPrintable(output));
        QVERIFY(testprogram::readBytes(records).count('\n') >= 2);
        QVERIFY(!QDir(data() + "/log").entryList({"AllRecord_*.txt"}, QDir::Files).isEmpty());
        // The LED package cache of the reader that has one.
        const QString led = wrote.value("led");
        QVERIFY2(led.startsWith(data() + "/Picture/"), qPrintable(output));
        QVERIFY(QFileInfo(led + "/light.json").isFile());
        // Logs, and the configuration files holding the control password's record (0600).
        QVERIFY(!QDir(data() + "/Log").entryList(QDir::Files).isEmpty());
        for (const char* name : {"Tavrin0.cacfg", "TavrinDefault.cacfg"}) {
            QVERIFY2(QFileInfo(data() + "/" + name).isFile(), name);
            QCOMPARE(modeOf(data() + "/" + name), mode_t(0600));
        }
        // No debug trace unless asked for.
        QVERIFY(!QFileInfo::exists(data() + "/MultiData.txt"));
        // Nothing written into the program folder.
        QCOMPARE(testprogram::snapshot(program()), before);

        // Read back at the next start.
        output.clear();
        const auto read = runAsUser(program() + "/Tavrin", {"read"}, m_home->path(), m_home->path(), output);
        QVERIFY2(read.contains("done"), qPrintable(output));
        QCOMPARE(read.value("language"), language);
        QCOMPARE(read.value("favourites"), QStringLiteral("1"));
        QCOMPARE(testprogram::snapshot(program()), before);
    }

    void wendaxWritesBelowTheUsersFolder()
    {
        const QStringList before = testprogram::snapshot(program());
        const QString wendax = m_home->path() + "/.local/share/Wendax";
        QString output;
        // Ended by SIGTERM, which saves the settings as the close button does.
        runAsUser(program() + "/Wendax", {}, m_home->path(), m_home->path(), output, true);
        QVERIFY2(QFileInfo(wendax + "/SerialPortInfo.ini").isFile(), qPrintable(output));
        QVERIFY(!QDir(wendax + "/Log").entryList({"log_Wendax_*.txt"}, QDir::Files).isEmpty());
        // Read back: a value changed in the user's file survives the next run's save.
        QByteArray settings = testprogram::readBytes(wendax + "/SerialPortInfo.ini");
        QVERIFY(settings.contains("TcpPort="));
        QByteArray changed;
        for (const QByteArray& line : settings.split('\n'))
            changed += (line.startsWith("TcpPort=") ? QByteArray("TcpPort=4711") : line) + '\n';
        QVERIFY(testprogram::writeBytes(wendax + "/SerialPortInfo.ini", changed.trimmed() + '\n'));
        runAsUser(program() + "/Wendax", {}, m_home->path(), m_home->path(), output, true);
        QVERIFY2(testprogram::readBytes(wendax + "/SerialPortInfo.ini").contains("TcpPort=4711"),
                 testprogram::readBytes(wendax + "/SerialPortInfo.ini").constData());
        QCOMPARE(testprogram::snapshot(program()), before);
    }
};

QTEST_GUILESS_MAIN(TestInstalledCopy)
#include "tst_installedcopy.moc"
