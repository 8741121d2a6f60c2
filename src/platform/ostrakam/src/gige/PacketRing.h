// The stream's packets read from a memory-mapped ring of a packet socket: the kernel copies
// each packet of the flow into the ring in its receive path and hands over whole blocks, so
// the receiver wakes once a block and copies each payload once, into its frame. Needs
// CAP_NET_RAW; without it the stream reads its UDP socket.
#pragma once

#include "Ostrakam/Defs.h"

#include <linux/if_packet.h>

#include <cstddef>
#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

class CPacketRing {
public:
    CPacketRing() = default;
    ~CPacketRing();
    CPacketRing(const CPacketRing&) = delete;
    CPacketRing& operator=(const CPacketRing&) = delete;

    // UDP packets from `deviceIp` to `localIp:port` arriving on the interface that holds
    // `localIp` (addresses in host order). False with the reason when the system refuses.
    bool open(uint32_t localIp, uint32_t deviceIp, uint16_t port, CString& error);
    bool isOpen() const { return m_fd >= 0; }
    unsigned blocks() const { return m_blocks; }
    // Waits up to `timeoutMs` for a block the kernel handed over.
    void wait(int timeoutMs) const;
    // Calls f(ip, captured, sent) for each packet of up to `maxBlocks` handed-over blocks,
    // then gives the blocks back; the packets read.
    template <class F>
    uint64_t drain(F&& f, unsigned maxBlocks);
    // The ring unmapped and its socket closed (by its reader, or at destruction).
    void close();

private:

    int m_fd = -1;
    uint8_t* m_map = nullptr;
    std::size_t m_blockSize = 0;
    unsigned m_blocks = 0;
    unsigned m_next = 0;
};

template <class F>
uint64_t CPacketRing::drain(F&& f, unsigned maxBlocks)
{
    uint64_t packets = 0;
    for (unsigned k = 0; k < maxBlocks && m_map; ++k) {
        uint8_t* block = m_map + std::size_t(m_next) * m_blockSize;
        auto* desc = reinterpret_cast<tpacket_block_desc*>(block);
        if (!(__atomic_load_n(&desc->hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER))
            break;
        const uint32_t count = desc->hdr.bh1.num_pkts;
        std::size_t at = desc->hdr.bh1.offset_to_first_pkt;
        for (uint32_t i = 0; i < count; ++i) {
            if (at + sizeof(tpacket3_hdr) > m_blockSize)
                break;
            const auto* h = reinterpret_cast<const tpacket3_hdr*>(block + at);
            const std::size_t net = at + h->tp_net;
            if (h->tp_net < sizeof(tpacket3_hdr) || net > m_blockSize || h->tp_snaplen > m_blockSize - net)
                break;
            f(static_cast<const uint8_t*>(block + net), std::size_t(h->tp_snaplen), std::size_t(h->tp_len));
            ++packets;
            if (h->tp_next_offset == 0)
                break;
            at += h->tp_next_offset;
        }
        __atomic_store_n(&desc->hdr.bh1.block_status, TP_STATUS_KERNEL, __ATOMIC_RELEASE);
        m_next = (m_next + 1) % m_blocks;
    }
    return packets;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
