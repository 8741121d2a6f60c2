// File systems a test mounts that cannot outlive it. The test process takes a mount
// namespace of its own before any thread exists (TAVRIN_TEST_MAIN_WITH_MOUNTS, or
// takePrivateMountNamespace first thing in main): what it mounts there goes with the
// process however it ends, a crash included, and programs it starts see it. A tmpfs
// is mounted only inside that namespace, and unmounted again when its object goes.
#pragma once

#include <QFile>
#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// Empty once the process has a mount namespace of its own, else why not.
inline QString& mountNamespaceError()
{
    static QString error = QStringLiteral("no mount namespace of its own was taken at start");
    return error;
}

// Takes the namespace; works only while the process is single-threaded (and as root).
inline void takePrivateMountNamespace()
{
    QString& error = mountNamespaceError();
    if (::geteuid() != 0)
        error = QStringLiteral("not root");
    else if (::unshare(CLONE_NEWNS) != 0)
        error = QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        error = QStringLiteral("private mounts: ") + QString::fromLocal8Bit(std::strerror(errno));
    else
        error.clear();
}

class TmpfsMount {
public:
    // A tmpfs on the existing folder `path`, with mount options such as "size=1m".
    TmpfsMount(const QString& path, const char* options) : m_path(QFile::encodeName(path))
    {
        m_error = mountNamespaceError();
        if (!m_error.isEmpty())
            return;
        if (::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) != 0)
            m_error = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TmpfsMount()
    {
        if (ok())
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // Why it is not mounted.
    QString error() const { return m_error; }

private:
    QByteArray m_path;
    QString m_error;
};

} // namespace testsupport

// QTEST_MAIN for a test that mounts file systems.
#define TAVRIN_TEST_MAIN_WITH_MOUNTS(TestObject) \
    int main(int argc, char* argv[])             \
    {                                            \
        testsupport::takePrivateMountNamespace(); \
        QTEST_MAIN_IMPL(TestObject)              \
    }
