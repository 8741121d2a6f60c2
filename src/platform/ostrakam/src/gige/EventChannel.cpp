/*
 * Runs one thread that filters packets by sender, parses them, acknowledges them where asked and
 * passes their events to the handler. Start sets the peer, log and handler before the thread
 * exists, and stop joins it before closing the socket, so the thread uses them without a lock. The
 * handler runs on that thread and holds up the next packet while it works.
 */
#include "EventChannel.h"

#include "Pellor.h"

namespace Corvan {
namespace GenICam {
namespace GigE {

CEventChannel::~CEventChannel() { stop(); }

bool CEventChannel::start(uint32_t localIp, uint32_t peerIp, Handler handler, CString& error)
{
    // A running thread must be joined first: assigning to a joinable std::thread ends the process.
    stop();
    if (!m_socket.open(localIp, error))
        return false;
    m_peer = peerIp;
    m_log = std::make_unique<CGigEFaultLog>("GigE message channel of " + ipText(peerIp) + ": ");
    m_port = m_socket.localPort();
    m_handler = std::move(handler);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CEventChannel::stop()
{
    // The thread sees the flag once its receive returns, after 100 ms at most when nothing
    // arrives. The join rules out calling this from the handler.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_socket.close();
    m_port = 0;
}

void CEventChannel::fault(const CString& kind, const CString& text)
{
    ++m_faults;
    m_log->report(kind, text);
}

void CEventChannel::run()
{
    bool haveLast = false;
    uint16_t lastRequest = 0;
    TVector<uint8_t> packet;
    TVector<SEvent> events;
    while (!m_stop) {
        uint32_t from = 0;
        uint16_t fromPort = 0;
        if (!m_socket.receive(packet, from, fromPort, 100) || packet.empty())
            continue;
        if (from != m_peer) {
            fault("foreign", "a packet from " + ipText(from) + " was dropped");
            continue;
        }
        bool ack = false;
        uint16_t command = 0, request = 0;
        CString error;
        if (!parseEventCommand(packet.data(), packet.size(), events, ack, command, request, error)) {
            fault("malformed", error);
            continue;
        }
        // Acknowledged before the check for repeats, so a device that missed the first acknowledge
        // gets another one.
        if (ack) {
            CString sendError;
            if (!m_socket.sendTo(from, fromPort, eventAck(uint16_t(command + 1), request), 0, sendError))
                fault("ack", sendError);
        }
        // A repeated request is the device sending again after a lost acknowledge.
        if (haveLast && request == lastRequest && request != 0)
            continue;
        // Only the latest request is remembered. Request 0 never counts as a repeat.
        haveLast = true;
        lastRequest = request;
        for (const SEvent& e : events)
            if (m_handler)
                m_handler(e);
    }
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
