// A command runner that records what would run and answers with set exit codes,
// installed with a drop-in store in a temporary folder for the scope of the object.
#pragma once

#include "Utils/TimeService/TimeService.h"

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

namespace timetest {

class FakeRunner : public tavrin::ICommandRunner {
public:
    int run(const QString& program, const QStringList& arguments, int timeoutMs) override
    {
        QMutexLocker l(&m_lock);
        calls << (program + " " + arguments.join(' '));
        timeouts << timeoutMs;
        const QString verb = arguments.value(0);
        return exitCodes.value(verb, 0);
    }
    QStringList takeCalls()
    {
        QMutexLocker l(&m_lock);
        QStringList out = calls;
        calls.clear();
        return out;
    }
    QMap<QString, int> exitCodes; // by systemctl verb; 0 when not set
    QStringList calls;
    QList<int> timeouts;

private:
    QMutex m_lock;
};

class FakeBackend {
public:
    explicit FakeBackend(const QString& unit = QStringLiteral("chrony"))
    {
        runner = std::make_shared<FakeRunner>();
        store = std::make_shared<tavrin::ChronyDropInStore>(m_dir.path() + "/tavrin-ntp-server.conf");
        tavrin::STimeServiceBackend b;
        b.unit = unit;
        b.commandTimeoutMs = 5000;
        b.runner = runner;
        b.store = store;
        m_previous = tavrin::setTimeServiceBackend(b);
    }
    ~FakeBackend() { tavrin::setTimeServiceBackend(m_previous); }
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    QString folder() const { return m_dir.path(); }
    std::shared_ptr<FakeRunner> runner;
    std::shared_ptr<tavrin::ChronyDropInStore> store;

private:
    QTemporaryDir m_dir;
    tavrin::STimeServiceBackend m_previous;
};

} // namespace timetest
