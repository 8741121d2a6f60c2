// A private D-Bus session bus for a whole-program benchmark, as a desktop has one:
// without a bus, Qt's accessibility bridge forks the program to look for one and
// every page it writes after that fork faults again. Ended with the object.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace benchsupport {

// Points a child's environment at the bus `address`; with no address the child gets
// no bus at all (not the caller's own).
inline void useSessionBus(QProcessEnvironment& env, const QString& address)
{
    if (address.isEmpty())
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
}

class SessionBus {
public:
    ~SessionBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    // The bus address; empty when no bus could be started.
    QString start()
    {
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return {};
        QElapsedTimer timer;
        timer.start();
        while (!m_daemon.canReadLine() && timer.elapsed() < 5000 && m_daemon.waitForReadyRead(200)) {
        }
        return QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }

private:
    QProcess m_daemon;
};

}  // namespace benchsupport
