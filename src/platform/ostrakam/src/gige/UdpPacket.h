// The UDP datagram inside an IPv4 packet that a packet ring hands over, checked before use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

// What an IPv4 packet taken from the ring is.
enum class ERingPacket {
    Udp,       // a whole UDP datagram; `payload` and `size` are its data
    Fragment,  // a fragment of a datagram (the ring does not reassemble)
    Malformed, // lengths, version or header checksum do not hold
};
// The UDP payload of the IPv4 packet `ip` of `size` bytes.
ERingPacket ringUdpPayload(const uint8_t* ip, std::size_t size, const uint8_t*& payload, std::size_t& payloadSize);

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
