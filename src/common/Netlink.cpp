/*
 * Builds rtnetlink messages in word-aligned buffers, exchanges them with the kernel over one
 * socket and indexes the attributes of a message. A caller fills a Request and passes it to
 * execute or dump on an opened Socket; both stamp it through send and let receive pick out what
 * answers it. Errors travel as positive errno values, 0 meaning success. Attributes stores
 * pointers into the message it was built from, so that message must outlive it.
 */
#include "Netlink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavrin::netlink {

namespace {
constexpr std::size_t kReceiveBufferSize = 64 * 1024;
constexpr int kDumpAttempts = 3;
constexpr int kReceiveTimeoutSeconds = 5; // the kernel answers at once; this only bounds a broken socket
} // namespace

// The buffer is rounded up to whole words while nlmsg_len keeps the exact size: a 1-byte family
// header gives a length of 17 in a buffer of 20 bytes.
Request::Request(std::uint16_t type, std::uint16_t flags, const void* familyHeader, std::size_t familyHeaderSize)
{
    const std::size_t size = NLMSG_LENGTH(familyHeaderSize);
    m_buffer.assign((NLMSG_ALIGN(size) + 3) / 4, 0);
    nlmsghdr* h = header();
    h->nlmsg_len = static_cast<std::uint32_t>(size);
    h->nlmsg_type = type;
    h->nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
    std::memcpy(NLMSG_DATA(h), familyHeader, familyHeaderSize);
}

// Appends at the aligned end of the message and moves nlmsg_len past the padding. The 5 bytes of
// "eth0" with its NUL make an rta_len of 9 and take 12 bytes, so a message of 28 bytes grows to
// 40.
void Request::addAttr(std::uint16_t type, const void* data, std::size_t size)
{
    const std::size_t offset = NLMSG_ALIGN(header()->nlmsg_len);
    const std::size_t attrLen = RTA_LENGTH(size);
    const std::size_t total = offset + RTA_ALIGN(attrLen);
    m_buffer.resize((total + 3) / 4, 0);
    // Taken only after the resize, which may move the buffer; header() is likewise asked again
    // below.
    auto* bytes = reinterpret_cast<unsigned char*>(m_buffer.data());
    auto* rta = reinterpret_cast<rtattr*>(bytes + offset);
    rta->rta_type = type;
    rta->rta_len = static_cast<unsigned short>(attrLen);
    if (size)
        std::memcpy(RTA_DATA(rta), data, size);
    header()->nlmsg_len = static_cast<std::uint32_t>(total);
}

Attributes::Attributes(const rtattr* first, int length, int maxType)
    : m_table(static_cast<std::size_t>(maxType) + 1, nullptr)
{
    // RTA_NEXT also lowers length, so the walk ends at the first attribute that does not fit in
    // what remains. Of duplicates, the first one is kept.
    for (const rtattr* rta = first; length > 0 && RTA_OK(rta, length); rta = RTA_NEXT(rta, length)) {
        // The mask strips the nested and byte-order flags, which share this field with the type.
        const int type = rta->rta_type & NLA_TYPE_MASK;
        if (type <= maxType && !m_table[static_cast<std::size_t>(type)])
            m_table[static_cast<std::size_t>(type)] = rta;
    }
}

const rtattr* Attributes::get(int type) const
{
    if (type < 0 || static_cast<std::size_t>(type) >= m_table.size())
        return nullptr;
    return m_table[static_cast<std::size_t>(type)];
}

bool Attributes::read(int type, void* out, std::size_t size) const
{
    const rtattr* rta = get(type);
    if (!rta || RTA_PAYLOAD(rta) != size)
        return false;
    std::memcpy(out, RTA_DATA(rta), size);
    return true;
}

std::string Attributes::text(int type) const
{
    const rtattr* rta = get(type);
    if (!rta)
        return std::string();
    const char* data = static_cast<const char*>(RTA_DATA(rta));
    const std::size_t size = RTA_PAYLOAD(rta);
    return std::string(data, strnlen(data, size));
}

Socket::Socket() = default;

Socket::~Socket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Does nothing when already open. A failed bind resets m_fd, so a later call can try again.
bool Socket::open()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_fd < 0)
        return false;
    timeval tv{kReceiveTimeoutSeconds, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const int one = 1;
    // Extended acknowledgements are optional; failure to enable them changes nothing.
    ::setsockopt(m_fd, SOL_NETLINK, NETLINK_EXT_ACK, &one, sizeof one);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // The bind left the port to the kernel; this reads back the one it chose. If that fails,
    // m_portId stays 0 and receive matches by sequence number alone.
    socklen_t len = sizeof local;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
        m_portId = local.nl_pid;
    return true;
}

int Socket::send(Request& request)
{
    if (m_fd < 0)
        return EBADF;
    nlmsghdr* h = request.header();
    // Each sending gets a new number, even of the same request, so receive can skip late answers
    // to an earlier one.
    h->nlmsg_seq = ++m_seq;
    h->nlmsg_pid = 0;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        const ssize_t sent =
            ::sendto(m_fd, h, h->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
        if (sent == static_cast<ssize_t>(h->nlmsg_len))
            return 0;
        if (sent < 0 && errno == EINTR)
            continue;
        return sent < 0 ? errno : EIO;
    }
}

// Reads datagrams until an error, an acknowledgement or the end of a dump. A receive that times
// out returns the errno of recvfrom.
int Socket::receive(std::uint32_t seq, const std::function<void(const nlmsghdr&)>& onMessage, bool& interrupted)
{
    std::vector<std::uint32_t> storage(kReceiveBufferSize / 4);
    auto* buffer = reinterpret_cast<char*>(storage.data());
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLen = sizeof from;
        // With MSG_TRUNC the result is the datagram's full length even when the buffer was too
        // small, which the size check below relies on.
        const ssize_t got =
            ::recvfrom(m_fd, buffer, kReceiveBufferSize, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (static_cast<std::size_t>(got) > kReceiveBufferSize)
            return EMSGSIZE; // a cut message cannot be parsed
        if (from.nl_pid != 0)
            continue; // not from the kernel
        int remaining = static_cast<int>(got);
        for (const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(h, remaining);
             h = NLMSG_NEXT(h, remaining)) {
            if (h->nlmsg_seq != seq || (m_portId && h->nlmsg_pid != m_portId))
                continue; // an answer to an earlier request
            if (h->nlmsg_flags & NLM_F_DUMP_INTR)
                interrupted = true;
            if (h->nlmsg_type == NLMSG_ERROR) {
                if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                    return EIO;
                const auto* err = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                // The kernel sends a negated errno: -17 comes back as 17, and 0 is a plain
                // acknowledgement.
                return err->error < 0 ? -err->error : 0;
            }
            if (h->nlmsg_type == NLMSG_DONE)
                return 0;
            if (onMessage)
                onMessage(*h);
        }
    }
}

// The acknowledgement gives receive an end to wait for even when the request has no reply of its
// own. onMessage runs while answers are still being read, so it must not use this socket.
int Socket::execute(Request& request, const std::function<void(const nlmsghdr&)>& onMessage)
{
    request.header()->nlmsg_flags |= NLM_F_ACK;
    if (const int err = send(request))
        return err;
    bool interrupted = false;
    return receive(m_seq, onMessage, interrupted);
}

// Messages are gathered first and handed over after the last attempt, so entries of an attempt
// that is repeated never reach onMessage. The callback must be set here, unlike in execute, and
// may use the socket again.
int Socket::dump(Request& request, const std::function<void(const nlmsghdr&)>& onMessage)
{
    request.header()->nlmsg_flags |= NLM_F_DUMP;
    std::vector<std::vector<char>> messages;
    int err = 0;
    for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
        messages.clear();
        if ((err = send(request)) != 0)
            return err;
        bool interrupted = false;
        err = receive(m_seq,
                      [&messages](const nlmsghdr& h) {
                          const char* p = reinterpret_cast<const char*>(&h);
                          messages.emplace_back(p, p + h.nlmsg_len);
                      },
                      interrupted);
        if (err != 0)
            return err;
        if (!interrupted)
            break;
    }
    for (const std::vector<char>& m : messages) {
        // Copy into aligned storage before handing out the header.
        std::vector<std::uint32_t> aligned((m.size() + 3) / 4);
        std::memcpy(aligned.data(), m.data(), m.size());
        onMessage(*reinterpret_cast<const nlmsghdr*>(aligned.data()));
    }
    return 0;
}

bool parseIPv4(const std::string& text, std::uint32_t& networkOrder)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    networkOrder = a.s_addr;
    return true;
}

std::string formatIPv4(std::uint32_t networkOrder)
{
    in_addr a{};
    a.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &a, text, sizeof text))
        return "0.0.0.0";
    return text;
}

int prefixFromMask(const std::string& mask)
{
    std::uint32_t m = 0;
    if (!parseIPv4(mask, m))
        return -1;
    const std::uint32_t host = ntohl(m);
    if (host == 0)
        return -1;
    const std::uint32_t inverted = ~host;
    if ((inverted & (inverted + 1)) != 0)
        return -1; // ones are not contiguous from the top
    int prefix = 0;
    for (std::uint32_t bit = 0x80000000u; bit && (host & bit); bit >>= 1)
        ++prefix;
    return prefix;
}

// Out-of-range prefixes are clamped to 0 and 32. For 20, 0xffffffff >> 20 is 0xfff, inverted
// 0xfffff000, so 255.255.240.0.
std::string maskFromPrefix(int prefix)
{
    if (prefix <= 0)
        return "0.0.0.0";
    if (prefix > 32)
        prefix = 32;
    // 32 is handled apart because shifting a 32-bit value by its full width is undefined.
    const std::uint32_t host = prefix == 32 ? 0xffffffffu : ~(0xffffffffu >> prefix);
    return formatIPv4(htonl(host));
}

} // namespace tavrin::netlink
