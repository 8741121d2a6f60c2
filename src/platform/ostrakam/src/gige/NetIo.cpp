/*
 * Lists the host's IPv4 interfaces, picks some of them by a setting, and wraps a UDP socket that
 * sends and receives whole datagrams. Addresses and ports are in host byte order for callers and
 * are swapped only where a system structure is filled or read. The socket's one piece of state is
 * its descriptor, -1 while closed: open() must succeed first, otherwise sending and receiving
 * return false and localPort() gives 0. Finding the local address for a peer uses a short-lived
 * socket of its own.
 */
#include "NetIo.h"

#include "Gvcp.h"

#include "HostInterfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
CString trimmed(const CString& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t");
    return b == CString::npos ? CString() : s.substr(b, e - b + 1);
}
} // namespace

// One entry per address, not per link: a link with two addresses appears twice under the same name
// and index, and one without addresses not at all. A failed listing gives the same empty result as
// a host with no interface up.
TVector<SHostInterface> hostInterfaces()
{
    TVector<SHostInterface> out;
    std::vector<tavrin::net::HostInterface> links;
    if (!tavrin::net::listHostInterfaces(links))
        return out;
    for (const tavrin::net::HostInterface& link : links) {
        if (!link.up)
            continue;
        for (const tavrin::net::HostAddress& a : link.addresses) {
            SHostInterface i;
            i.name = link.name;
            i.index = unsigned(link.index);
            i.ip = ntohl(a.local);
            // A /20 prefix shifts by 12 and gives 0xfffff000. Prefix 0 is handled apart because
            // shifting a 32-bit value by 32 is undefined.
            i.mask = a.prefix == 0 ? 0 : uint32_t(0xffffffffu << (32 - a.prefix));
            i.loopback = link.loopback;
            if (link.hasMac)
                i.mac = macText(link.mac.data());
            i.gateway = ntohl(link.gateway);
            out.push_back(i);
        }
    }
    return out;
}

TVector<SHostInterface> selectInterfaces(const CString& setting, TVector<CString>* missing)
{
    const CString s = trimmed(setting);
    if (s.empty())
        return {};
    const TVector<SHostInterface> all = hostInterfaces();
    // "all" counts only as the whole setting; inside a comma list it is looked up as an interface
    // name.
    if (s == "all")
        return all;
    TVector<SHostInterface> out;
    std::size_t at = 0;
    // The bound includes s.size() so that a trailing comma ends cleanly: "eth0," leaves at = 5,
    // substr gives an empty name that is skipped, and at becomes 6, which stops the loop.
    while (at <= s.size()) {
        std::size_t comma = s.find(',', at);
        if (comma == CString::npos)
            comma = s.size();
        const CString name = trimmed(s.substr(at, comma - at));
        at = comma + 1;
        if (name.empty())
            continue;
        bool found = false;
        for (const auto& i : all) {
            if (i.name == name) {
                // Name and address together identify an entry, so "eth0,eth0" adds each address of
                // eth0 once, while its different addresses all stay. A repeated name still counts
                // as found.
                bool dup = false;
                for (const auto& o : out)
                    dup = dup || (o.name == i.name && o.ip == i.ip);
                if (!dup)
                    out.push_back(i);
                found = true;
            }
        }
        if (!found && missing)
            missing->push_back(name);
    }
    return out;
}

CUdpSocket::~CUdpSocket() { close(); }

void CUdpSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 lets close() run again, from open() or the destructor, without closing a
    // descriptor number the system has since reused.
    m_fd = -1;
}

bool CUdpSocket::open(uint32_t localIp, CString& error, uint16_t port)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        error = CString("socket: ") + std::strerror(errno);
        return false;
    }
    // Linux refuses a send to a broadcast address with EACCES unless this option is set.
    int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(localIp);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // The text is built before close(), which could overwrite errno.
        error = "bind " + ipText(localIp) + ": " + std::strerror(errno);
        close();
        return false;
    }
    return true;
}

uint16_t CUdpSocket::localPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

bool CUdpSocket::sendTo(uint32_t ip, uint16_t port, const TVector<uint8_t>& bytes, unsigned ifIndex, CString& error)
{
    if (m_fd < 0) {
        error = "socket not open";
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ip);
    iovec iov{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Aligned for cmsghdr because the CMSG macros access the bytes through that type. For any
    // other destination msg_control stays null and the routing table picks the interface.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (ip == 0xFFFFFFFFu && ifIndex != 0) {
        // The limited broadcast leaves through the chosen interface and no other.
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = int(ifIndex);
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    if (::sendmsg(m_fd, &msg, 0) != ssize_t(bytes.size())) {
        error = "send to " + ipText(ip) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CUdpSocket::receive(TVector<uint8_t>& out, uint32_t& fromIp, uint16_t& fromPort, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // A negative time-out would make poll() wait forever, so it is turned into an immediate check.
    if (::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return false;
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
        // The sender outputs are left untouched here, so an empty `out` must be checked before
        // they are used.
        out.clear();
        return true; // an error report (such as port unreachable): nothing to read
    }
    out.assign(buf, buf + n);
    fromIp = ntohl(from.sin_addr.s_addr);
    fromPort = ntohs(from.sin_port);
    return true;
}

// The socket is left unbound, so once connect() has chosen a route, getsockname() reports the
// source address the kernel picked. Any failing step leaves the result 0.
uint32_t localAddressFor(uint32_t ip)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kGvcpPort);
    to.sin_addr.s_addr = htonl(ip);
    uint32_t out = 0;
    // connect() on a UDP socket sends nothing; it only picks the route.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
            out = ntohl(local.sin_addr.s_addr);
    }
    ::close(fd);
    return out;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
