// Receiver of a device's GVCP message channel: events and event data, each
// acknowledged when the device asks for it.
#pragma once

#include "GigEFaultLog.h"
#include "Gvcp.h"
#include "NetIo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Corvan {
namespace GenICam {
namespace GigE {

class CEventChannel {
public:
    using Handler = std::function<void(const SEvent&)>;
    ~CEventChannel();

    // Listens on `localIp` (a port of its own) for packets of `peerIp`; others are dropped.
    bool start(uint32_t localIp, uint32_t peerIp, Handler handler, CString& error);
    void stop();
    uint16_t port() const { return m_port; }
    bool running() const { return m_thread.joinable(); }
    uint64_t faults() const { return m_faults; }

private:
    void run();
    void fault(const CString& kind, const CString& text);

    CUdpSocket m_socket;
    uint32_t m_peer = 0;
    uint16_t m_port = 0;
    Handler m_handler;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_faults{0};
    std::unique_ptr<CGigEFaultLog> m_log; // made at start: it names the peer
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
