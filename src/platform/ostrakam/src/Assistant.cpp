/*
 * Gives checked access to a camera's registers and memory by passing each call to the camera's
 * device object. getInstance refuses cameras without register access; the four access calls then
 * check the camera and their arguments before the device is reached. A refusal made here sets the
 * last error, while a failure of the device is passed on as plain false.
 */
#include "Ostrakam/Assistant.h"
#include "Ostrakam/Backend.h"

namespace Corvan {
namespace GenICam {

using Infra::setLastError;

Memory::TSharedPtr<CInternalAssistant> CInternalAssistant::getInstance(const CInternalCameraPtr& camera)
{
    if (!camera) {
        setLastError(eErrNotFound, "no camera");
        return nullptr;
    }
    if (!camera->device()->hasRegisterAccess()) {
        setLastError(eErrNotSupported, "camera gives no register access");
        return nullptr;
    }
    return std::make_shared<CInternalAssistant>(camera);
}

namespace {
// Returns false so that a caller can record the error and leave in one statement.
bool noCamera()
{
    setLastError(eErrNotFound, "register access object has no camera");
    return false;
}
} // namespace

bool CInternalAssistant::readReg(uint64_t address, uint64_t& buffer, uint32_t length)
{
    if (!m_camera)
        return noCamera();
    // The caller's buffer is a 64-bit integer, hence 8, although the device's register value has
    // 32 bits; toRegBuffer and fromRegBuffer convert between the two.
    if (length != 8) {
        setLastError(eErrInvalidArg, "register buffer length must be 8");
        return false;
    }
    uint32_t value = 0;
    if (!m_camera->device()->readRegister(address, value))
        return false;
    buffer = toRegBuffer(value);
    return true;
}

bool CInternalAssistant::writeReg(uint64_t address, uint64_t buffer, uint32_t length)
{
    if (!m_camera)
        return noCamera();
    if (length != 8) {
        setLastError(eErrInvalidArg, "register buffer length must be 8");
        return false;
    }
    return m_camera->device()->writeRegister(address, fromRegBuffer(buffer));
}

bool CInternalAssistant::readMemory(uint64_t address, void* buffer, uint32_t& length)
{
    if (!m_camera)
        return noCamera();
    if (!buffer || length == 0 || length > kMaxMemoryChunk) {
        setLastError(eErrInvalidArg, "memory read needs a buffer and a length of 1.." + std::to_string(kMaxMemoryChunk));
        return false;
    }
    const uint32_t wanted = length;
    // The device gets a local count, so a failed read leaves the caller's length as it was.
    uint32_t delivered = wanted;
    if (!m_camera->device()->readMemory(address, static_cast<uint8_t*>(buffer), delivered))
        return false;
    // This can differ from the length asked for, so the caller must compare the two before using
    // the data.
    length = delivered; // the device's own count, as it reported it
    return true;
}

bool CInternalAssistant::writeMemory(uint64_t address, const void* buffer, uint32_t length)
{
    if (!m_camera)
        return noCamera();
    if (!buffer || length == 0 || length > kMaxMemoryChunk) {
        setLastError(eErrInvalidArg, "memory write needs data and a length of 1.." + std::to_string(kMaxMemoryChunk));
        return false;
    }
    return m_camera->device()->writeMemory(address, static_cast<const uint8_t*>(buffer), length);
}

} // namespace GenICam
} // namespace Corvan
