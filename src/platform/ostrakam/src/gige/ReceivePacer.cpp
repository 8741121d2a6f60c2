#include "ReceivePacer.h"

#include <algorithm>

namespace Corvan {
namespace GenICam {
namespace GigE {

CReceivePacer::CReceivePacer(std::size_t socketBytes, int64_t maxSleepNs)
    : m_room(socketBytes / 4), m_maxSleep(std::max<int64_t>(maxSleepNs, 0))
{
}

void CReceivePacer::read(uint64_t packets, uint64_t bytes, bool empty, int64_t now)
{
    const int64_t since = m_last ? now - m_last : 0;
    m_last = now;
    if (!empty) {
        m_next = 0;
        return;
    }
    if (packets == 0 || since <= 0 || m_maxSleep == 0) {
        m_next = -1;
        return;
    }
    // What these packets took of the socket buffer: the kernel's bookkeeping adds about as
    // much again as the data, and at least 2 KiB a datagram.
    const double used = double(packets) * 2048 + double(bytes) * 2;
    const double fill = double(since) * double(m_room) / used; // until a quarter is full
    if (fill < 20000) {
        m_next = -1; // too fast for this buffer: woken by each packet again
        return;
    }
    m_next = fill >= double(m_maxSleep) ? m_maxSleep : int64_t(fill);
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
