/*
 * Builds the host's interface list from three rtnetlink dumps on one socket: links, then IPv4
 * addresses, then IPv4 routes. Addresses and gateways are gathered in maps keyed by interface
 * index and joined to the links at the end, so an entry whose index matches no kept link is
 * dropped. The caller's list is cleared first and filled only after all three dumps succeeded, so
 * a failure leaves it empty, not half complete.
 */
#include "HostInterfaces.h"

#include "Netlink.h"

#include <cstring>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>

namespace tavrin::net {

namespace {
// A namespace with more is not a host a reader is wired to; bounds what a listing keeps.
constexpr std::size_t kMaxInterfaces = 4096;
constexpr std::size_t kMaxAddressesPerInterface = 256;
} // namespace

bool listHostInterfaces(std::vector<HostInterface>& out)
{
    out.clear();
    netlink::Socket sock;
    if (!sock.open())
        return false;

    std::vector<HostInterface> links;
    {
        ifinfomsg ifi{};
        ifi.ifi_family = AF_UNSPEC;
        netlink::Request req(RTM_GETLINK, 0, &ifi, sizeof ifi);
        // The length is checked before the cast below reads the fixed header. Links past the cap
        // are dropped without failing the listing.
        const int err = sock.dump(req, [&links](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))
                || links.size() >= kMaxInterfaces)
                return;
            const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
            netlink::Attributes attrs(IFLA_RTA(info), static_cast<int>(IFLA_PAYLOAD(&h)), IFLA_IFALIAS);
            HostInterface link;
            link.index = info->ifi_index;
            link.name = attrs.text(IFLA_IFNAME);
            link.alias = attrs.text(IFLA_IFALIAS);
            link.up = (info->ifi_flags & IFF_UP) != 0;
            link.loopback = info->ifi_type == ARPHRD_LOOPBACK || (info->ifi_flags & IFF_LOOPBACK);
            link.hasMac = attrs.read(IFLA_ADDRESS, link.mac.data(), link.mac.size());
            // The index joins addresses and routes to the link, so an entry without a positive one
            // is of no use here.
            if (link.index > 0 && !link.name.empty())
                links.push_back(std::move(link));
        });
        if (err != 0)
            return false;
    }

    std::map<int, std::vector<HostAddress>> addresses;
    {
        ifaddrmsg ifa{};
        ifa.ifa_family = AF_INET;
        netlink::Request req(RTM_GETADDR, 0, &ifa, sizeof ifa);
        const int err = sock.dump(req, [&addresses](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
                return;
            const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
            // Keeps the prefix within 0..32 for later mask arithmetic.
            if (info->ifa_family != AF_INET || info->ifa_prefixlen > 32)
                return;
            netlink::Attributes attrs(IFA_RTA(info), static_cast<int>(IFA_PAYLOAD(&h)), IFA_FLAGS);
            HostAddress a;
            // On a point-to-point link IFA_ADDRESS holds the peer's address and IFA_LOCAL the
            // host's own, so IFA_LOCAL is asked for first.
            if (!attrs.read(IFA_LOCAL, &a.local, sizeof a.local) && !attrs.read(IFA_ADDRESS, &a.local, sizeof a.local))
                return;
            a.prefix = info->ifa_prefixlen;
            // The header field has only 8 bits; IFA_FLAGS carries all 32 where the kernel sends
            // it, else the header's value stands.
            std::uint32_t flags = info->ifa_flags;
            attrs.read(IFA_FLAGS, &flags, sizeof flags);
            a.permanent = (flags & IFA_F_PERMANENT) != 0;
            auto& list = addresses[static_cast<int>(info->ifa_index)];
            if (list.size() < kMaxAddressesPerInterface)
                list.push_back(a);
        });
        if (err != 0)
            return false;
    }

    std::map<int, std::uint32_t> gateways;
    {
        rtmsg rtm{};
        rtm.rtm_family = AF_INET;
        netlink::Request req(RTM_GETROUTE, 0, &rtm, sizeof rtm);
        const int err = sock.dump(req, [&gateways](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWROUTE || h.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
                return;
            const auto* info = static_cast<const rtmsg*>(NLMSG_DATA(&h));
            // A destination length of 0 marks a default route; the unicast type leaves out
            // blackhole and unreachable routes.
            if (info->rtm_family != AF_INET || info->rtm_dst_len != 0 || info->rtm_type != RTN_UNICAST)
                return;
            netlink::Attributes attrs(RTM_RTA(info), static_cast<int>(RTM_PAYLOAD(&h)), RTA_TABLE);
            // The header's table field has 8 bits, so an id such as 1000 is found only in
            // RTA_TABLE.
            std::uint32_t table = info->rtm_table;
            attrs.read(RTA_TABLE, &table, sizeof table);
            if (table != RT_TABLE_MAIN)
                return;
            std::uint32_t oif = 0;
            std::uint32_t gateway = 0;
            // A default route without a gateway, as over a point-to-point link, gives no entry.
            if (!attrs.read(RTA_OIF, &oif, sizeof oif) || !attrs.read(RTA_GATEWAY, &gateway, sizeof gateway))
                return;
            // emplace keeps the first gateway of an interface; later routes over the same one
            // change nothing.
            gateways.emplace(static_cast<int>(oif), gateway);
        });
        if (err != 0)
            return false;
    }

    for (HostInterface& link : links) {
        const auto a = addresses.find(link.index);
        if (a != addresses.end())
            link.addresses = std::move(a->second);
        const auto g = gateways.find(link.index);
        if (g != gateways.end())
            link.gateway = g->second;
    }
    out = std::move(links);
    return true;
}

} // namespace tavrin::net
