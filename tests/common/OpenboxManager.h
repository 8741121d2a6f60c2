// openbox managing the windows of the test's X display, as a user's desktop does.
#pragma once

#include "FindTool.h"

#include <QFile>
#include <QString>
#include <QTest>

#include <csignal>
#include <string>
#include <cstdlib>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline bool haveOpenbox() { return haveTool(QStringLiteral("openbox")); }

// Why a test on a private Xvfb server (`display`, empty without Xvfb) with openbox cannot
// run here; empty when it can.
inline QString missingWindowSystem(const std::string& display)
{
    if (display.empty())
        return QStringLiteral("Xvfb is not installed");
    if (!haveOpenbox())
        return QStringLiteral("openbox is not installed (scripts/packages/windowmanager.txt)");
    return QString();
}

// Its start-up command leaves a file once it manages windows; stopped and reaped on destruction.
class OpenboxManager {
public:
    OpenboxManager() = default;
    OpenboxManager(const OpenboxManager&) = delete;
    OpenboxManager& operator=(const OpenboxManager&) = delete;
    ~OpenboxManager() { stop(); }

    // `scratch` is its HOME (its settings go there) and holds the ready file.
    bool start(const QString& scratch)
    {
        const QString ready = scratch + QStringLiteral("/wm-ready");
        QFile::remove(ready);
        const QByteArray startup = QByteArrayLiteral("touch ") + QFile::encodeName(ready);
        const QByteArray openbox = QFile::encodeName(toolPath(QStringLiteral("openbox")));
        const QByteArray home = QFile::encodeName(scratch);
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            setenv("HOME", home.constData(), 1);
            execl(openbox.constData(), "openbox", "--sm-disable", "--startup", startup.constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return QTest::qWaitFor([&] { return QFile::exists(ready); }, 15000);
    }

    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

} // namespace testsupport
