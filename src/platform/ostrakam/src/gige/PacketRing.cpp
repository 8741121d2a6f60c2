#include "PacketRing.h"

#include "NetIo.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <net/ethernet.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
// 16 MiB, half a frame of 2048x2048 a block: a large frame wakes the receiver about once a
// block, not once a time-out. A block not yet full is handed over 4-8 ms after its last
// packet (the kernel's timer looks every 4 ms); blocks handed over part-full by a shorter
// time-out would leave the ring full sooner while the receiver waits for a core.
constexpr std::size_t kBlockSize = std::size_t(2) << 20;
constexpr unsigned kBlockCount = 8;
constexpr unsigned kRetireMs = 4;
} // namespace

CPacketRing::~CPacketRing() { close(); }

void CPacketRing::close()
{
    if (m_map)
        ::munmap(m_map, m_blockSize * m_blocks);
    m_map = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CPacketRing::open(uint32_t localIp, uint32_t deviceIp, uint16_t port, CString& error)
{
    close();
    unsigned index = 0;
    for (const SHostInterface& i : hostInterfaces())
        if (i.ip == localIp)
            index = i.index;
    if (!index) {
        error = "no interface holds the stream's address";
        return false;
    }
    // No protocol yet: nothing is queued before the filter and the ring are in place.
    m_fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        error = CString("packet socket: ") + std::strerror(errno);
        return false;
    }
    auto fail = [&](const char* what) {
        error = CString(what) + ": " + std::strerror(errno);
        close();
        return false;
    };
    // The IPv4 header at offset 0 (a datagram packet socket): this flow's UDP packets from the
    // camera, and its fragments (counted by the receiver), nothing this host sends.
    sock_filter prog[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(SKF_AD_OFF + SKF_AD_PKTTYPE)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_OUTGOING, 12, 0),
        /* 2 */ BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 10),
        /* 4 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 12),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, deviceIp, 0, 8),
        /* 6 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 16),
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, localIp, 0, 6),
        /* 8 */ BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x3FFF, 3, 0),
        /* 10 */ BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
        /* 11 */ BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),
        /* 12 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 0, 1),
        /* 13 */ BPF_STMT(BPF_RET | BPF_K, 0x40000),
        /* 14 */ BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog filter{uint16_t(sizeof prog / sizeof prog[0]), prog};
    if (::setsockopt(m_fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) != 0)
        return fail("packet filter");
    int version = TPACKET_V3;
    if (::setsockopt(m_fd, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0)
        return fail("packet ring version");
    tpacket_req3 req{};
    req.tp_block_size = unsigned(kBlockSize);
    req.tp_block_nr = kBlockCount;
    req.tp_frame_size = 2048;
    req.tp_frame_nr = unsigned(kBlockSize / 2048 * kBlockCount);
    req.tp_retire_blk_tov = kRetireMs;
    if (::setsockopt(m_fd, SOL_PACKET, PACKET_RX_RING, &req, sizeof req) != 0)
        return fail("packet ring");
    void* map = ::mmap(nullptr, kBlockSize * kBlockCount, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, 0);
    if (map == MAP_FAILED)
        return fail("packet ring map");
    m_map = static_cast<uint8_t*>(map);
    m_blockSize = kBlockSize;
    m_blocks = kBlockCount;
    m_next = 0;
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_IP);
    at.sll_ifindex = int(index);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        return fail("packet socket bind");
    return true;
}

void CPacketRing::wait(int timeoutMs) const
{
    if (m_fd < 0)
        return;
    pollfd p{m_fd, POLLIN | POLLERR, 0};
    ::poll(&p, 1, timeoutMs);
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
