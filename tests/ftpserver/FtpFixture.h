// Fixtures of the FTP server tests: a copy of the server program under a name no
// other test uses, free loopback ports, the curl client, and process helpers that
// only touch processes the test started.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace ftptest {

// A port no one listens on now, on any IPv4 address.
inline quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::AnyIPv4, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A loopback address (127.x.y.z) on which no one listens on `port` now: tests at
// once each take their own address for the FTP port 21.
inline QString freeLoopbackAddress(quint16 port = 21)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint32 host = QRandomGenerator::global()->bounded(1u, 0xFFFFFEu);
        const QHostAddress address((127u << 24) | host);
        QTcpServer probe;
        if (probe.listen(address, port)) {
            probe.close();
            return address.toString();
        }
    }
    return QString();
}

inline QString uniqueName(const QString& stem)
{
    // Always eight digits: the names' length must not vary (lookups compare the whole name).
    return stem + QStringLiteral("-") + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Copies `source` into `folder` as `name`, executable.
inline bool copyProgram(const QString& source, const QString& folder, const QString& name)
{
    const QString target = folder + "/" + name;
    QFile::remove(target);
    return QFile::copy(source, target)
           && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The server program and its script copied under a unique name into a folder of
// the test, so that lookups by name find only what this test started.
class ServerCopy {
public:
    ServerCopy() : m_name(uniqueName(QStringLiteral("TavrinFtpServer")))
    {
        m_ok = copyProgram(QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinFtpServer"), m_dir.path(), m_name)
               && QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinFtpServer.py"),
                              m_dir.path() + "/TavrinFtpServer.py");
    }
    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    QString folder() const { return m_dir.path(); }
    QString program() const { return m_dir.path() + "/" + m_name; }

private:
    QTemporaryDir m_dir;
    QString m_name;
    bool m_ok = false;
};

// The greeting line of an FTP server on loopback, empty when none came.
inline QByteArray greeting(quint16 port, int timeoutMs = 500, const QString& host = QStringLiteral("127.0.0.1"))
{
    QTcpSocket s;
    s.connectToHost(QHostAddress(host), port);
    if (!s.waitForConnected(timeoutMs))
        return QByteArray();
    while (!s.canReadLine() && s.waitForReadyRead(timeoutMs)) {
    }
    const QByteArray line = s.canReadLine() ? s.readLine(512).trimmed() : QByteArray();
    s.abort();
    return line;
}

inline bool serving(quint16 port, const QString& host = QStringLiteral("127.0.0.1"))
{
    return greeting(port, 500, host).startsWith("220");
}

// Waits (bounded) until a server greets on `port`, or `process` has ended.
inline bool waitServing(quint16 port, const QProcess& process, int timeoutMs = 15000,
                        const QString& host = QStringLiteral("127.0.0.1"))
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (serving(port, host))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(20);
    }
    return false;
}

struct CurlResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// curl against the loopback server: `path` is the URL path after the port.
inline CurlResult curl(quint16 port, const QString& path, const QStringList& extra = {},
                       const QString& user = QStringLiteral("cam"), const QString& password = QStringLiteral("pw"),
                       const QString& host = QStringLiteral("127.0.0.1"))
{
    QStringList args{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"),
                     QStringLiteral("20"), QStringLiteral("--noproxy"), QStringLiteral("*")};
    if (!user.isNull())
        args << QStringLiteral("--user") << user + ":" + password;
    args << extra << QStringLiteral("ftp://%1:%2/%3").arg(host).arg(port).arg(path);
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    CurlResult r;
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Ids of the direct children of `pid`.
inline QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    const QByteArray text = readFile(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    for (const QByteArray& word : text.simplified().split(' '))
        if (!word.isEmpty())
            out << word.toLongLong();
    return out;
}

inline QByteArray commandLine(qint64 pid) { return readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)); }

inline bool exists(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z';
}

// A process the test started; stopped and reaped when the object goes.
class Owned {
public:
    explicit Owned(const QString& program, const QStringList& args = {}, const QString& workDir = QString())
    {
        if (!workDir.isEmpty())
            m_p.setWorkingDirectory(workDir);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(program, args);
        m_p.waitForStarted(5000);
    }
    ~Owned() { stop(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    QProcess& process() { return m_p; }
    qint64 pid() const { return m_p.processId(); }
    void stop()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.terminate();
        if (!m_p.waitForFinished(5000)) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

private:
    QProcess m_p;
};

} // namespace ftptest
