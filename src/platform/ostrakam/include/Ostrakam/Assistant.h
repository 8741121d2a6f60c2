// Raw register and device-memory access of one camera.
#pragma once

#include "Ostrakam/Camera.h"

namespace Corvan {
namespace GenICam {

class OSTRAKAM_API CInternalAssistant {
public:
    // The access object of a camera; null when the camera gives no register access.
    static Memory::TSharedPtr<CInternalAssistant> getInstance(const CInternalCameraPtr& camera);

    // 32-bit registers. The value travels in the first 4 bytes of the 8-byte buffer,
    // most significant byte first; `length` must be 8.
    bool readReg(uint64_t address, uint64_t& buffer, uint32_t length = 8);
    bool writeReg(uint64_t address, uint64_t buffer, uint32_t length = 8);

    // Device memory. `length` is in/out: bytes wanted, bytes delivered.
    bool readMemory(uint64_t address, void* buffer, uint32_t& length);
    bool writeMemory(uint64_t address, const void* buffer, uint32_t length);

    // Largest chunk one memory call moves.
    static constexpr uint32_t kMaxMemoryChunk = 536;

    explicit CInternalAssistant(const CInternalCameraPtr& camera) : m_camera(camera) {}

private:
    CInternalCameraPtr m_camera;
};

// Register value helpers: plain 32-bit value <-> the 8-byte register buffer.
inline uint64_t toRegBuffer(uint32_t value)
{
    uint8_t bytes[8] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 0, 0, 0, 0};
    uint64_t out;
    std::memcpy(&out, bytes, 8);
    return out;
}
inline uint32_t fromRegBuffer(uint64_t buffer)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &buffer, 8);
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

} // namespace GenICam
} // namespace Corvan
