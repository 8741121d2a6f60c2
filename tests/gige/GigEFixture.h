// Tests of the GigE Vision transport run in a network namespace of their own, made
// before the first thread starts: only loopback exists there, so no packet of the
// test can leave it. The device is Aravis's fake GigE Vision camera on 127.0.0.1.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gigetest {

inline QString& skipReason()
{
    static QString reason;
    return reason;
}

// Leaves the machine's network for a namespace with loopback only. Call first in main.
inline QString enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return QStringLiteral("a private network namespace needs root");
    if (::unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("unshare(CLONE_NEWNET) failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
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

inline QString fakeCameraProgram() { return QStandardPaths::findExecutable(QStringLiteral("arv-fake-gv-camera-0.8")); }
inline QString cameraTestProgram() { return QStandardPaths::findExecutable(QStringLiteral("arv-camera-test-0.8")); }

// True when a GVCP discovery sent to 127.0.0.1 is answered within `timeoutMs`.
inline bool gvcpAnswers(int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(3956);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

// Aravis's fake GigE Vision camera, started on 127.0.0.1 and killed at the end.
class FakeCamera {
public:
    ~FakeCamera() { kill(); }

    bool start(const QStringList& extra = {}, QString* error = nullptr)
    {
        kill();
        const QString program = fakeCameraProgram();
        if (program.isEmpty()) {
            if (error)
                *error = QStringLiteral("arv-fake-gv-camera-0.8 is not installed");
            return false;
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, QStringList{"-i", "127.0.0.1"} + extra);
        if (!m_process.waitForStarted(5000) || !gvcpAnswers(5000)) {
            if (error)
                *error = QStringLiteral("the fake camera did not answer on 127.0.0.1");
            kill();
            return false;
        }
        return true;
    }
    // SIGKILL: the camera vanishes without a word, as when its power goes.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace gigetest

#define GIGE_SKIP_OUTSIDE_NAMESPACE()                                                                   \
    do {                                                                                                \
        if (!gigetest::skipReason().isEmpty())                                                          \
            QSKIP(qPrintable(gigetest::skipReason()));                                                  \
    } while (0)

// main: the namespace first, then the application and the tests.
#define GIGE_TEST_MAIN(App, TestClass)                                                                  \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        gigetest::skipReason() = gigetest::enterPrivateNetwork();                                       \
        App app(argc, argv);                                                                            \
        TestClass tc;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&tc, argc, argv);                                                           \
    }
