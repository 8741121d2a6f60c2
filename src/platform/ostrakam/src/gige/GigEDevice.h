// One GigE Vision device behind the SDK's device interface, on Aravis.
#pragma once

#include "EventChannel.h"
#include "Gvcp.h"
#include "NetIo.h"

#include "Ostrakam/Backend.h"

#include <atomic>
#include <condition_variable>
#include <thread>
#include <map>
#include <memory>
#include <mutex>
#include <set>

typedef struct _ArvDevice ArvDevice;
typedef struct _ArvGcNode ArvGcNode;

namespace Corvan {
namespace GenICam {
namespace GigE {

class CGigEStream;

// Faults of device data are logged once per device and kind.
class CFaultLog {
public:
    explicit CFaultLog(CString who) : m_who(std::move(who)) {}
    void report(const CString& kind, const CString& text);

private:
    CString m_who;
    std::mutex m_lock;
    std::set<CString> m_kinds;
};

class CGigEDevice : public Backend::IDevice, public std::enable_shared_from_this<CGigEDevice> {
public:
    CGigEDevice(const SDiscoveryAck& ack, const SHostInterface& iface);
    ~CGigEDevice() override;

    static CString keyFor(const SDiscoveryAck& ack);
    // A newer discovery answer; the address changes only while the device is closed.
    void update(const SDiscoveryAck& ack, const SHostInterface& iface);
    bool connectedNow() const { return m_connected; }

    // --- IDevice
    Backend::SDeviceIdentity identity() const override;
    void readIdentity(const std::function<void(const Backend::SDeviceIdentity&)>& read) const override;
    bool isOnline() const override { return m_online; }
    bool connect(int32_t access) override;
    bool disconnect() override;
    bool isConnected() const override { return m_connected; }
    int32_t accessPermission() const override;
    bool forceIp(const CString& ip, const CString& mask, const CString& gateway) override;
    bool isDriverInstalled() const override { return true; }
    void setAnswerTimeout(uint32_t ms) override { m_answerTimeoutMs = ms; }
    void setHeartbeatInterval(uint32_t ms) override;
    bool nodeInfo(const CString& name, Backend::SNodeInfo& out) const override;
    bool getNodeValue(const CString& name, Backend::SNodeValue& out) override;
    bool setNodeValue(const CString& name, const Backend::SNodeValue& value) override;
    bool executeNode(const CString& name) override;
    bool hasRegisterAccess() const override { return true; }
    bool readRegister(uint64_t address, uint32_t& value) override;
    bool writeRegister(uint64_t address, uint32_t value) override;
    bool readMemory(uint64_t address, uint8_t* buffer, uint32_t& length) override;
    bool writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length) override;
    bool setEventQueueLength(uint32_t length) override;
    std::shared_ptr<Backend::IStream> openStream(uint16_t channel) override;
    void setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink) override;
    bool genicamFile(CString& name, TVector<uint8_t>& bytes) const override;

    // --- for the stream
    std::shared_ptr<Backend::IDeviceEventSink> sink() const;
    ArvDevice* arvDevice() const; // a new reference, or null when closed
    std::recursive_mutex& nodeLock() const { return m_nodeLock; }
    CFaultLog& faults() const { return m_faults; }
    bool isController() const { return m_access >= 2; }
    uint32_t interfaceIp() const;

    // Called on Aravis's heartbeat thread when the device stops answering.
    void controlLost();

private:
    struct Index {
        std::map<CString, ArvGcNode*> nodes;             // features reachable from "Root"
        std::map<CString, TVector<CString>> selectedBy;  // feature -> its selectors
        std::map<CString, TVector<CString>> invalidates; // feature -> features it invalidates
        // Features the description lists under no category, gathered in one of ours.
        CString otherName;
        TVector<CString> others;
    };
    ArvGcNode* featureNode(const CString& name) const; // node lock held
    void buildIndex() const;                            // node lock held
    bool fillInfo(ArvGcNode* node, const CString& name, Backend::SNodeInfo& out) const;
    void reportInvalidated(const CString& written);
    bool openMessageChannel(bool open);
    bool gvcpReadRegister(uint32_t address, uint32_t& value) const; // without a connection
    void closeLocked();
    TVector<std::pair<uint64_t, uint64_t>> describedRegisters(ArvDevice* device);
    bool addressAllowed(uint64_t address, uint64_t length);

    mutable std::mutex m_lock; // identity, Aravis device pointer, streams
    SDiscoveryAck m_ack;
    SHostInterface m_iface;
    Backend::SDeviceIdentity m_id;
    ArvDevice* m_device = nullptr;
    unsigned long m_lostHandler = 0;
    std::shared_ptr<std::weak_ptr<CGigEDevice>> m_self; // handed to the signal handler
    std::atomic<bool> m_online{true};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_access{0};
    std::atomic<uint32_t> m_answerTimeoutMs{1000};
    std::atomic<uint32_t> m_heartbeatMs{3000};
    std::atomic<uint32_t> m_eventQueueLength{1000};
    std::weak_ptr<Backend::IDeviceEventSink> m_sink;
    mutable std::mutex m_sinkLock;
    TVector<std::weak_ptr<CGigEStream>> m_streams;
    TVector<std::pair<uint64_t, uint64_t>> m_ranges; // registers the description declares
    std::unique_ptr<CEventChannel> m_events;
    // Watching without control has no heartbeat of Aravis's: a thread of ours reads a
    // register now and then and reports the device lost when it stops answering.
    std::thread m_watcher;
    std::mutex m_watchLock;
    std::condition_variable m_watchCond;
    bool m_watchStop = false;
    void watch();

    mutable std::recursive_mutex m_nodeLock; // every call into Aravis's feature tree
    mutable std::unique_ptr<Index> m_index;
    mutable CFaultLog m_faults;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
