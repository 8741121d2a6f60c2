#include "linux/LinuxAdapterSource.h"

#include "linux/Netlink.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spindal {

namespace {

constexpr std::size_t kMaxSysfsText = 256;

struct Link
{
    int index = 0;
    std::string name;
    std::string alias;
    bool loopback = false;
};

struct Address
{
    std::uint32_t local = 0; // network order
    int prefix = 0;
    bool permanent = false;
};

// A kernel interface name usable as one path component.
bool isPlainInterfaceName(const std::string& name)
{
    if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        if (c == '/' || c <= 0x20 || c == 0x7f || c == ':')
            return false;
    }
    return true;
}

// The first line of a small sysfs text file, trimmed; empty when it cannot be read.
std::string readSysfsText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::string text(kMaxSysfsText, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::string();
    return resolved;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool isLinkLocal(std::uint32_t networkOrder)
{
    return (ntohl(networkOrder) & 0xffff0000u) == 0xa9fe0000u; // 169.254.0.0/16
}

} // namespace

LinuxAdapterSource::LinuxAdapterSource(std::string sysfsNetRoot)
    : m_sysfsNetRoot(std::move(sysfsNetRoot))
{
}

std::string LinuxAdapterSource::describe(const std::string& sysfsNetRoot, const std::string& name,
                                         const std::string& alias)
{
    if (isPlainInterfaceName(name)) {
        const std::string device = realPath(sysfsNetRoot + "/" + name + "/device");
        // A USB network function's device is a USB interface, which has bInterfaceNumber.
        if (!device.empty() && exists(device + "/bInterfaceNumber")) {
            const std::string interfaceText = readSysfsText(device + "/interface");
            const std::string usbDevice = parentOf(device);
            const std::string product = usbDevice.empty() ? std::string() : readSysfsText(usbDevice + "/product");
            std::string text = interfaceText;
            if (!product.empty() && product != interfaceText)
                text = text.empty() ? product : text + " - " + product;
            if (!text.empty())
                return text;
        }
        if (!alias.empty())
            return alias;
        if (!device.empty()) {
            const std::string driver = realPath(device + "/driver");
            if (!driver.empty())
                return baseName(driver);
        }
    } else if (!alias.empty()) {
        return alias;
    }
    return name;
}

bool LinuxAdapterSource::adapters(std::vector<AdapterInfo>& out)
{
    out.clear();
    netlink::Socket sock;
    if (!sock.open())
        return false;

    std::vector<Link> links;
    {
        ifinfomsg ifi{};
        ifi.ifi_family = AF_UNSPEC;
        netlink::Request req(RTM_GETLINK, 0, &ifi, sizeof ifi);
        const int err = sock.dump(req, [&links](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
                return;
            const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
            netlink::Attributes attrs(IFLA_RTA(info), static_cast<int>(IFLA_PAYLOAD(&h)), IFLA_IFALIAS);
            Link link;
            link.index = info->ifi_index;
            link.name = attrs.text(IFLA_IFNAME);
            link.alias = attrs.text(IFLA_IFALIAS);
            link.loopback = info->ifi_type == ARPHRD_LOOPBACK || (info->ifi_flags & IFF_LOOPBACK);
            if (link.index > 0 && !link.name.empty())
                links.push_back(std::move(link));
        });
        if (err != 0)
            return false;
    }

    std::map<int, std::vector<Address>> addresses;
    {
        ifaddrmsg ifa{};
        ifa.ifa_family = AF_INET;
        netlink::Request req(RTM_GETADDR, 0, &ifa, sizeof ifa);
        const int err = sock.dump(req, [&addresses](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
                return;
            const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
            if (info->ifa_family != AF_INET || info->ifa_prefixlen > 32)
                return;
            netlink::Attributes attrs(IFA_RTA(info), static_cast<int>(IFA_PAYLOAD(&h)), IFA_FLAGS);
            Address a;
            if (!attrs.read(IFA_LOCAL, &a.local, sizeof a.local) && !attrs.read(IFA_ADDRESS, &a.local, sizeof a.local))
                return;
            a.prefix = info->ifa_prefixlen;
            std::uint32_t flags = info->ifa_flags;
            attrs.read(IFA_FLAGS, &flags, sizeof flags);
            a.permanent = (flags & IFA_F_PERMANENT) != 0;
            addresses[static_cast<int>(info->ifa_index)].push_back(a);
        });
        if (err != 0)
            return false;
    }

    std::map<int, std::uint32_t> gateways; // first default gateway per interface
    {
        rtmsg rtm{};
        rtm.rtm_family = AF_INET;
        netlink::Request req(RTM_GETROUTE, 0, &rtm, sizeof rtm);
        const int err = sock.dump(req, [&gateways](const nlmsghdr& h) {
            if (h.nlmsg_type != RTM_NEWROUTE || h.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
                return;
            const auto* info = static_cast<const rtmsg*>(NLMSG_DATA(&h));
            if (info->rtm_family != AF_INET || info->rtm_dst_len != 0 || info->rtm_type != RTN_UNICAST)
                return;
            netlink::Attributes attrs(RTM_RTA(info), static_cast<int>(RTM_PAYLOAD(&h)), RTA_TABLE);
            std::uint32_t table = info->rtm_table;
            attrs.read(RTA_TABLE, &table, sizeof table);
            if (table != RT_TABLE_MAIN)
                return;
            std::uint32_t oif = 0;
            std::uint32_t gateway = 0;
            if (!attrs.read(RTA_OIF, &oif, sizeof oif) || !attrs.read(RTA_GATEWAY, &gateway, sizeof gateway))
                return;
            gateways.emplace(static_cast<int>(oif), gateway);
        });
        if (err != 0)
            return false;
    }

    for (const Link& link : links) {
        AdapterInfo info;
        info.loopback = link.loopback;
        info.adapterName = link.name;
        info.description = describe(m_sysfsNetRoot, link.name, link.alias);
        // Addresses with a lease lifetime come from a DHCP client (or address
        // autoconfiguration); a permanent address outside the link-local range is
        // a static configuration.
        bool hasStatic = false;
        const auto a = addresses.find(link.index);
        if (a != addresses.end() && !a->second.empty()) {
            info.ipAddress = netlink::formatIPv4(a->second.front().local);
            info.subnetMask = netlink::maskFromPrefix(a->second.front().prefix);
            for (const Address& address : a->second) {
                if (address.permanent && !isLinkLocal(address.local))
                    hasStatic = true;
            }
        }
        info.dhcpEnabled = !hasStatic;
        const auto g = gateways.find(link.index);
        if (g != gateways.end())
            info.gateway = netlink::formatIPv4(g->second);
        out.push_back(std::move(info));
    }
    return true;
}

} // namespace spindal
