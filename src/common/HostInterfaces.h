// The network interfaces of this host's network namespace, read over rtnetlink:
// the one lister of the GigE transport's discovery and Spindal's adapter list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::net {

struct HostAddress {
    std::uint32_t local = 0; // IPv4, network byte order
    int prefix = 0;          // 0..32
    bool permanent = false;  // no lease lifetime (not from DHCP or autoconfiguration)
};

struct HostInterface {
    int index = 0;
    std::string name;
    std::string alias;
    bool up = false;
    bool loopback = false;
    bool hasMac = false; // a 6-byte hardware address
    std::array<std::uint8_t, 6> mac{};
    std::vector<HostAddress> addresses; // IPv4, in the kernel's order (the primary first)
    std::uint32_t gateway = 0;          // first default gateway of the main table, network order; 0: none
};

// Every interface with its IPv4 addresses and default gateway; false (and `out`
// empty) when the kernel could not be asked.
bool listHostInterfaces(std::vector<HostInterface>& out);

} // namespace tavrin::net
