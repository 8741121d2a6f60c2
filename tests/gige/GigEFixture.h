// Tests of the GigE Vision transport run in a network namespace of their own, made
// before the first thread starts: only loopback exists there, so no packet of the
// test can leave it, and no other test run shares its ports. The device is Aravis's
// fake GigE Vision camera on 127.0.0.1. Root makes the namespace directly; a normal user
// makes it inside a user namespace of its own, in which it is root (where the kernel
// allows a normal user one). Where it does not, the camera runs inside the test process
// on the machine's loopback, one test run at a time (a lock file below /tmp), reached by
// unicast discovery to its address (no broadcast), and what needs a namespace (nftables,
// a veth pair, a camera process to stop) is skipped, saying why.
#pragma once

#include "FindTool.h"
#include "InProcessCamera.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gigetest {

inline QString& skipReason()
{
    static QString reason;
    return reason;
}

// True inside the private namespace; false where none could be made (skipReason() says why).
inline bool& privateNetwork()
{
    static bool inside = false;
    return inside;
}

// Where the fake camera answers: 127.0.0.1 (Aravis's fake camera listens only at an
// address an interface has: lo's own, in the private namespace or on the machine).
inline QString& cameraAddress()
{
    static QString address = QStringLiteral("127.0.0.1");
    return address;
}

#define GIGE_SKIP_WITHOUT_NAMESPACE(what)                                                              \
    do {                                                                                                \
        if (!gigetest::privateNetwork())                                                                \
            QSKIP(qPrintable(QStringLiteral(what " needs the test's own network namespace, which this "   \
                                            "machine refuses: ") + gigetest::skipReason()));            \
    } while (0)

inline bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Leaves the machine's network for a namespace with loopback only. Call first in main:
// a process with more than one thread cannot enter a user namespace. Returns why not.
inline QString enterPrivateNetwork()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            return QStringLiteral("unshare(CLONE_NEWNET) failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        // A user namespace of our own in which we are root (only our own ids mapped), and
        // the network namespace in it: what a normal user may make where the kernel lets it.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return QStringLiteral("the kernel gives a normal user no user namespace (unshare(CLONE_NEWUSER | "
                                  "CLONE_NEWNET): %1; see kernel.unprivileged_userns_clone and "
                                  "user.max_user_namespaces)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uint(uid)) + " 1") ||
            !writeProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(uint(gid)) + " 1"))
            return QStringLiteral("the user namespace's id maps could not be written: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 && (ifr.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!up)
        return QStringLiteral("loopback could not be brought up in the private namespace");
    // Nothing but loopback may be reachable from here.
    struct if_nameindex* names = ::if_nameindex();
    QStringList others;
    for (struct if_nameindex* n = names; n && n->if_index; ++n)
        if (std::strcmp(n->if_name, "lo") != 0)
            others << QString::fromLocal8Bit(n->if_name);
    ::if_freenameindex(names);
    if (!others.isEmpty())
        return QStringLiteral("the private namespace holds other interfaces: ") + others.join(' ');
    return QString();
}

// Without a namespace the in-process camera needs the machine's 127.0.0.1:3956: test runs
// of every user take turns by a lock file, held until the process ends.
inline bool waitForLoopbackTurn(int timeoutMs)
{
    const int fd = ::open("/tmp/tavrin-gige-loopback.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0666); // any user's run takes its turn with the same file
    QElapsedTimer t;
    t.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (t.elapsed() > timeoutMs) {
            ::close(fd);
            return false;
        }
        ::usleep(100000);
    }
    return true; // the descriptor stays open: the turn ends with the process
}

inline QString fakeCameraProgram() { return testsupport::findTool(QStringLiteral("arv-fake-gv-camera-0.8")); }
inline QString cameraTestProgram() { return testsupport::findTool(QStringLiteral("arv-camera-test-0.8")); }

// True when a GVCP discovery sent to the camera's address is answered within `timeoutMs`.
inline bool gvcpAnswers(int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(3956);
    ::inet_pton(AF_INET, cameraAddress().toLatin1().constData(), &to.sin_addr);
    const unsigned char discovery[8] = {0x42, 0x01, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34};
    bool answered = false;
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < timeoutMs) {
        ::sendto(fd, discovery, sizeof discovery, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            unsigned char buf[600];
            answered = ::recv(fd, buf, sizeof buf, 0) > 8;
        }
    }
    ::close(fd);
    return answered;
}

// Aravis's fake GigE Vision camera at the camera's address, killed at the end: its program
// in the private namespace, else inside this process.
class FakeCamera {
public:
    ~FakeCamera() { kill(); }

    bool start(const QStringList& extra = {}, QString* error = nullptr)
    {
        kill();
        if (!privateNetwork())
            return startInProcess(extra, error);
        const QString program = fakeCameraProgram();
        if (program.isEmpty()) {
            if (error)
                *error = QStringLiteral("arv-fake-gv-camera-0.8 is not installed");
            return false;
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, QStringList{"-i", cameraAddress()} + extra);
        if (!m_process.waitForStarted(5000) || !gvcpAnswers(5000)) {
            if (error)
                *error = QStringLiteral("the fake camera did not answer on ") + cameraAddress();
            kill();
            return false;
        }
        return true;
    }
    // SIGKILL: the camera vanishes without a word, as when its power goes (in this
    // process: its threads stop and its sockets close).
    void kill()
    {
        if (m_inProcess) {
            stopInProcessCamera(m_inProcess);
            m_inProcess = nullptr;
        }
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_inProcess || m_process.state() == QProcess::Running; }
    // The camera's process, 0 when it runs inside this one.
    qint64 pid() const { return m_inProcess ? 0 : m_process.processId(); }

private:
    bool startInProcess(const QStringList& extra, QString* error)
    {
        QString serial = QStringLiteral("GV01");
        for (int i = 0; i + 1 < extra.size(); i += 2) {
            if (extra.at(i) == QLatin1String("-s")) {
                serial = extra.at(i + 1);
            } else {
                if (error)
                    *error = QStringLiteral("option %1 of the fake camera needs its program (the test's own namespace)").arg(extra.at(i));
                return false;
            }
        }
        m_inProcess = startInProcessCamera(cameraAddress().toLatin1().constData(), serial.toLatin1().constData());
        if (!m_inProcess || !gvcpAnswers(5000)) {
            if (error)
                *error = QStringLiteral("the fake camera did not answer on %1 (another may hold its port there)")
                             .arg(cameraAddress());
            kill();
            return false;
        }
        return true;
    }

    QProcess m_process;
    void* m_inProcess = nullptr;
};

// Stops a process and returns once every thread of it has stopped. kill() only queues the
// signal: until the thread it picked has run, the others go on (on a busy machine for many
// milliseconds), and a camera stopped that way could still answer the next request.
inline bool stopProcess(qint64 pid, int timeoutMs = 10000)
{
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    QElapsedTimer t;
    t.start();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    while (t.elapsed() < timeoutMs) {
        bool all = true;
        const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& id : ids) {
            QFile stat(tasks + '/' + id + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) {
                all = false;
                break;
            }
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')'); // the name may hold blanks
            const char state = close > 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
            if (state != 'T' && state != 't') {
                all = false;
                break;
            }
        }
        if (all && !ids.isEmpty())
            return true;
        QThread::msleep(1);
    }
    return false;
}

inline bool runQuiet(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(testsupport::toolPath(program), args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// An nftables table of the caller's network namespace that goes with the guard, whatever
// fails between. `dropStream()` fills it with a rule dropping every UDP packet but GVCP's.
class NftTable {
public:
    explicit NftTable(QString name) : m_name(std::move(name)) { remove(); }
    ~NftTable() { remove(); }
    NftTable(const NftTable&) = delete;
    NftTable& operator=(const NftTable&) = delete;
    bool dropStream()
    {
        // Rules of their own: nft merges `udp sport != X udp dport != X` into one compare of
        // both ports, which then drops GVCP commands from any other port too.
        return runQuiet("nft", {"add", "table", "ip", m_name}) &&
               runQuiet("nft", {"add", "chain", "ip", m_name, "out", "{ type filter hook output priority 0; }"}) &&
               runQuiet("nft", {"add", "rule", "ip", m_name, "out", "udp", "sport", "3956", "accept"}) &&
               runQuiet("nft", {"add", "rule", "ip", m_name, "out", "udp", "dport", "3956", "accept"}) &&
               runQuiet("nft", {"add", "rule", "ip", m_name, "out", "meta", "l4proto", "udp", "drop"});
    }
    // The camera's answers to register and memory reads (GVCP READREG_ACK 0x0081,
    // READMEM_ACK 0x0085) go; its discovery answers pass.
    bool dropRegisterAnswers()
    {
        return runQuiet("nft", {"add", "table", "ip", m_name}) &&
               runQuiet("nft", {"add", "chain", "ip", m_name, "out", "{ type filter hook output priority 0; }"}) &&
               runQuiet("nft", {"add", "rule", "ip", m_name, "out", "udp", "sport", "3956", "@th,80,16", "0x0081", "drop"}) &&
               runQuiet("nft", {"add", "rule", "ip", m_name, "out", "udp", "sport", "3956", "@th,80,16", "0x0085", "drop"});
    }
    void remove() { runQuiet("nft", {"delete", "table", "ip", m_name}); }

private:
    QString m_name;
};

// A second network namespace for the camera, joined to the caller's (already private)
// namespace by a veth pair: host 10.71.0.1 on "tvh71", camera 10.71.0.2 on "tvc71".
// Aravis's fake camera runs there; nftables rules there drop its stream packets.
// Everything goes when the holder process ends.
class CameraNamespace {
public:
    static constexpr int kSetUpMs = 120000;
    static constexpr const char* kHostIp = "10.71.0.1";
    static constexpr const char* kCameraIp = "10.71.0.2";
    static constexpr const char* kHostInterface = "tvh71";

    ~CameraNamespace() { close(); }

    bool open(QString& error)
    {
        for (const char* tool : {"unshare", "nsenter", "ip"})
            if (!testsupport::haveTool(tool)) {
                error = QStringLiteral("%1 is not installed").arg(tool);
                return false;
            }
        m_holder.start(testsupport::toolPath(QStringLiteral("unshare")), {"--net", "sleep", "3600"});
        if (!m_holder.waitForStarted(kSetUpMs)) {
            error = QStringLiteral("unshare did not start");
            return false;
        }
        m_netns = QStringLiteral("/proc/%1/ns/net").arg(m_holder.processId());
        // Until the holder is in its own namespace (unshare runs before its exec of sleep),
        // however long a busy machine takes; the bound is for a holder that never gets there.
        QElapsedTimer t;
        t.start();
        while (sameNamespace(m_netns, QStringLiteral("/proc/self/ns/net"))) {
            if (m_holder.state() != QProcess::Running || t.elapsed() > kSetUpMs) {
                error = QStringLiteral("unshare --net did not make a namespace: ") +
                        QString::fromLocal8Bit(m_holder.readAllStandardError());
                return false;
            }
            QThread::msleep(10);
        }
        QString out;
        const bool ok =
            runQuiet("ip", {"link", "add", "tvh71", "type", "veth", "peer", "name", "tvc71", "netns",
                            QString::number(m_holder.processId())},
                     &out) &&
            runQuiet("ip", {"addr", "add", QString(kHostIp) + "/24", "dev", "tvh71"}, &out) &&
            runQuiet("ip", {"link", "set", "tvh71", "up"}, &out) && camera({"ip", "link", "set", "lo", "up"}, &out) &&
            camera({"ip", "addr", "add", QString(kCameraIp) + "/24", "dev", "tvc71"}, &out) &&
            camera({"ip", "link", "set", "tvc71", "up"}, &out);
        if (!ok)
            error = QStringLiteral("the veth pair could not be made: ") + out;
        return ok;
    }
    void close()
    {
        stopFake();
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished(5000);
        }
    }
    QString netns() const { return m_netns; }
    // Two namespace links name one namespace when they lead to one inode (their
    // link texts are equal, but QFile::symLinkTarget resolves them against their own folders).
    static bool sameNamespace(const QString& a, const QString& b)
    {
        struct stat sa {}, sb {};
        return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
               && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    // nsenter arguments running `cmd` in the camera's namespace.
    QStringList inCamera(QStringList cmd) const
    {
        if (!cmd.isEmpty())
            cmd[0] = testsupport::toolPath(cmd[0]);
        return QStringList{"--net=" + m_netns} + cmd;
    }
    bool camera(const QStringList& cmd, QString* out = nullptr) const { return runQuiet("nsenter", inCamera(cmd), out); }

    bool startFake(const QString& serial, QString& error)
    {
        stopFake();
        if (fakeCameraProgram().isEmpty()) {
            error = QStringLiteral("arv-fake-gv-camera-0.8 is not installed (package aravis-tools)");
            return false;
        }
        m_fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fake.setStandardOutputFile(QProcess::nullDevice());
        m_fake.start(testsupport::toolPath("nsenter"), inCamera({fakeCameraProgram(), "-i", kCameraIp, "-s", serial}));
        if (!m_fake.waitForStarted(5000)) {
            error = QStringLiteral("the fake camera did not start");
            return false;
        }
        return true;
    }
    void stopFake()
    {
        if (m_fake.state() == QProcess::NotRunning)
            return;
        m_fake.kill();
        m_fake.waitForFinished(5000);
    }
    qint64 fakePid() const { return m_fake.processId(); }

    // Stream packets (any UDP but the control port's) leaving the camera dropped at
    // `perThousand` in 1000; 0 removes the rule.
    bool setLoss(int perThousand, QString* error = nullptr)
    {
        camera({"nft", "delete", "table", "ip", "tavrin_loss"});
        if (perThousand <= 0)
            return true;
        QString out;
        QStringList rule{"nft", "add", "rule", "ip", "tavrin_loss", "out", "udp", "sport", "!=", "3956"};
        if (perThousand < 1000) // else every stream packet
            rule << QStringList{"numgen", "random", "mod", "1000", "lt", QString::number(perThousand)};
        rule << "drop";
        const bool ok =
            camera({"nft", "add", "table", "ip", "tavrin_loss"}, &out) &&
            camera({"nft", "add", "chain", "ip", "tavrin_loss", "out", "{ type filter hook output priority 0; }"}, &out) &&
            camera(rule, &out);
        if (!ok && error)
            *error = out;
        return ok;
    }

    // PACKETRESEND commands reaching the camera's control port, counted by an nftables
    // counter in its namespace (command 0x0040 at bytes 10-11 of the datagram); `redirectTo`
    // other than 0 also hands them to that port of the camera's address (a resend server of
    // the test's own). The table goes with the returned guard, whatever fails.
    struct ResendCounter {
        const CameraNamespace* net = nullptr;
        bool ok = false;
        ~ResendCounter()
        {
            if (net)
                net->camera({"nft", "delete", "table", "ip", "tavrin_resends"});
        }
        // Requests counted so far, -1 when unreadable.
        qint64 count() const
        {
            QString out;
            if (!net || !net->camera({"nft", "list", "chain", "ip", "tavrin_resends", "count"}, &out))
                return -1;
            const int at = out.indexOf(QStringLiteral("counter packets "));
            return at < 0 ? -1 : out.mid(at + 16).section(' ', 0, 0).toLongLong();
        }
    };
    std::unique_ptr<ResendCounter> countResends(quint16 redirectTo = 0, QString* error = nullptr) const
    {
        auto c = std::make_unique<ResendCounter>();
        camera({"nft", "delete", "table", "ip", "tavrin_resends"});
        c->net = this;
        QString out;
        const QStringList match{"udp", "dport", "3956", "@th,80,16", "0x0040"};
        // Counted as they arrive, before any address translation (which sees only a flow's first).
        c->ok = camera({"nft", "add", "table", "ip", "tavrin_resends"}, &out) &&
                camera({"nft", "add", "chain", "ip", "tavrin_resends", "count", "{ type filter hook prerouting priority -300; }"},
                       &out) &&
                camera(QStringList{"nft", "add", "rule", "ip", "tavrin_resends", "count"} + match + QStringList{"counter"}, &out);
        if (c->ok && redirectTo)
            c->ok = camera({"nft", "add", "chain", "ip", "tavrin_resends", "pre",
                            "{ type nat hook prerouting priority -100; }"}, &out) &&
                    camera(QStringList{"nft", "add", "rule", "ip", "tavrin_resends", "pre"} + match +
                               QStringList{"redirect", "to", ":" + QString::number(redirectTo)},
                           &out);
        if (!c->ok && error)
            *error = out;
        return c;
    }

    // A UDP socket in the camera's namespace bound to the camera's address (and `port`), or -1.
    int cameraSocket(quint16 port = 0) const
    {
        int fd = -1;
        const QByteArray path = m_netns.toLocal8Bit();
        std::thread t([&] { // setns moves this thread only
            const int ns = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (ns < 0)
                return;
            const bool entered = ::setns(ns, CLONE_NEWNET) == 0;
            ::close(ns);
            if (!entered)
                return;
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, kCameraIp, &a.sin_addr);
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(fd);
                fd = -1;
            }
        });
        t.join();
        return fd;
    }

private:
    QProcess m_holder; // keeps the camera's namespace
    QProcess m_fake;
    QString m_netns;
};

} // namespace gigetest

// Skips unless in the private namespace (tests that have no form without one).
#define GIGE_SKIP_OUTSIDE_NAMESPACE()                                                                   \
    do {                                                                                                \
        if (!gigetest::privateNetwork())                                                                \
            QSKIP(qPrintable(QStringLiteral("needs the test's own network namespace, which this machine " \
                                            "refuses: ") + gigetest::skipReason()));                    \
    } while (0)

// main: the namespace first, then the application and the tests.
#define GIGE_TEST_MAIN(App, TestClass)                                                                  \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        gigetest::skipReason() = gigetest::enterPrivateNetwork();                                       \
        gigetest::privateNetwork() = gigetest::skipReason().isEmpty();                                  \
        if (!gigetest::privateNetwork()) {                                                              \
            std::fprintf(stderr, "GigE tests without a network namespace of their own: %s\n",            \
                         qPrintable(gigetest::skipReason()));                                           \
            if (!gigetest::waitForLoopbackTurn(240000))                                                 \
                std::fprintf(stderr, "another test run held the machine's loopback camera for 240 s\n");  \
        }                                                                                               \
        App app(argc, argv);                                                                            \
        TestClass tc;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&tc, argc, argv);                                                           \
    }
