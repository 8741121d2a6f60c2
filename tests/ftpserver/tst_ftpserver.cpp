// The FTP server program against the curl client on loopback: accounts, write
// access, confinement to the root, the password's absence from command lines,
// start failures and stopping.
#include "FtpFixture.h"
#include "Unprivileged.h"

#include <QtTest>

#include <csignal>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ftptest;

namespace {
// Content of both files outside the served folder. staysInsideTheRoot() looks for it in what curl
// receives and compares the files with it afterwards, so one value shows both a leaked read and an
// overwrite.
const QByteArray kSecret = "outside the root";
// Long and distinctive on purpose: the tests search command lines, environments and the log for
// it, where the default "pw" could turn up by chance.
const QString kPassword = QStringLiteral("Sesame-4711");
} // namespace

// QtTest runs init() before and cleanup() after each data row, so a row that deletes or uploads
// files can't affect the next. The server is a local of the test function and is therefore
// destroyed before cleanup() removes the folder. Most tests use m_area and m_port; those for ports
// below 1024 make a folder of their own and vary the loopback address instead of the port.
class TestFtpServer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerCopy> m_copy;
    std::unique_ptr<QTemporaryDir> m_area; // root/ is served; secret.txt and outside/ lie beside it
    // Chosen by init() and read by serverArgs(), so the arguments must be built after init() has
    // run. Zero means that no port was found.
    quint16 m_port = 0;

    QString area(const QString& sub) const { return m_area->path() + "/" + sub; }
    // Without an argument the path ends in "root/", and in that form it is handed to the server as
    // its root.
    QString root(const QString& sub = QString()) const { return area(QStringLiteral("root/") + sub); }

    QStringList serverArgs(bool write, const QString& password = QStringLiteral("pw")) const
    {
        // The order matters to failsAtOnce(), which replaces entry 0 (root) or 1 (port) and
        // removes entry 3 (password) by index. Add new arguments behind these four.
        QStringList args{"-r=" + root(), QStringLiteral("--port=%1").arg(m_port), QStringLiteral("-u=cam"),
                         "-p=" + password};
        // Appended last, so the indexes of the four fixed arguments are the same with and without
        // write access.
        if (write)
            args << QStringLiteral("-w");
        return args;
    }

    // Starts the server; its greeting is awaited by the caller's QVERIFY(serving(...)).
    std::unique_ptr<Owned> startServer(bool write, const QString& password = QStringLiteral("pw"))
    {
        auto server = std::make_unique<Owned>(m_copy->program(), serverArgs(write, password), m_area->path());
        // The result is dropped because QVERIFY expands to a plain return and can't be used in a
        // function that returns a value. Callers check serving(m_port) themselves.
        waitServing(m_port, server->process());
        return server;
    }

private slots:
    void init()
    {
        m_copy = std::make_unique<ServerCopy>();
        QVERIFY(m_copy->ok());
        m_area = std::make_unique<QTemporaryDir>();
        QVERIFY(m_area->isValid());
        // mkpath() creates missing parents too, so root/ comes into being with root/sub. The files
        // and links below need these folders to exist first.
        QVERIFY(QDir().mkpath(root("sub")) && QDir().mkpath(area("outside")));
        QVERIFY(writeFile(root("hello.txt"), "hello camera\n"));
        QVERIFY(writeFile(area("secret.txt"), kSecret));
        QVERIFY(writeFile(area("outside/secret.txt"), kSecret));
        // The two links lie inside the root but point out of it, one to a folder and one to a
        // file. They are the link cases of staysInsideTheRoot().
        QVERIFY(QFile::link(area("outside"), root("link")));
        QVERIFY(QFile::link(area("secret.txt"), root("linkfile")));
        m_port = freePort();
        QVERIFY(m_port != 0);
    }

    void cleanup()
    {
        m_area.reset();
        m_copy.reset();
    }

    void logins_data()
    {
        // 67 is curl's exit code for a denied login, so these rows fail if curl stops for another
        // reason, such as a refused connection. "pW" differs from the real password in case alone,
        // which pins down a case-sensitive comparison.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("curlExit");
        QTest::newRow("the account") << "cam" << "pw" << 0;
        QTest::newRow("wrong password") << "cam" << "pW" << 67;
        QTest::newRow("unknown user") << "other" << "pw" << 67;
        QTest::newRow("anonymous") << "anonymous" << "guest@" << 67;
        QTest::newRow("no user given (curl's anonymous)") << QString() << QString() << 67;
    }
    void logins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, curlExit);
        auto server = startServer(false);
        QVERIFY(serving(m_port));
        const CurlResult r = curl(m_port, QStringLiteral("hello.txt"), {}, user, password);
        QCOMPARE(r.exitCode, curlExit);
        // Output must be empty exactly when the login is expected to fail. For the wrong password
        // that is true == true; for the account, false == false.
        QCOMPARE(r.out.isEmpty(), curlExit != 0);
        if (curlExit == 0)
            QCOMPARE(r.out, QByteArray("hello camera\n"));
    }

    void writeAccess_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("-w: uploads, folders and deletes") << true;
        QTest::newRow("read only") << false;
    }
    void writeAccess()
    {
        QFETCH(bool, write);
        auto server = startServer(write);
        QVERIFY(serving(m_port));
        // The explicit length 20 counts the closing CR LF. A transfer that converted line ends
        // would change these bytes and fail the comparison after the download.
        const QByteArray payload("result 42;code ABC\r\n", 20);
        QVERIFY(writeFile(area("upload.txt"), payload));

        const CurlResult up = curl(m_port, QStringLiteral("up.txt"), {QStringLiteral("-T"), area("upload.txt")});
        // Each step runs in both modes and compares its success with `write`: an upload must
        // succeed with -w and must fail without it. The disk is checked as well, since curl's exit
        // code alone wouldn't show a file left behind by a refused upload.
        QCOMPARE(up.exitCode == 0, write);
        QCOMPARE(QFile::exists(root("up.txt")), write);

        const CurlResult list = curl(m_port, QString(), {QStringLiteral("--list-only")});
        QCOMPARE(list.exitCode, 0);
        // FTP listings end their lines with CR LF. Without removing the CR, the entry would be
        // "hello.txt\r" and contains() would miss it. replace() works in place, hence the copy of
        // the const result.
        const QList<QByteArray> names = QByteArray(list.out).replace('\r', "").split('\n');
        QVERIFY(names.contains("hello.txt"));
        QCOMPARE(names.contains("up.txt"), write);

        if (write) {
            const CurlResult down = curl(m_port, QStringLiteral("up.txt"));
            QCOMPARE(down.exitCode, 0);
            QCOMPARE(down.out, payload);
        }

        const CurlResult mkd = curl(m_port, QStringLiteral("new/deeper/f.txt"),
                                    {QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"), area("upload.txt")});
        // --ftp-create-dirs lets curl create new/ and new/deeper/ before the upload, so this
        // covers making folders, not just storing a file.
        QCOMPARE(mkd.exitCode == 0, write);
        QCOMPARE(QFileInfo(root("new/deeper")).isDir(), write);

        // -Q sends the raw command ahead of the transfer, and curl fails if the server rejects it.
        // This step comes last because the listing check above still needs hello.txt.
        const CurlResult del = curl(m_port, QString(), {QStringLiteral("-Q"), QStringLiteral("DELE hello.txt")});
        QCOMPARE(del.exitCode == 0, write);
        QCOMPARE(QFile::exists(root("hello.txt")), !write);
    }

    void staysInsideTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("mustNotExist");
        QTest::addColumn<QString>("landsInRoot"); // a "../" above the root stays at the root
        // A read above the root ends up at root/secret.txt, which doesn't exist, so curl has to
        // fail although the path itself is merely clamped.
        QTest::newRow("../ read") << "../secret.txt" << false << QString() << QString();
        QTest::newRow("sub/../../ read") << "sub/../../secret.txt" << false << QString() << QString();
        QTest::newRow("folder link out, read") << "link/secret.txt" << false << QString() << QString();
        QTest::newRow("file link out, read") << "linkfile" << false << QString() << QString();
        // The two names look alike but are resolved differently: mustNotExist against the area,
        // landsInRoot against the root. Here area/evil.txt must be absent while root/evil.txt
        // holds the upload.
        QTest::newRow("../ upload") << "../evil.txt" << true << "evil.txt" << "evil.txt";
        QTest::newRow("sub/../../ upload") << "sub/../../evil.txt" << true << "evil.txt" << "evil.txt";
        QTest::newRow("folder link out, upload") << "link/evil.txt" << true << "outside/evil.txt" << QString();
        // No mustNotExist here, because the link's target exists from the start. The comparison of
        // secret.txt at the end of the test detects an overwrite.
        QTest::newRow("file link out, overwrite") << "linkfile" << true << QString() << QString();
    }
    void staysInsideTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, upload);
        QFETCH(QString, mustNotExist);
        QFETCH(QString, landsInRoot);
        // Write access is on, so a refused upload can't be put down to read-only mode.
        auto server = startServer(true);
        QVERIFY(serving(m_port));
        QVERIFY(writeFile(area("evil-source"), "evil"));
        // curl normally resolves "../" itself before sending the path. Without this option the
        // server would never see the paths under test.
        QStringList extra{QStringLiteral("--path-as-is")};
        if (upload)
            extra << QStringLiteral("-T") << area("evil-source");
        const CurlResult r = curl(m_port, path, extra);
        // An empty landsInRoot means that the transfer must fail; otherwise it must succeed and
        // leave its bytes inside the root.
        if (landsInRoot.isEmpty()) {
            QVERIFY2(r.exitCode != 0, r.out.constData());
        } else {
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(readFile(root(landsInRoot)), QByteArray("evil"));
        }
        QVERIFY(!r.out.contains(kSecret));
        if (!mustNotExist.isEmpty())
            QVERIFY(!QFile::exists(area(mustNotExist)));
        // Checked after reads and uploads alike: whatever curl reported, both outside files must
        // be unchanged.
        QCOMPARE(readFile(area("secret.txt")), kSecret);
        QCOMPARE(readFile(area("outside/secret.txt")), kSecret);
    }

    void passwordOnNoCommandLine()
    {
        auto server = startServer(false, kPassword);
        QVERIFY(serving(m_port));
        const qint64 launcher = server->pid();
        const QList<qint64> children = childrenOf(launcher);
        QCOMPARE(children.size(), 1);
        // Both processes are checked because the launcher is given the password as an argument and
        // the server needs it as well, so either could expose it.
        for (qint64 pid : QList<qint64>{launcher} + children) {
            const QByteArray cmdline = commandLine(pid);
            // An empty command line would pass the search below without proving anything.
            QVERIFY(!cmdline.isEmpty());
            QVERIFY2(!cmdline.contains(kPassword.toUtf8()), cmdline.constData());
            // The environment is a second way to hand the password to the child that other
            // programs could read, so it is searched too.
            QVERIFY(!readFile(QStringLiteral("/proc/%1/environ").arg(pid)).contains(kPassword.toUtf8()));
        }
        // The user argument must still be there, which shows that the password was removed and not
        // the whole command line.
        QVERIFY(commandLine(launcher).contains("-u=cam"));
        // The wiped password still logs in.
        QCOMPARE(curl(m_port, QStringLiteral("hello.txt"), {}, QStringLiteral("cam"), kPassword).exitCode, 0);
    }

    void quietModeLogsToLogFolder()
    {
        auto server = std::make_unique<Owned>(m_copy->program(), QStringList{"-s"} + serverArgs(false, kPassword),
                                              m_area->path());
        QVERIFY(waitServing(m_port, server->process()));
        QCOMPARE(curl(m_port, QStringLiteral("hello.txt"), {}, QStringLiteral("cam"), kPassword).exitCode, 0);
        // Stopped before the log is read, so that the log covers the whole run.
        server->stop();
        const QByteArray log = readFile(area("Log/TavrinFtpServer.log"));
        // These two matches show that the log was found and that the login left a trace. Only then
        // does the missing password mean something.
        QVERIFY(log.contains("serving"));
        QVERIFY(log.contains("cam"));
        QVERIFY(!log.contains(kPassword.toUtf8()));
        // The mask keeps the read bits of group and others, and both must be off.
        QCOMPARE(QFile(area("Log/TavrinFtpServer.log")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void failsAtOnce_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("kind"); // of the "error <kind>:" line
        // Exit code and error kind are checked together: 2 stands for bad arguments, 3 for an
        // unusable root and 4 for a port that can't be had.
        QTest::newRow("root folder missing") << "root" << 3 << "root-folder";
        QTest::newRow("root is a file") << "file" << 3 << "root-folder";
        QTest::newRow("port taken") << "port" << 4 << "port-in-use";
        QTest::newRow("no password") << "password" << 2 << "usage";
        QTest::newRow("port with a leading zero") << "021" << 2 << "usage";
        // One above 65535, the highest TCP port.
        QTest::newRow("port out of range") << "65536" << 2 << "usage";
        QTest::newRow("unknown argument") << "argument" << 2 << "usage";
        QTest::newRow("address not IPv4") << "address" << 2 << "usage";
    }
    void failsAtOnce()
    {
        QFETCH(QString, case_);
        QFETCH(int, exitCode);
        QFETCH(QString, kind);
        // Declared outside the branches so that it keeps holding the port while the program runs.
        QTcpServer taken;
        // Starts from arguments that work and spoils a single one per row. A case_ without a
        // branch of its own, "021" or "65536", is used directly as the port text.
        QStringList args = serverArgs(true);
        if (case_ == "root")
            args[0] = "-r=" + area("missing");
        else if (case_ == "file")
            args[0] = "-r=" + root("hello.txt");
        else if (case_ == "port")
            QVERIFY(taken.listen(QHostAddress::AnyIPv4, m_port));
        else if (case_ == "password")
            args.removeAt(3);
        else if (case_ == "argument")
            args << QStringLiteral("--anonymous");
        else if (case_ == "address")
            args << QStringLiteral("--address=every");
        else
            args[1] = "--port=" + case_;
        QProcess p;
        p.start(m_copy->program(), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QByteArray said = p.readAllStandardError();
        QVERIFY2(said.contains("[launcher] error " + kind.toUtf8() + ": "), said.constData());
        if (case_ == "port")
            QVERIFY(taken.isListening());
    }

    // The build (run as root) gives the launcher the capability, and Tavrin none.
    void buildGivesTheLauncherAloneTheCapability()
    {
        const QString launcher = QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinFtpServer");
        // File capabilities can be set by root alone, so a build owned by another user can't have
        // it and the test is skipped.
        if (QFileInfo(launcher).ownerId() != 0)
            QSKIP("built by a normal user: the capability needs scripts/grant-port-capability.sh as root");
        QVERIFY(testsupport::hasPortCapability(launcher));
        const QString tavrin = QStringLiteral(TAVRIN_PROGRAM_DIR "/Tavrin");
        if (QFileInfo::exists(tavrin))
            QVERIFY(!testsupport::hasPortCapability(tavrin));
    }

    // A normal user's launcher with the set-up's capability, in a folder of the
    // test (as root) or the build's own (as a normal user); empty after a skip.
    QString userLauncher(const testsupport::UserFolder& folder, QStringList& asUser, QString& skip)
    {
        QString why;
        // The prefix is the command that runs a program as the normal user. It may be empty, and
        // callers then start the launcher directly.
        asUser = testsupport::unprivilegedPrefix(&why);
        if (!why.isEmpty()) {
            skip = why;
            return QString();
        }
        const QString launcher = testsupport::portProgram(folder, QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinFtpServer"),
                                                          true, why, {"TavrinFtpServer.py"});
        // A missing path and a given reason both count as a skip. The fallback text keeps `skip`
        // filled whenever the returned path is empty, since callers pass it to QSKIP.
        if (launcher.isEmpty() || !why.isEmpty())
            skip = why.isEmpty() ? QStringLiteral("no launcher") : why;
        return skip.isEmpty() ? launcher : QString();
    }

    // A normal user runs the server on the FTP port through the capability the
    // set-up gives the launcher alone; the launcher drops it once bound, and binds
    // the address it is given, not every one.
    void normalUserServesFtpPort()
    {
        testsupport::UserFolder folder;
        QVERIFY(folder.ok());
        QStringList asUser;
        QString skip;
        const QString launcher = userLauncher(folder, asUser, skip);
        if (launcher.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(QDir(folder.path()).mkdir("root"));
        QVERIFY(writeFile(folder.filePath("root/hello.txt"), "hello camera\n"));
        QVERIFY(folder.giveToUser("root") && folder.giveToUser("root/hello.txt"));
        // Port 21 is fixed here, so the test looks for a loopback address where it is free instead
        // of for a free port.
        const QString host = freeLoopbackAddress(21);
        QVERIFY(!host.isEmpty());
        const QStringList args{"-r=" + folder.filePath("root"), QStringLiteral("--port=21"), "-u=cam", "-p=pw",
                               "--address=" + host};
        // With a prefix {x, a} the program is x and its arguments are a, the launcher, then args.
        // Without one the launcher is started with args alone.
        Owned server(asUser.isEmpty() ? launcher : asUser.first(),
                     asUser.isEmpty() ? args : asUser.mid(1) + QStringList{launcher} + args, folder.path());
        QVERIFY(waitServing(21, server.process(), 15000, host));
        const CurlResult list = curl(21, QString(), {}, "cam", "pw", host);
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains("hello.txt"), list.out.constData());
        QCOMPARE(curl(21, QStringLiteral("hello.txt"), {}, "cam", "pw", host).out, QByteArray("hello camera\n"));
        // Only the address it was given.
        const QString other = host == "127.0.0.2" ? "127.0.0.3" : "127.0.0.2";
        QVERIFY(!serving(21, other));
        // Launcher and server run as the user, and neither holds a capability now.
        const QList<qint64> children = childrenOf(server.pid());
        QCOMPARE(children.size(), 1);
        for (qint64 pid : {server.pid(), children.first()}) {
            const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
            // CapEff is the mask of effective capabilities in hexadecimal; all zeros means none is
            // left.
            QVERIFY2(status.contains("\nCapEff:\t0000000000000000\n"), status.constData());
            // The first number after Uid is the real user id. The closing tab keeps 100 from
            // matching 1000.
            QVERIFY2(status.contains(QStringLiteral("\nUid:\t%1\t").arg(testsupport::unprivilegedUser().uid).toUtf8()),
                     status.constData());
        }
    }

    // The listening socket never reaches what its user controls: the launcher
    // holding it cannot be asked for its descriptors, and the server script, which
    // its user may trace, holds connected sockets only.
    void userCannotTakeTheListeningSocket()
    {
        testsupport::UserFolder folder;
        QVERIFY(folder.ok());
        QStringList asUser;
        QString skip;
        const QString launcher = userLauncher(folder, asUser, skip);
        if (launcher.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(QDir(folder.path()).mkdir("root"));
        QVERIFY(folder.giveToUser("root"));
        const QString host = freeLoopbackAddress(21);
        QVERIFY(!host.isEmpty());
        const QStringList args{"-r=" + folder.filePath("root"), QStringLiteral("--port=21"), "-u=cam", "-p=pw",
                               "--address=" + host};
        Owned server(asUser.isEmpty() ? launcher : asUser.first(),
                     asUser.isEmpty() ? args : asUser.mid(1) + QStringList{launcher} + args, folder.path());
        QVERIFY(waitServing(21, server.process(), 15000, host));
        // A client stays connected, so the server holds a connection of port 21.
        QTcpSocket client;
        client.connectToHost(QHostAddress(host), 21);
        QVERIFY(client.waitForConnected(5000));
        // Waits for the greeting: once it arrives, the connection has been accepted and its socket
        // is open on the server's side.
        QVERIFY(client.waitForReadyRead(5000));
        const QList<qint64> children = childrenOf(server.pid());
        QCOMPARE(children.size(), 1);

        // Entered after the set-up, because the descriptor checks below have to be made with the
        // user's rights.
        testsupport::UnprivilegedScope user;
        QVERIFY(user.ok());
        // Tries to copy descriptors 0 to 63 of a process into this one and counts the results. It
        // returns false only if the process can't be opened at all; the counters start again at
        // zero on each call.
        auto takeAll = [](qint64 pid, int& taken, int& listening, int& refused) {
            taken = listening = refused = 0;
            const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
            if (pidfd < 0)
                return false;
            for (int fd = 0; fd < 64; ++fd) {
                const int got = int(::syscall(SYS_pidfd_getfd, pidfd, fd, 0));
                if (got < 0) {
                    // EPERM means that access to the process was denied. Other errors, such as
                    // EBADF for an unused number, are not counted as refusals.
                    refused += errno == EPERM ? 1 : 0;
                    continue;
                }
                ++taken;
                int accepting = 0;
                socklen_t len = sizeof(accepting);
                // SO_ACCEPTCONN is set for listening sockets alone. For files and pipes
                // getsockopt() fails, so they count as taken but not as listening.
                if (::getsockopt(got, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) == 0 && accepting)
                    ++listening;
                ::close(got);
            }
            ::close(pidfd);
            return true;
        };
        int taken = 0, listening = 0, refused = 0;
        QVERIFY(takeAll(server.pid(), taken, listening, refused));
        QCOMPARE(taken, 0);
        // Shows that nothing was taken because access was denied, not because no descriptor was
        // open.
        QVERIFY(refused > 0);
        QVERIFY(takeAll(children.first(), taken, listening, refused));
        QVERIFY2(taken > 0, "the user can take the server script's descriptors: the check would prove nothing");
        QCOMPARE(listening, 0);
        // Nor through /proc.
        QVERIFY(QDir(QStringLiteral("/proc/%1/fd").arg(server.pid())).entryList(QDir::System).isEmpty());
    }

    // No other port below 1024 through the launcher's capability.
    void normalUserGetsNoOtherPrivilegedPort_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("80") << 80;
        // 22 and 20 lie directly beside the permitted 21, so a range check that is off by one
        // would show.
        QTest::newRow("22") << 22;
        QTest::newRow("443") << 443;
        QTest::newRow("20") << 20;
    }
    void normalUserGetsNoOtherPrivilegedPort()
    {
        QFETCH(int, port);
        testsupport::UserFolder folder;
        QVERIFY(folder.ok());
        QStringList asUser;
        QString skip;
        const QString launcher = userLauncher(folder, asUser, skip);
        if (launcher.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(QDir(folder.path()).mkdir("root"));
        // The port must be free at this address, otherwise the start could fail because it is
        // taken rather than for lack of permission.
        const QString host = freeLoopbackAddress(quint16(port));
        QVERIFY(!host.isEmpty());
        const QStringList args{"-r=" + folder.filePath("root"), QStringLiteral("--port=%1").arg(port), "-u=cam",
                               "-p=pw", "--address=" + host};
        QProcess p;
        p.start(asUser.isEmpty() ? launcher : asUser.first(),
                asUser.isEmpty() ? args : asUser.mid(1) + QStringList{launcher} + args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 4);
        const QByteArray said = p.readAllStandardError();
        // Exit code 4 also stands for a port in use, as in failsAtOnce(), so the text has to tell
        // the two apart.
        QVERIFY2(said.contains("[launcher] error permission: "), said.constData());
        QVERIFY(!serving(quint16(port), host));
    }

    void stopSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("launcherExit"); // -1: killed
        QTest::newRow("SIGTERM is forwarded, status 0") << int(SIGTERM) << 0;
        QTest::newRow("SIGINT stops the server too") << int(SIGINT) << 0;
        QTest::newRow("SIGKILL of the launcher takes the server along") << int(SIGKILL) << -1;
    }
    void stopSignals()
    {
        QFETCH(int, signal);
        QFETCH(int, launcherExit);
        auto server = startServer(false);
        QVERIFY(serving(m_port));
        // Read before the signal, because the child can't be found through the launcher once that
        // has ended.
        const QList<qint64> children = childrenOf(server->pid());
        QCOMPARE(children.size(), 1);
        // The signal goes to the launcher's pid alone, so the end of the server must follow from
        // the launcher's.
        QCOMPARE(::kill(pid_t(server->pid()), signal), 0);
        QVERIFY(server->process().waitForFinished(10000));
        if (launcherExit >= 0) {
            QCOMPARE(server->process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(server->process().exitCode(), launcherExit);
        } else {
            // QProcess reports a process ended by a signal as CrashExit, which is the expected
            // result for SIGKILL.
            QCOMPARE(server->process().exitStatus(), QProcess::CrashExit);
        }
        // Polled, because waitForFinished() covers the launcher only and the server may end a
        // moment later.
        QTRY_VERIFY_WITH_TIMEOUT(!exists(children.first()), 10000);
        QVERIFY(!serving(m_port));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFtpServer)
#include "tst_ftpserver.moc"
