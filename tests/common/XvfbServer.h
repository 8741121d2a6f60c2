// A private Xvfb server for tests that need a real X display: it picks its own
// display number and is stopped when the object goes. Tests skip when Xvfb is not
// installed (haveXvfb).
#pragma once

#include "ChildSpawn.h"

#include "FindTool.h"

#include <QApplication>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline bool haveXvfb()
{
    return haveTool(QStringLiteral("Xvfb"));
}

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    // Starts the server with one screen of `screen` ("WxHxDepth"); false when it
    // did not report a display within 15 s. `resetting`: the server resets whenever
    // its last client leaves (no -noreset), as a server started by hand may.
    bool start(const std::string& screen = "800x600x24", bool resetting = false)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        tavrin::SSpawnRequest request;
        request.program = QFile::encodeName(toolPath(QStringLiteral("Xvfb"))).toStdString();
        // -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
        request.arguments = {"-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen};
        if (!resetting)
            request.arguments.push_back("-noreset");
        request.output = tavrin::SSpawnRequest::OutputNull;
        request.passFds = {fds[1]};
        m_pid = tavrin::spawnChild(request).pid;
        if (m_pid <= 0) {
            m_pid = -1;
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        m_display = ":" + number;
        return true;
    }

    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    // ":N" once started.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The main() of a test that runs on a private Xvfb server: starts one with `screen`
// and runs the test case class `Test` on it (the offscreen platform when Xvfb is not
// installed, `display` then stays empty for the test to skip). 1 when Xvfb is there
// but does not start.
template <typename Test>
int execOnXvfb(int argc, char** argv, std::string& display, const std::string& screen = "800x600x24")
{
    XvfbServer xvfb;
    if (haveXvfb()) {
        if (!xvfb.start(screen)) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            return 1;
        }
        display = xvfb.display();
        qputenv("DISPLAY", QByteArray::fromStdString(display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc;
    {
        QApplication app(argc, argv);
        Test test;
        rc = QTest::qExec(&test, argc, argv);
    }
    xvfb.stop();
    return rc;
}

} // namespace testsupport
