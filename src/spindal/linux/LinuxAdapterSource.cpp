/*
 * Reports the host's network interfaces as adapter records, combining the interface list with
 * descriptions read from sysfs. For each link, adapters() asks describe() for a readable text and
 * derives the DHCP flag from the lifetimes of its addresses. The description matters beyond
 * display, because the address run selects adapters by searching in it.
 */
#include "linux/LinuxAdapterSource.h"

#include "HostInterfaces.h"
#include "Netlink.h"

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

namespace netlink = tavrin::netlink;

namespace {

constexpr std::size_t kMaxSysfsText = 256;

// A kernel interface name usable as one path component.
bool isPlainInterfaceName(const std::string& name)
{
    // IFNAMSIZ counts the terminating null, so a name must be shorter than it. The names "." and
    // ".." would lead to another directory once put into a path.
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
    // A file shorter than the buffer ends the read early, so the text is cut to the bytes that
    // actually arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    // Control characters become spaces before trimming, so a trailing carriage return or tab
    // disappears and one inside the text turns into a space.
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
    // A path directly below the root, such as "/sys", has no usable parent and gives an empty
    // string, as does a path without a slash.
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
        // The link must be resolved first because parentOf() works on the text alone: cutting the
        // unresolved path would give the network interface's directory instead of the USB
        // device's. An interface without a device entry gives an empty path here.
        const std::string device = realPath(sysfsNetRoot + "/" + name + "/device");
        // A USB network function's device is a USB interface, which has bInterfaceNumber.
        if (!device.empty() && exists(device + "/bInterfaceNumber")) {
            const std::string interfaceText = readSysfsText(device + "/interface");
            const std::string usbDevice = parentOf(device);
            const std::string product = usbDevice.empty() ? std::string() : readSysfsText(usbDevice + "/product");
            std::string text = interfaceText;
            // Interface text "A" and product "B" give "A - B"; if both are the same, the text
            // appears once, and if only one exists, it stands alone.
            if (!product.empty() && product != interfaceText)
                text = text.empty() ? product : text + " - " + product;
            if (!text.empty())
                return text;
        }
        if (!alias.empty())
            return alias;
        if (!device.empty()) {
            // Without USB texts or an alias, the last component of the resolved driver link serves
            // as the description, and failing that the interface name.
            const std::string driver = realPath(device + "/driver");
            if (!driver.empty())
                return baseName(driver);
        }
    } else if (!alias.empty()) {
        // A name that is unfit as a path component is never used to reach sysfs; only the alias or
        // the name itself can describe it.
        return alias;
    }
    return name;
}

bool LinuxAdapterSource::adapters(std::vector<AdapterInfo>& out)
{
    out.clear();
    std::vector<tavrin::net::HostInterface> links;
    if (!tavrin::net::listHostInterfaces(links))
        return false;
    for (const tavrin::net::HostInterface& link : links) {
        AdapterInfo info;
        info.loopback = link.loopback;
        info.adapterName = link.name;
        info.description = describe(m_sysfsNetRoot, link.name, link.alias);
        // Addresses with a lease lifetime come from a DHCP client (or address
        // autoconfiguration); a permanent address outside the link-local range is
        // a static configuration.
        bool hasStatic = false;
        if (!link.addresses.empty()) {
            info.ipAddress = netlink::formatIPv4(link.addresses.front().local);
            info.subnetMask = netlink::maskFromPrefix(link.addresses.front().prefix);
            for (const tavrin::net::HostAddress& address : link.addresses) {
                if (address.permanent && !isLinkLocal(address.local))
                    hasStatic = true;
            }
        }
        // An adapter without addresses also counts as DHCP, so it can still be chosen by the
        // address run.
        info.dhcpEnabled = !hasStatic;
        if (link.gateway != 0)
            info.gateway = netlink::formatIPv4(link.gateway);
        out.push_back(std::move(info));
    }
    return true;
}

} // namespace spindal
