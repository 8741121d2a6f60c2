// Network namespaces made and removed by a test, with helpers to run `ip` and
// to run code inside a namespace on a thread of its own.
#pragma once

#include "FindTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

class NetnsFixture
{
public:
    ~NetnsFixture() { removeAll(); }

    static QString ipProgram() { return testsupport::toolPath(QStringLiteral("ip")); }

    // Runs `ip` with the arguments (never through a shell); true on exit code 0.
    static bool ip(const QStringList& args, QString* output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ipProgram(), args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Why namespaces cannot be used here, or empty when they can.
    static QString unavailableReason()
    {
        if (::geteuid() != 0)
            return QStringLiteral("network namespaces need root");
        if (!QFile::exists(ipProgram()))
            return QStringLiteral("the ip program is missing");
        const QString probe = QStringLiteral("spdprobe%1").arg(::getpid());
        QString out;
        if (!ip({"netns", "add", probe}, &out))
            return QStringLiteral("ip netns add failed: ") + out.trimmed();
        const bool veth = ip({"-n", probe, "link", "add", "spdv0", "type", "veth", "peer", "name", "spdv1"}, &out);
        ip({"netns", "del", probe});
        if (!veth)
            return QStringLiteral("veth pairs cannot be made: ") + out.trimmed();
        return QString();
    }

    // Makes a namespace whose name is unique to this process; empty on failure.
    QString add(const QString& tag)
    {
        const QString name = QStringLiteral("spd%1%2").arg(::getpid()).arg(tag);
        if (!ip({"netns", "add", name}))
            return QString();
        m_names << name;
        return name;
    }

    void removeAll()
    {
        for (const QString& n : m_names)
            ip({"netns", "del", n});
        m_names.clear();
    }

    // Runs `fn` on a thread that has entered namespace `name`; false when the
    // thread could not enter it, in which case `fn` does not run.
    template <class F>
    static bool inNetns(const QString& name, F&& fn)
    {
        bool entered = false;
        std::thread worker([&] {
            const QByteArray path = QByteArray("/run/netns/") + name.toLocal8Bit();
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            entered = ::setns(fd, CLONE_NEWNET) == 0;
            ::close(fd);
            if (entered)
                fn();
        });
        worker.join();
        return entered;
    }

private:
    QStringList m_names;
};
