// The 8-byte buffer a register write hands to the camera SDK.
#pragma once

#include <cstdint>
#include <cstring>

namespace tavrin {

// Bytes 0-3: the value big-endian; bytes 4-7: the sign extension of that byte-swapped
// word, so they are 0xFF when the value's low byte is 0x80 or more.
inline uint64_t registerWriteBuffer(uint32_t value)
{
    const uint8_t fill = (value & 0x80u) ? 0xFF : 0x00;
    const uint8_t bytes[8] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value),
                              fill, fill, fill, fill};
    uint64_t out;
    std::memcpy(&out, bytes, 8);
    return out;
}

} // namespace tavrin
