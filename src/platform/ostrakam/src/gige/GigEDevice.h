// One GigE Vision device behind the SDK's device interface, on Aravis.
#pragma once

#include "EventChannel.h"
#include "Gvcp.h"
#include "NetIo.h"

#include "Ostrakam/Backend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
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

// How quickly a silent device is noticed and how long a call waits for it; set by
// GigEVision::setLinkTiming (tests shorten them).
struct SLinkTiming {
    uint32_t watchIntervalMs = 400; // a liveness read this often
    uint32_t lostAfterMs = 2000;    // no answer for this long: the device is lost
    uint32_t callBoundMs = 1500;    // longest wait of a caller for one device call
    // A free-running stream without a packet for this long (or three frame periods when
    // longer) while the camera still answers: the user is told.
    uint32_t streamSilentMs = 3000;
};
SLinkTiming linkTiming();
void setLinkTiming(const SLinkTiming& timing);

class CGigEDevice : public Backend::IDevice, public std::enable_shared_from_this<CGigEDevice> {
public:
    // `key` names the device for the life of the process (the backend hands it out).
    CGigEDevice(const CString& key, const SDiscoveryAck& ack, const SHostInterface& iface);
    ~CGigEDevice() override;

    // The key a device's answers ask for: its MAC address, else its serial number, else its
    // address. Another device answering with the same one gets a key of its own (backend).
    static CString keyFor(const SDiscoveryAck& ack);
    // The serial number as a key may hold it (letters, digits, '-', '_'); empty when none is left.
    static CString serialKeyText(const CString& serial);
    // Whether an answer is this device's: the same maker, model and serial number (the user
    // name and the address may change).
    bool isSameDevice(const SDiscoveryAck& ack) const;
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
    CGigEFaultLog& faults() const { return m_faults; }
    bool isController() const { return m_access >= 2; }
    uint32_t interfaceIp() const;

    // Called when the device stops answering (heartbeat, watcher or a call past its bound).
    void controlLost(const CString& why = CString());
    // Every call that waits on the device runs on the device's call thread; the caller waits
    // at most the call bound. Past it the device is probed: silent, it is declared lost.
    // A call still running then ends on its own: it may hold only what it owns.
    bool runBounded(const CString& what, std::function<bool()> call);
    // The device whose call thread this is, or null. A device outlives the calls its thread
    // runs (it joins the thread before it goes): code there holds it by this pointer, never
    // by a last reference whose release would end the device on its own thread.
    static CGigEDevice* callingDevice();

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
    // Our own read of one register, beside Aravis's connection: at most `attempts` x `timeoutMs`
    // (0: the answer time-out). `why` says what went wrong.
    enum class EGvcpRead { Answered, Refused, Silent, NotSent };
    EGvcpRead gvcpReadRegister(uint32_t address, uint32_t& value, int timeoutMs = 0, int attempts = 2,
                               CString* why = nullptr) const;
    void closeNow(); // m_openClose held
    TVector<std::pair<uint64_t, uint64_t>> describedRegisters(ArvDevice* device);
    bool addressAllowed(uint64_t address, uint64_t length);
    // Take over a device another controller left streaming.
    void stopLeftoverStream(ArvDevice* device);

    struct SCall;
    void startCaller();
    // `wait` false: a call still running (on a silent device, for Aravis's time-outs) is
    // left to end on its own; its thread is joined at the next connect or at destruction.
    void stopCaller(bool wait);
    void callerLoop();
    bool getNodeValueNow(const CString& name, Backend::SNodeValue& out);
    bool setNodeValueNow(const CString& name, const Backend::SNodeValue& value);
    bool executeNodeNow(const CString& name);
    bool nodeInfoNow(const CString& name, Backend::SNodeInfo& out) const;
    bool readRegisterNow(uint64_t address, uint32_t& value);
    bool writeRegisterNow(uint64_t address, uint32_t value);
    bool readMemoryNow(uint64_t address, uint8_t* buffer, uint32_t length);
    bool writeMemoryNow(uint64_t address, const uint8_t* buffer, uint32_t length);

    std::mutex m_openClose; // one connect or close at a time, from its start to its end
    mutable std::mutex m_lock; // identity, Aravis device pointer, streams
    const CString m_key;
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
    // A thread of ours reads a register now and then, on a socket of its own, and reports
    // the device lost when it stays silent (Aravis's heartbeat notices only after many seconds).
    struct SWatch {
        std::mutex lock;
        std::condition_variable cond;
        bool stop = false;
    };
    std::thread m_watcher;
    std::shared_ptr<SWatch> m_watch;
    void watch(std::shared_ptr<SWatch> state);

    std::mutex m_callLock; // the call queue
    std::condition_variable m_callCond;
    std::deque<std::shared_ptr<SCall>> m_calls;
    std::thread m_caller;
    // A call left running on a lost device, and the device it may still use (m_openClose held).
    std::thread m_oldCaller;
    ArvDevice* m_oldDevice = nullptr;
    void joinOldCaller();
    std::atomic<std::thread::id> m_callerId{};
    bool m_callerStop = false;

    mutable std::recursive_mutex m_nodeLock; // every call into Aravis's feature tree
    mutable std::unique_ptr<Index> m_index;
    mutable CGigEFaultLog m_faults;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
