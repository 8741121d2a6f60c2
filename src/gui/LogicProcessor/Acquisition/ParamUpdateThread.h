// The two parameter polling threads of an open device: values the camera names
// in its parameter-update events, and a fixed list read on a cycle.
#pragma once

#include "LogicProcessor/Device/UpdateParamItem.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <vector>

class CCameraDevice;

namespace ParamPolling {

// The features read on every cycle of the auto update thread, in order.
const QStringList& autoUpdateFeatures();
// The commands tested for completion instead of read as values.
bool isCompletionCommand(const QString& name);
// Whether the command has a completion register the device can read.
bool hasCompletionRegister(const QString& name);
// Command check: true (and the item becomes an "AutoTune" command update) when
// the command is supported, readable and its completion register reads 1.
bool checkCommand(CCameraDevice& device, const QString& name, updateParamItem& item);

}  // namespace ParamPolling

class CParamUpdateThread : public QThread {
    Q_OBJECT
public:
    explicit CParamUpdateThread(QObject* parent = nullptr);
    ~CParamUpdateThread() override;

    // The device owns this thread and outlives it.
    void setDevice(CCameraDevice* device) { m_device = device; }
    void addParam(const QString& name, const QString& key);
    QList<updateParamItemPtr> takeResults();
    void addExclusions(const QStringList& names);
    QStringList exclusions();
    void setRunFlag(bool run) { m_run = run; }
    bool runFlag() const { return m_run; }
    void setIdleSleepMs(int ms) { m_idleMs = ms; }

signals:
    void device_param_update(bool isAuto);

protected:
    void run() override;

private:
    std::atomic<CCameraDevice*> m_device{nullptr};
    std::vector<updateParamItemPtr> m_waiting;
    QList<updateParamItemPtr> m_finished;
    QMutex m_waitingMutex;
    QMutex m_finishedMutex;
    std::atomic<bool> m_run{true};
    std::atomic<bool> m_hasWaiting{false};
    std::atomic<int> m_idleMs{20};
    QStringList m_exclusions;  // guarded by m_waitingMutex
};

class AutoUpdateThread : public QThread {
    Q_OBJECT
public:
    explicit AutoUpdateThread(QObject* parent = nullptr);
    ~AutoUpdateThread() override;

    void setDevice(CCameraDevice* device) { m_device = device; }
    QList<updateParamItemPtr> takeResults();
    QString takeNextName();
    void setRunFlag(bool run) { m_run = run; }
    bool runFlag() const { return m_run; }
    // Refill cycle and idle sleep (4000 ms and 50 ms unless changed).
    void setTiming(int cycleMs, int idleMs)
    {
        m_cycleMs = cycleMs;
        m_idleMs = idleMs;
    }

signals:
    void device_param_update(bool isAuto);

protected:
    void run() override;

private:
    std::atomic<CCameraDevice*> m_device{nullptr};
    QStringList m_waiting;
    QList<updateParamItemPtr> m_finished;
    QMutex m_waitingMutex;
    QMutex m_finishedMutex;
    std::atomic<bool> m_run{true};
    std::atomic<bool> m_hasFinished{false};
    std::atomic<int> m_cycleMs{4000};
    std::atomic<int> m_idleMs{50};
};
