/*
 * Sends one ICMP echo request to an IPv4 address and reports whether a reply carrying data came
 * back from it in time. pingAddress opens a new socket for each call, and the kind that openSocket
 * obtained decides how incoming packets are read: raw sockets need the IP header stripped and the
 * id compared, datagram sockets do not. judge sorts each message into an answer, a refusal or
 * unrelated traffic, and only the last keeps the wait going. The sequence counter lives on between
 * calls, so a late reply to an earlier request does not match the current one.
 */
#include "linux/LinuxPinger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace spindal {

namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestUnreachable = 3;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::size_t kReceiveBufferSize = 2048;

// Wire layout, with the 16-bit fields in network order. It is copied in and out with memcpy
// because packet buffers give no alignment guarantee.
struct EchoHeader
{
    std::uint8_t type;
    std::uint8_t code;
    std::uint16_t checksum;
    std::uint16_t id;
    std::uint16_t sequence;
};
static_assert(sizeof(EchoHeader) == kIcmpHeaderSize, "ICMP echo header is 8 bytes");

// Internet checksum over big-endian 16-bit words, returned in network order. For the bytes 08 00
// 00 01 the sum is 0x0801 and the result 0xf7fe. The checksum field inside the data must be zero
// while this runs.
std::uint16_t checksum(const unsigned char* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word. The request needs this: 8 header bytes
    // and 11 payload bytes make 19.
    if (size & 1)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    // One fold can carry again: 0x1ffff becomes 0x10000 and only then 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return htons(static_cast<std::uint16_t>(~sum));
}

// Owns a descriptor and closes it on every return path of pingAddress. A negative value is allowed
// and means that nothing is open; copying is disabled because two owners would close the same
// number twice.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Answered and NotAnswered both end the ping; Unrelated means keep waiting.
enum class Verdict { Unrelated, Answered, NotAnswered };

// Judges one ICMP message (header first) received from `from` for the request
// (`id`, `sequence`) sent to `target`. Datagram sockets rewrite the id, so
// `checkId` is false there.
Verdict judge(const unsigned char* icmp, std::size_t size, std::uint32_t from, std::uint32_t target,
              std::uint16_t id, std::uint16_t sequence, bool checkId)
{
    if (size < kIcmpHeaderSize)
        return Verdict::Unrelated;
    EchoHeader h{};
    std::memcpy(&h, icmp, sizeof h);
    if (h.type == kEchoReply) {
        if (from != target || ntohs(h.sequence) != sequence || (checkId && ntohs(h.id) != id))
            return Verdict::Unrelated;
        // A reply without data does not count as an answer.
        return size > kIcmpHeaderSize ? Verdict::Answered : Verdict::NotAnswered;
    }
    // Only raw sockets get errors as ordinary messages; for datagram sockets they come through the
    // error queue.
    if (checkId && (h.type == kDestUnreachable || h.type == kTimeExceeded)) {
        // The error quotes our request: its IP header, then the first 8 ICMP bytes.
        const unsigned char* quoted = icmp + kIcmpHeaderSize;
        const std::size_t quotedSize = size - kIcmpHeaderSize;
        if (quotedSize < sizeof(iphdr))
            return Verdict::Unrelated;
        iphdr ip{};
        std::memcpy(&ip, quoted, sizeof ip);
        // `ihl` counts 4-byte words, so 5 means the minimum header of 20 bytes; options make it
        // longer and shift the quoted ICMP header.
        const std::size_t ipLen = static_cast<std::size_t>(ip.ihl) * 4;
        // An error may come from a router on the way, so the quoted destination is compared with
        // the target instead of the sender.
        if (ipLen < sizeof(iphdr) || quotedSize < ipLen + kIcmpHeaderSize || ip.protocol != IPPROTO_ICMP ||
            ip.daddr != target)
            return Verdict::Unrelated;
        EchoHeader q{};
        std::memcpy(&q, quoted + ipLen, sizeof q);
        if (q.type != kEchoRequest || ntohs(q.id) != id || ntohs(q.sequence) != sequence)
            return Verdict::Unrelated;
        return Verdict::NotAnswered;
    }
    return Verdict::Unrelated;
}

} // namespace

LinuxPinger::LinuxPinger(std::chrono::milliseconds timeout, SocketMode mode)
    : m_timeout(timeout)
    , m_mode(mode)
{
    std::random_device rd;
    // A random start makes it unlikely that a new pinger repeats the sequence numbers of an
    // earlier one.
    m_sequence = static_cast<std::uint16_t>(rd());
}

// Returns a descriptor the caller must close, or -1 with `kind` left at None. Automatic mode tries
// the datagram socket first and falls back to a raw one.
int LinuxPinger::openSocket(SocketKind& kind) const
{
    kind = SocketKind::None;
    if (m_mode != SocketMode::RawOnly) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            kind = SocketKind::Datagram;
            const int one = 1;
            // ICMP errors for our request arrive on the error queue.
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &one, sizeof one);
            return fd;
        }
        if (m_mode == SocketMode::DatagramOnly)
            return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    kind = SocketKind::Raw;
    // Receive only echo replies and the errors that may quote a request.
    icmp_filter filter{};
    // A set bit blocks that ICMP type, hence the inversion: types 0, 3 and 11 give 0x809, and the
    // filter becomes 0xfffff7f6.
    filter.data = ~static_cast<std::uint32_t>((1u << kEchoReply) | (1u << kDestUnreachable) | (1u << kTimeExceeded));
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return fd;
}

bool LinuxPinger::pingAddress(const std::string& address)
{
    in_addr target{};
    // Takes numeric dotted addresses only; a host name fails here without any lookup.
    if (inet_pton(AF_INET, address.c_str(), &target) != 1)
        return false;

    SocketKind kind = SocketKind::None;
    Fd sock(openSocket(kind));
    // Recorded before the check, so a failed open shows up as None.
    m_lastKind = kind;
    if (sock.get() < 0)
        return false;

    // The increment is atomic and wraps from 65535 to 0; judge compares for equality only, so
    // wrapping does no harm.
    const std::uint16_t sequence = ++m_sequence;
    // A raw socket also sees replies meant for other programs. Mixing the process id with the
    // object address helps to tell processes and pingers apart.
    const std::uint16_t id = static_cast<std::uint16_t>(::getpid() ^ reinterpret_cast<std::uintptr_t>(this));
    unsigned char request[kIcmpHeaderSize + kPayloadSize];
    EchoHeader h{kEchoRequest, 0, 0, htons(id), htons(sequence)};
    std::memcpy(request, &h, sizeof h);
    std::memcpy(request + kIcmpHeaderSize, kPayload, kPayloadSize);
    // Computed while the header's checksum field is still zero, after which the header is copied
    // in again with the result.
    h.checksum = checksum(request, sizeof request);
    std::memcpy(request, &h, sizeof h);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    for (;;) {
        const ssize_t sent = ::sendto(sock.get(), request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (sent == static_cast<ssize_t>(sizeof request))
            break;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }

    const bool raw = kind == SocketKind::Raw;
    // A fixed end time on the steady clock, so unrelated packets and interrupted calls cannot
    // prolong the wait, nor can changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;
    std::vector<unsigned char> buffer(kReceiveBufferSize);
    for (;;) {
        // Rounded up because poll takes whole milliseconds: with 0.4 ms left it waits 1 ms, where
        // truncation would give up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{sock.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (ready == 0)
            return false;
        if (p.revents & POLLERR) {
            // An ICMP error for our request (datagram socket): no answer.
            char control[512];
            unsigned char discard[64];
            iovec iov{discard, sizeof discard};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            ::recvmsg(sock.get(), &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
            return false;
        }
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // poll can report data that is gone by the time it is read, so the read must not block; it
        // then fails with EAGAIN and the loop waits again within the deadline.
        const ssize_t got = ::recvfrom(sock.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        const unsigned char* icmp = buffer.data();
        std::size_t size = static_cast<std::size_t>(got);
        if (raw) {
            // Raw sockets deliver the IP header first.
            if (size < sizeof(iphdr))
                continue;
            iphdr ip{};
            std::memcpy(&ip, icmp, sizeof ip);
            const std::size_t ipLen = static_cast<std::size_t>(ip.ihl) * 4;
            // A header length below 20 bytes or beyond the received data would put the ICMP
            // pointer in the wrong place, so the packet is skipped.
            if (ipLen < sizeof(iphdr) || ipLen > size)
                continue;
            icmp += ipLen;
            size -= ipLen;
        }
        switch (judge(icmp, size, from.sin_addr.s_addr, target.s_addr, id, sequence, raw)) {
        case Verdict::Answered:
            return true;
        case Verdict::NotAnswered:
            return false;
        case Verdict::Unrelated:
            // Leaves only the switch; the loop then waits for the next packet with the time that
            // remains.
            break;
        }
    }
}

} // namespace spindal
