// The stream receiver's pace: how long it may sleep between reads of its socket.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

// How the receiver waits between reads of its socket. While packets flow it sleeps a short
// interval and then reads everything gathered in one go: one wake-up per interval instead of
// one per packet (and no wake-up in the sender's path, which feeds the socket). The interval
// is kept short enough that the socket buffer, filling at the rate last seen, stays at most a
// quarter full. When nothing came it waits in poll for the first packet.
class CReceivePacer {
public:
    // socketBytes: the receive buffer the system granted (SO_RCVBUF).
    explicit CReceivePacer(std::size_t socketBytes, int64_t maxSleepNs = 1000000);
    // After a read of the socket at `now`: `packets` datagrams of `bytes` taken, `empty` when
    // the socket had no more.
    void read(uint64_t packets, uint64_t bytes, bool empty, int64_t now);
    // Before the next read: > 0 sleep this long, 0 read at once, -1 wait in poll.
    int64_t nextSleepNs() const { return m_next; }

private:
    std::size_t m_room;
    int64_t m_maxSleep;
    int64_t m_last = 0;
    int64_t m_next = -1;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
