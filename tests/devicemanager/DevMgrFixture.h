// Shared set-up of the device-manager tests: simulated readers, a configuration in a
// scratch folder and a transport that records every discovery call.
#pragma once

#include "ScratchConfig.h"

#include "LogicProcessor/Core/Preferences.h"

#include "Ostrakam/Backend.h"
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace devmgr {

using namespace Corvan::GenICam;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

// Registered after the simulator: finds nothing, records "mode:vendor:address" of
// every call and can hold calls until released.
class RecordingBackend : public Backend::IBackend {
public:
    static RecordingBackend& instance()
    {
        static std::shared_ptr<RecordingBackend> backend = [] {
            auto b = std::make_shared<RecordingBackend>();
            Backend::registerBackend(b);
            return b;
        }();
        return *backend;
    }

    bool discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<Backend::IDevice>>&) override
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_calls << QStringLiteral("%1:%2:%3")
                       .arg(mode.mode)
                       .arg(QString::fromUtf8(mode.vendorName, int(strnlen(mode.vendorName, sizeof(mode.vendorName)))))
                       .arg(QString::fromUtf8(mode.address, int(strnlen(mode.address, sizeof(mode.address)))));
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(l, [this] { return !m_hold; });
        --m_waiting;
        return true;
    }
    std::shared_ptr<Backend::IDevice> deviceByKey(const CString&) override { return nullptr; }

    QStringList takeCalls()
    {
        std::lock_guard<std::mutex> l(m_lock);
        QStringList c = m_calls;
        m_calls.clear();
        return c;
    }
    void hold(bool on)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_hold = on;
        m_changed.notify_all();
    }
    // Waits until a call is held; false after timeoutMs.
    bool waitHeld(int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    QStringList m_calls;
    bool m_hold = false;
    int m_waiting = 0;
};

inline void resetSimulator()
{
    auto& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    sim.setDefaultCommandDurationMs(0);
    sim.clear();
    RecordingBackend::instance().takeCalls();
}

// A GigE reader of vendor "General" (the descriptions' vendor) at `ip`.
inline Sim::CSimulatedCameraPtr addReader(const char* serial, const char* ip, const char* description = "SimReader-G3.json")
{
    Sim::SCameraSpec spec;
    spec.description = description;
    spec.interfaceType = eInterfaceGigE;
    spec.serialNumber = serial;
    spec.ipAddress = ip;
    spec.gateway = "127.0.0.1";
    spec.macAddress = "02:00:00:00:00:01";
    spec.interfaceIp = "127.0.0.1";
    CString error;
    auto cam = Sim::CSimulator::instance().addCamera(spec, &error);
    if (!cam)
        qWarning("addCamera failed: %s", error.c_str());
    return cam;
}

using ScratchConfig = testsupport::ScratchConfig;

} // namespace devmgr
