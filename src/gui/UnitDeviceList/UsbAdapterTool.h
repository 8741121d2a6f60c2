// The USB network adapter step before a refresh of the device list.
#pragma once

#include <QString>

#include <atomic>
#include <memory>

// The USB network adapter step before a refresh: Spindal is started when none runs.
class IUsbAdapterTool {
public:
    virtual ~IUsbAdapterTool() = default;
    // Both run on a launcher thread, never on the GUI thread.
    // Number of running Spindal processes (-1 when unknown).
    virtual int runningCount() = 0;
    // Starts Spindal without waiting for it; false when it could not start.
    virtual bool start() = 0;
};

// The program's backend: running processes by exact name under /proc, Spindal by
// absolute path from the program folder, started and watched off the GUI thread.
class CSpindalTool : public IUsbAdapterTool {
public:
    CSpindalTool();
    int runningCount() override;
    bool start() override;
    // How long a started Spindal is watched (30000 ms); past it, it is left to run.
    void setWaitBoundMs(int ms) { m_boundMs = ms; }
    void setProgramPath(const QString& path) { m_program = path; }
    QString programPath() const { return m_program; }

private:
    QString m_program;
    int m_boundMs = 30000;
    std::shared_ptr<std::atomic<bool>> m_needsRoot = std::make_shared<std::atomic<bool>>(false);
};
