// A device that forwards to a simulated camera and records the memory calls, so
// tests can see chunk sizes and addresses. With `swallowMemory` it accepts every
// memory write and serves reads from a counting byte pattern itself; with
// `statusOverride` >= 0 the block status register reads as that value.
#pragma once

#include "SimFixture.h"

#include <atomic>
#include <mutex>

namespace simtest {

// For a read, bytes stays empty and length is what the caller asked for, not what was delivered.
struct MemoryCall {
    bool write;
    uint64_t address;
    uint32_t length;
    std::vector<uint8_t> bytes; // written bytes
};

// Calls go straight to the inner camera except for the key, the block status register and the
// memory calls. The inner pointer is used unchecked, so it must not be null.
class RecordingDevice : public Backend::IDevice {
public:
    RecordingDevice(Sim::CSimulatedCameraPtr inner, CString key) : m_inner(std::move(inner)), m_key(std::move(key)) {}

    // A plain flag, unlike the two atomics below, so set it before a transfer starts.
    bool swallowMemory = false;
    // Wider than the register, so every 32-bit value can be forced while negative numbers remain
    // free to mean off.
    std::atomic<int64_t> statusOverride{-1};
    // Counts reads of the status register whether or not the override is on.
    std::atomic<int> statusReads{0};

    // Returns a copy made under the lock, so a test can look through it while more calls are being
    // recorded.
    std::vector<MemoryCall> calls() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_calls;
    }
    // Forgets the calls only; the byte pattern for reads goes on from where it was.
    void clearCalls()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_calls.clear();
    }

    // Only the key differs from the inner camera, which lets a lookup tell the wrapper from the
    // camera it wraps.
    Backend::SDeviceIdentity identity() const override
    {
        Backend::SDeviceIdentity id = m_inner->identity();
        id.key = m_key;
        return id;
    }
    bool isOnline() const override { return m_inner->isOnline(); }
    bool connect(int32_t access) override { return m_inner->connect(access); }
    bool disconnect() override { return m_inner->disconnect(); }
    bool isConnected() const override { return m_inner->isConnected(); }
    int32_t accessPermission() const override { return m_inner->accessPermission(); }
    bool forceIp(const CString& ip, const CString& mask, const CString& gw) override { return m_inner->forceIp(ip, mask, gw); }
    bool isDriverInstalled() const override { return m_inner->isDriverInstalled(); }
    void setAnswerTimeout(uint32_t ms) override { m_inner->setAnswerTimeout(ms); }
    void setHeartbeatInterval(uint32_t ms) override { m_inner->setHeartbeatInterval(ms); }
    bool nodeInfo(const CString& name, Backend::SNodeInfo& out) const override { return m_inner->nodeInfo(name, out); }
    bool getNodeValue(const CString& name, Backend::SNodeValue& out) override { return m_inner->getNodeValue(name, out); }
    bool setNodeValue(const CString& name, const Backend::SNodeValue& v) override { return m_inner->setNodeValue(name, v); }
    bool executeNode(const CString& name) override { return m_inner->executeNode(name); }
    bool hasRegisterAccess() const override { return m_inner->hasRegisterAccess(); }
    bool readRegister(uint64_t address, uint32_t& value) override
    {
        if (address == Sim::kRegBlockStatus) {
            ++statusReads;
            if (statusOverride >= 0) {
                value = static_cast<uint32_t>(statusOverride.load());
                return true;
            }
        }
        return m_inner->readRegister(address, value);
    }
    bool writeRegister(uint64_t address, uint32_t value) override { return m_inner->writeRegister(address, value); }
    bool readMemory(uint64_t address, uint8_t* buffer, uint32_t& length) override
    {
        {
            // The lock covers only the recording and is released before the call is forwarded, so
            // a slow camera doesn't block calls().
            std::lock_guard<std::mutex> l(m_lock);
            // Recorded first, because length is passed by reference and the inner camera may
            // change it.
            m_calls.push_back({false, address, length, {}});
        }
        if (!swallowMemory)
            return m_inner->readMemory(address, buffer, length);
        // The counter runs on across calls: a read of 4 bytes gives 0 to 3 and the next starts at
        // 4, wrapping to 0 after 255. Chunks joined in the wrong order therefore show up.
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = static_cast<uint8_t>(m_pattern++);
        return true;
    }
    bool writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length) override
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            // Copies the bytes, since the buffer belongs to the caller. A write is listed even if
            // the inner camera then refuses it.
            m_calls.push_back({true, address, length, std::vector<uint8_t>(buffer, buffer + length)});
        }
        return swallowMemory ? true : m_inner->writeMemory(address, buffer, length);
    }
    bool setEventQueueLength(uint32_t length) override { return m_inner->setEventQueueLength(length); }
    std::shared_ptr<Backend::IStream> openStream(uint16_t channel) override { return m_inner->openStream(channel); }
    void setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink) override { m_inner->setEventSink(sink); }

private:
    Sim::CSimulatedCameraPtr m_inner;
    CString m_key;
    mutable std::mutex m_lock;
    std::vector<MemoryCall> m_calls;
    uint32_t m_pattern = 0;
};

// Backend that answers only for its recording devices.
class RecordingBackend : public Backend::IBackend {
public:
    // The first call creates the backend and registers it; later calls return the same one.
    // Devices therefore stay listed across tests until clear() is called.
    static std::shared_ptr<RecordingBackend> instance()
    {
        static std::shared_ptr<RecordingBackend> backend = [] {
            auto b = std::make_shared<RecordingBackend>();
            Backend::registerBackend(b);
            return b;
        }();
        return backend;
    }
    void add(const std::shared_ptr<RecordingDevice>& device)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_devices.push_back(device);
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_devices.clear();
    }
    // Ignores the discovery mode and appends to the list without emptying it.
    bool discover(const _DiscoveryModeInfo&, TVector<std::shared_ptr<Backend::IDevice>>& out) override
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (const auto& d : m_devices)
            out.push_back(d);
        return true;
    }
    // Returns null for a key that none of the recording devices has.
    std::shared_ptr<Backend::IDevice> deviceByKey(const CString& key) override
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (const auto& d : m_devices)
            if (d->identity().key == key)
                return d;
        return nullptr;
    }

private:
    std::mutex m_lock;
    std::vector<std::shared_ptr<RecordingDevice>> m_devices;
};

// A device object connected to a recording wrapper around a new simulated camera.
struct Recorded {
    Sim::CSimulatedCameraPtr sim;
    std::shared_ptr<RecordingDevice> rec;
    ICameraPtr camera;
};

// The wrapper has to be registered before findCamera, which runs a discovery. The "REC-" prefix
// makes that search pick the wrapper and not the simulated camera under its own key. The camera is
// attached before the message channel is opened, because openMessageChannel gets the camera from
// the device.
inline Recorded attachRecorded(CCameraDevice& device, const Sim::SCameraSpec& spec)
{
    Recorded r;
    CString key;
    r.sim = addCamera(spec, &key);
    if (!r.sim)
        return r;
    r.rec = std::make_shared<RecordingDevice>(r.sim, "REC-" + key);
    RecordingBackend::instance()->add(r.rec);
    r.camera = findCamera("REC-" + key);
    if (!r.camera)
        return r;
    device.attachCamera(r.camera);
    if (r.camera->connect(eAccessControl)) {
        openMessageChannel(device);
        device.onDeviceConnected();
    }
    return r;
}

// Unlike gigeSpec, sets no network addresses.
inline Sim::SCameraSpec usbSpec(const char* serial = "USB0001")
{
    Sim::SCameraSpec spec;
    spec.description = "SimReader-G3.json";
    spec.interfaceType = eInterfaceUsb;
    spec.serialNumber = serial;
    return spec;
}

} // namespace simtest
