/*
 * Changes the IPv4 addresses and default routes of one network interface by sending rtnetlink
 * requests and turning the kernel's errno answers into the return codes of the base interface.
 * openAdapter must succeed first: it resolves the name to an index and keeps the socket, and
 * invokeMethod refuses to work without both. invokeMethod then picks one of three operations by
 * method name. Static setup and DHCP setup list the interface's addresses and add or delete single
 * ones, while gateway setup first looks for an existing default route. Parameters are checked in
 * full before the first change, but changes made before a later kernel error are not rolled back.
 */
#include "linux/LinuxNetConfig.h"

#include "Netlink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <net/if.h>

namespace spindal {

namespace {

struct Ipv4Address
{
    // Stays in network order from parsing to the kernel attribute, so it can be compared and sent
    // without conversion.
    std::uint32_t local = 0; // network order
    int prefix = 0;
    bool permanent = false;
};

// EINVAL can stem from whichever value the request carried, so the caller passes the code that
// blames its own parameter: an address for applyStatic, a gateway for applyGateways.
std::uint32_t failureFromErrno(int err, std::uint32_t invalidValue)
{
    switch (err) {
    case EPERM:
    case EACCES:
        return returnvalue::AccessDenied;
    case EINVAL:
        return invalidValue;
    default:
        return returnvalue::UnknownFailure;
    }
}

bool isLinkLocal(std::uint32_t networkOrder)
{
    return (ntohl(networkOrder) & 0xffff0000u) == 0xa9fe0000u;
}

// The IPv4 addresses of one interface; false when they cannot be read.
bool interfaceAddresses(netlink::Socket& sock, int ifindex, std::vector<Ipv4Address>& out)
{
    out.clear();
    ifaddrmsg ifa{};
    ifa.ifa_family = AF_INET;
    netlink::Request req(RTM_GETADDR, 0, &ifa, sizeof ifa);
    // The request names no interface, so entries of other interfaces can arrive too and are
    // dropped by index here. Messages too short for the fixed header are skipped before it is
    // read.
    return sock.dump(req, [&out, ifindex](const nlmsghdr& h) {
               if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
                   return;
               const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
               if (info->ifa_family != AF_INET || static_cast<int>(info->ifa_index) != ifindex ||
                   info->ifa_prefixlen > 32)
                   return;
               netlink::Attributes attrs(IFA_RTA(info), static_cast<int>(IFA_PAYLOAD(&h)), IFA_FLAGS);
               Ipv4Address a;
               // On a point-to-point link IFA_ADDRESS is the peer's address, so IFA_LOCAL is
               // preferred and the other is only the fallback.
               if (!attrs.read(IFA_LOCAL, &a.local, sizeof a.local) &&
                   !attrs.read(IFA_ADDRESS, &a.local, sizeof a.local))
                   return;
               a.prefix = info->ifa_prefixlen;
               // The header's flags field has only 8 bits. It is the starting value for messages
               // that carry no 32-bit IFA_FLAGS attribute.
               std::uint32_t flags = info->ifa_flags;
               attrs.read(IFA_FLAGS, &flags, sizeof flags);
               a.permanent = (flags & IFA_F_PERMANENT) != 0;
               out.push_back(a);
           }) == 0;
}

// Adds or deletes one address and returns 0 or an errno value. `local` is in network order, and
// `prefix` must already be within 0 to 32 because it is narrowed to a byte unchecked.
int changeAddress(netlink::Socket& sock, std::uint16_t type, int ifindex, std::uint32_t local, int prefix)
{
    ifaddrmsg ifa{};
    ifa.ifa_family = AF_INET;
    ifa.ifa_prefixlen = static_cast<unsigned char>(prefix);
    ifa.ifa_index = static_cast<unsigned>(ifindex);
    ifa.ifa_scope = RT_SCOPE_UNIVERSE;
    // With both flags an add also succeeds when the address already exists, which applyStatic
    // relies on when it adds its addresses a second time.
    const std::uint16_t flags = type == RTM_NEWADDR ? NLM_F_CREATE | NLM_F_REPLACE : 0;
    netlink::Request req(type, flags, &ifa, sizeof ifa);
    req.addAttr(IFA_LOCAL, &local, sizeof local);
    req.addAttr(IFA_ADDRESS, &local, sizeof local);
    if (type == RTM_NEWADDR && prefix < 31) {
        const std::uint32_t hostMask = prefix == 0 ? 0xffffffffu : (0xffffffffu >> prefix);
        const std::uint32_t broadcast = local | htonl(hostMask);
        req.addAttr(IFA_BROADCAST, &broadcast, sizeof broadcast);
    }
    // Without IFA_CACHEINFO the address is permanent, also when it replaces a
    // leased one of the same value.
    return sock.execute(req);
}

// True when the system has any IPv4 default route; `failed` when that cannot be told.
bool hasDefaultRoute(netlink::Socket& sock, bool& failed)
{
    bool found = false;
    rtmsg rtm{};
    rtm.rtm_family = AF_INET;
    netlink::Request req(RTM_GETROUTE, 0, &rtm, sizeof rtm);
    failed = sock.dump(req, [&found](const nlmsghdr& h) {
                 if (h.nlmsg_type != RTM_NEWROUTE || h.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
                     return;
                 const auto* info = static_cast<const rtmsg*>(NLMSG_DATA(&h));
                 if (info->rtm_family != AF_INET || info->rtm_dst_len != 0 || info->rtm_table == RT_TABLE_LOCAL)
                     return;
                 // Blackhole, unreachable and prohibit routes count as well, since each already
                 // decides what happens to traffic without a more specific route.
                 if (info->rtm_type == RTN_UNICAST || info->rtm_type == RTN_BLACKHOLE ||
                     info->rtm_type == RTN_UNREACHABLE || info->rtm_type == RTN_PROHIBIT)
                     found = true;
             }) != 0;
    return found;
}

} // namespace

// Only stores the name through the base class; the interface is looked up in openAdapter.
LinuxNetConfig::LinuxNetConfig(std::string adapterName)
    : NetConfig(std::move(adapterName))
{
}

// Defined here because the header only forward-declares Socket, and destroying the unique_ptr
// needs the complete type.
LinuxNetConfig::~LinuxNetConfig() = default;

bool LinuxNetConfig::openAdapter()
{
    const std::string& name = adapterName();
    // IFNAMSIZ is 16 and includes the terminating NUL, so the longest accepted name has 15
    // characters.
    if (name.empty() || name.size() >= IFNAMSIZ)
        return false;
    auto sock = std::make_unique<netlink::Socket>();
    if (!sock->open())
        return false;
    // Look the interface up by name; the kernel answers ENODEV when there is none.
    int ifindex = 0;
    ifinfomsg ifi{};
    ifi.ifi_family = AF_UNSPEC;
    netlink::Request req(RTM_GETLINK, 0, &ifi, sizeof ifi);
    req.addAttr(IFLA_IFNAME, name);
    const int err = sock->execute(req, [&ifindex, &name](const nlmsghdr& h) {
        if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
        netlink::Attributes attrs(IFLA_RTA(info), static_cast<int>(IFLA_PAYLOAD(&h)), IFLA_IFNAME);
        // A reply whose own name differs is ignored, so the index stays 0 and opening fails
        // instead of configuring another interface.
        if (!ifindex && attrs.text(IFLA_IFNAME) == name)
            ifindex = info->ifi_index;
    });
    if (err != 0 || ifindex <= 0)
        return false;
    // The members are set only after every check has passed, so a failed open leaves the previous
    // state untouched.
    m_socket = std::move(sock);
    m_ifindex = ifindex;
    return true;
}

void LinuxNetConfig::closeAdapter()
{
    m_socket.reset();
    m_ifindex = 0;
}

// An empty optional means that no operation ran, because the adapter is not open or the method
// name is unknown. A failed operation returns a code instead.
std::optional<std::uint32_t> LinuxNetConfig::invokeMethod(const std::string& name, const MethodParams& params)
{
    if (!m_socket || m_ifindex <= 0)
        return std::nullopt;
    if (name == method::EnableDHCP)
        return applyDhcp();
    if (name == method::EnableStatic)
        return applyStatic(params);
    if (name == method::SetGateways)
        return applyGateways(params);
    return std::nullopt;
}

// Only deletes addresses and starts no DHCP client. It works on a list read beforehand and stops
// at the first real error, leaving earlier deletions in effect.
std::uint32_t LinuxNetConfig::applyDhcp()
{
    std::vector<Ipv4Address> current;
    if (!interfaceAddresses(*m_socket, m_ifindex, current))
        return returnvalue::UnknownFailure;
    for (const Ipv4Address& a : current) {
        if (!a.permanent || isLinkLocal(a.local))
            continue;
        const int err = changeAddress(*m_socket, RTM_DELADDR, m_ifindex, a.local, a.prefix);
        // Deleting a primary address can also remove secondaries that are still in the list, so
        // finding one already gone is not a failure.
        if (err != 0 && err != EADDRNOTAVAIL)
            return failureFromErrno(err, returnvalue::UnknownFailure);
    }
    return returnvalue::Success;
}

std::uint32_t LinuxNetConfig::applyStatic(const MethodParams& params)
{
    const auto ips = params.find(method::IPAddress);
    const auto masks = params.find(method::SubnetMask);
    if (ips == params.end() || ips->second.empty())
        return returnvalue::InvalidIpAddress;
    // Masks pair with addresses by position, so two addresses with one mask are refused.
    if (masks == params.end() || masks->second.size() != ips->second.size())
        return returnvalue::InvalidSubnetMask;

    // The whole input is parsed before anything is sent, so a bad second entry cannot leave the
    // first one applied.
    std::vector<Ipv4Address> wanted;
    for (std::size_t i = 0; i < ips->second.size(); ++i) {
        Ipv4Address a;
        if (!netlink::parseIPv4(ips->second[i], a.local) || a.local == 0)
            return returnvalue::InvalidIpAddress;
        a.prefix = netlink::prefixFromMask(masks->second[i]);
        if (a.prefix < 0)
            return returnvalue::InvalidSubnetMask;
        wanted.push_back(a);
    }

    // Add the new addresses first, so that a failure leaves the adapter's old
    // address in place.
    for (const Ipv4Address& a : wanted) {
        const int err = changeAddress(*m_socket, RTM_NEWADDR, m_ifindex, a.local, a.prefix);
        if (err != 0)
            return failureFromErrno(err, returnvalue::InvalidIpAddress);
    }
    // The new addresses are in place; an old one that cannot be removed does not
    // undo that.
    std::vector<Ipv4Address> current;
    if (!interfaceAddresses(*m_socket, m_ifindex, current))
        return returnvalue::Success;
    bool removed = false;
    for (const Ipv4Address& a : current) {
        bool keep = false;
        for (const Ipv4Address& w : wanted)
            keep = keep || (w.local == a.local && w.prefix == a.prefix);
        // The call stands left of `||` so that it runs for each unwanted address; with `removed`
        // first, the deletions would stop after the first success.
        if (!keep)
            removed = changeAddress(*m_socket, RTM_DELADDR, m_ifindex, a.local, a.prefix) == 0 || removed;
    }
    // Removing a primary address takes the secondaries of its subnet with it
    // (unless secondaries are promoted), and the new addresses may be among them.
    if (removed) {
        for (const Ipv4Address& a : wanted) {
            const int err = changeAddress(*m_socket, RTM_NEWADDR, m_ifindex, a.local, a.prefix);
            if (err != 0)
                return failureFromErrno(err, returnvalue::InvalidIpAddress);
        }
    }
    return returnvalue::Success;
}

// Metrics pair with gateways by position, and a gateway without one gets metric 1. Input errors
// are reported before the routing table is consulted.
std::uint32_t LinuxNetConfig::applyGateways(const MethodParams& params)
{
    const auto gateways = params.find(method::DefaultIPGateway);
    if (gateways == params.end() || gateways->second.empty())
        return returnvalue::InvalidGateway;
    const auto metricsIt = params.find(method::GatewayCostMetric);
    const std::vector<std::string> metrics = metricsIt == params.end() ? std::vector<std::string>() : metricsIt->second;

    struct Route { std::uint32_t gateway; std::uint32_t metric; };
    std::vector<Route> routes;
    for (std::size_t i = 0; i < gateways->second.size(); ++i) {
        Route r{0, 1};
        if (!netlink::parseIPv4(gateways->second[i], r.gateway) || r.gateway == 0)
            return returnvalue::InvalidGateway;
        if (i < metrics.size()) {
            const std::string& text = metrics[i];
            char* end = nullptr;
            // strtoul does not clear errno itself, so an old value would look like an overflow
            // here.
            errno = 0;
            const unsigned long value = std::strtoul(text.c_str(), &end, 10);
            // `end` must have reached the end of the text: "12x" stops at the x and is refused, as
            // are "0" and "10000".
            if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 9999)
                return returnvalue::InvalidParameter;
            r.metric = static_cast<std::uint32_t>(value);
        }
        routes.push_back(r);
    }

    bool failed = false;
    // A route that was found settles the matter even if the listing then failed; `failed` matters
    // only when none was seen.
    if (hasDefaultRoute(*m_socket, failed))
        return returnvalue::DefaultRouteInUse;
    if (failed)
        return returnvalue::UnknownFailure;

    for (const Route& r : routes) {
        rtmsg rtm{};
        rtm.rtm_family = AF_INET;
        rtm.rtm_dst_len = 0;
        rtm.rtm_table = RT_TABLE_MAIN;
        rtm.rtm_protocol = RTPROT_STATIC;
        rtm.rtm_scope = RT_SCOPE_UNIVERSE;
        rtm.rtm_type = RTN_UNICAST;
        // NLM_F_EXCL: never replace a route that appeared meanwhile.
        netlink::Request req(RTM_NEWROUTE, NLM_F_CREATE | NLM_F_EXCL, &rtm, sizeof rtm);
        req.addAttr(RTA_GATEWAY, &r.gateway, sizeof r.gateway);
        // Binds the route to this adapter, so the kernel does not choose the outgoing interface
        // from the gateway address.
        req.addAttr(RTA_OIF, static_cast<std::uint32_t>(m_ifindex));
        req.addAttr(RTA_PRIORITY, r.metric);
        const int err = m_socket->execute(req);
        // Another default route with the same metric appeared after the check above, so the answer
        // is the same as if it had been found there.
        if (err == EEXIST)
            return returnvalue::DefaultRouteInUse;
        if (err != 0)
            return failureFromErrno(err, returnvalue::InvalidGateway);
    }
    return returnvalue::Success;
}

// Succeeds even for a name without an interface; that shows only when the adapter is opened.
std::shared_ptr<NetConfig> LinuxConfigurator::createNetConfig(const std::string& adapterName)
{
    return std::make_shared<LinuxNetConfig>(adapterName);
}

} // namespace spindal
