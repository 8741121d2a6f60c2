// A command runner that records what would run and answers with set exit codes,
// installed with a drop-in store in a temporary folder for the scope of the object:
// systemd mode, chrony present, run as root unless a test says otherwise.
#pragma once

#include "Utils/TimeService/TimeService.h"

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

namespace timetest {

class FakeRunner : public tavrin::ICommandRunner {
public:
    int run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output) override
    {
        QMutexLocker l(&m_lock);
        calls << (program + " " + arguments.join(' '));
        argumentLists << arguments;
        timeouts << timeoutMs;
        if (output)
            *output = this->output;
        const QString verb = arguments.value(0);
        return exitCodes.value(verb, exitCodes.value(program, 0));
    }
    QStringList takeCalls()
    {
        QMutexLocker l(&m_lock);
        QStringList out = calls;
        calls.clear();
        return out;
    }
    QMap<QString, int> exitCodes; // by systemctl verb, else by program; 0 when not set
    QByteArray output;            // what every command prints
    QStringList calls;
    QList<QStringList> argumentLists;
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
        backend.mode = tavrin::TimeServiceMode::Systemd;
        backend.unit = unit;
        backend.chronyd = QStringLiteral("/bin/true"); // chrony counts as installed
        backend.elevator.clear();
        backend.isRoot = [] { return true; };
        backend.commandTimeoutMs = 5000;
        backend.runner = runner;
        backend.store = store;
        m_previous = tavrin::setTimeServiceBackend(backend);
    }
    // Installs `backend` after a change to it.
    void apply() { tavrin::setTimeServiceBackend(backend); }
    ~FakeBackend() { tavrin::setTimeServiceBackend(m_previous); }
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    QString folder() const { return m_dir.path(); }
    std::shared_ptr<FakeRunner> runner;
    std::shared_ptr<tavrin::ChronyDropInStore> store;
    tavrin::STimeServiceBackend backend;

private:
    QTemporaryDir m_dir;
    tavrin::STimeServiceBackend m_previous;
};

} // namespace timetest
