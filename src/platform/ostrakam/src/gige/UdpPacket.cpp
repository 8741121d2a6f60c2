/*
 * Finds the UDP data inside a raw IPv4 packet by checking the IP header first and the UDP header
 * after it, each length before the bytes it covers are read. The result points into the caller's
 * buffer, so it is valid only as long as that buffer.
 */
#include "UdpPacket.h"

#include "ByteOrder.h"

#include <netinet/in.h>

namespace Corvan {
namespace GenICam {
namespace GigE {

ERingPacket ringUdpPayload(const uint8_t* ip, std::size_t size, const uint8_t*& payload, std::size_t& payloadSize)
{
    payload = nullptr;
    payloadSize = 0;
    if (size < 20 || (ip[0] >> 4) != 4)
        return ERingPacket::Malformed;
    const std::size_t headerLen = std::size_t(ip[0] & 0x0F) * 4;
    const std::size_t total = be16(ip + 2);
    if (headerLen < 20 || total < headerLen || total > size)
        return ERingPacket::Malformed;
    uint32_t sum = 0;
    for (std::size_t i = 0; i < headerLen; i += 2)
        sum += be16(ip + i);
    // Folds the carries back in: 0x2FFFD becomes 0xFFFD + 2 = 0xFFFF. The sum includes the
    // checksum field itself, so an intact header ends at 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    if (sum != 0xFFFF)
        return ERingPacket::Malformed;
    // The mask leaves out the don't-fragment bit: 0x4000 passes, 0x2000 (more fragments) does not.
    if (be16(ip + 6) & 0x3FFF) // more fragments, or an offset
        return ERingPacket::Fragment;
    if (ip[9] != IPPROTO_UDP || total - headerLen < 8)
        return ERingPacket::Malformed;
    const uint8_t* udp = ip + headerLen;
    const std::size_t udpLen = be16(udp + 4);
    // The UDP length may be shorter than the IP data; bytes after it are not handed out.
    if (udpLen < 8 || udpLen > total - headerLen)
        return ERingPacket::Malformed;
    payload = udp + 8;
    payloadSize = udpLen - 8;
    return ERingPacket::Udp;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
