// Big-endian fields of GigE Vision packets and registers.
#pragma once

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

// Builds and splits integers byte by byte with shifts, so the result depends on neither the host's
// byte order nor the pointer's alignment; the caller makes sure that the 2, 3, 4 or 8 bytes are
// there.
inline uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t be24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
inline uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint64_t be64(const uint8_t* p) { return (uint64_t(be32(p)) << 32) | be32(p + 4); }
inline void putBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void putBe32(uint8_t* p, uint32_t v)
{
    // The shifts are 24, 16, 8 and 0: 0x0A00 is written as 00 00 0A 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
