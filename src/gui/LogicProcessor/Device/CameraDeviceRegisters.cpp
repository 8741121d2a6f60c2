// CCameraDevice: 32-bit device registers and device memory.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/DeviceResult.h"
#include "LogicProcessor/Device/RegisterBuffer.h"

#include "Pellor.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Corvan::GenICam;

namespace {

// Moves 32-bit registers and blocks of device memory between the program and the connected camera.
// A register or memory call first gets the camera and its access object through takeAccess, then
// makes one transfer or loops over chunks, and returns an int code where 0 means success. The two
// memory writes share writeMemoryChunks and differ in chunk size and in whether the address moves
// on. The status and flag helpers at the end are thin layers over these calls. Nothing is kept
// here between calls.
constexpr uint32_t kChunk = 512;
constexpr uint32_t kUsbChunk = 492;

// Camera and access object for one call; logs and sets `result` when either is missing.
struct RegisterAccess {
    CInternalCameraPtr camera;
    Corvan::Memory::TSharedPtr<CInternalAssistant> assistant;
};

} // namespace

// The camera object is taken without the device lock; the call keeps it alive.
static bool takeAccess(CCameraDevice* device, const char* function, RegisterAccess& access, int& result,
                       int noAccessCode, const char* noAccessText)
{
    // The camera comes first because the access object is looked up by it. On false, `result`
    // holds the code the caller must return; on true it is left as it was.
    access.camera = device->getInternalCamera();
    if (!access.camera) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "%s camera is invalid.\n", function);
        result = static_cast<int>(DeviceResult::NoCamera);
        return false;
    }
    access.assistant = CInternalAssistant::getInstance(access.camera);
    if (!access.assistant) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "%s", noAccessText);
        // The caller picks this code: readReg passes RegReadFailed, the other callers
        // NoAccessObject.
        result = noAccessCode;
        return false;
    }
    return true;
}

// The transfer uses a 64-bit buffer although the register value has 32 bits; fromRegBuffer takes
// the value out. `value` is assigned only after a successful read, so it keeps its old content on
// failure.
int CCameraDevice::readReg(uint64_t address, uint32_t& value)
{
    RegisterAccess access;
    int result = 0;
    if (!takeAccess(this, "CCameraDevice::readReg", access, result, DeviceResult::RegReadFailed,
                    "[ERROR] CInternalAssistant is null"))
        return result;
    uint64_t buffer = 0;
    if (!access.assistant->readReg(address, buffer, 8)) {
        LOG_ERROR("readReg error. address: 0x%llx", static_cast<unsigned long long>(address));
        return DeviceResult::RegReadFailed;
    }
    value = fromRegBuffer(buffer);
    return 0;
}

int CCameraDevice::writeReg(uint64_t address, uint32_t value)
{
    RegisterAccess access;
    int result = 0;
    if (!takeAccess(this, "CCameraDevice::writeReg", access, result, static_cast<int>(DeviceResult::NoAccessObject),
                    "CInternalAssistant is null"))
        return result;
    // The device call takes 8 bytes here too, so the 32-bit value is first turned into the 64-bit
    // form it expects.
    const uint64_t buffer = tavrin::registerWriteBuffer(value);
    if (!access.assistant->writeReg(address, buffer, 8)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "writeReg error. address: 0x%llx, value: 0x%llx", static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(value));
        return static_cast<int>(DeviceResult::WriteFailed);
    }
    return 0;
}

// Each chunk is read from the same `address`; only the position in `buffer` moves. A length of 0
// returns 0 without a transfer, once the camera and access object were found. After a failure, the
// chunks already copied stay in `buffer`.
int CCameraDevice::readMemoryNoOffset(uint64_t address, void* buffer, uint32_t length)
{
    RegisterAccess access;
    int result = 0;
    if (!takeAccess(this, "CCameraDevice::readMemoryNoOffset", access, result,
                    static_cast<int>(DeviceResult::NoAccessObject), "CInternalAssistant is null"))
        return result;
    if (length > 0 && !buffer)
        return static_cast<int>(DeviceResult::MemoryReadFailed);
    // The chunk size depends on the link. 1000 bytes are asked for as 492, 492 and 16 over USB,
    // and as 512 and 488 otherwise.
    const uint32_t chunkSize = isUsbCamera() ? kUsbChunk : kChunk;
    std::vector<uint8_t> chunk(chunkSize);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        std::fill(chunk.begin(), chunk.end(), 0);
        const uint32_t want = std::min(length - done, chunkSize);
        // Goes in as the size wanted and is read afterwards as the size delivered. A short
        // delivery is accepted, and the next round asks for the rest.
        uint32_t got = want;
        if (!access.assistant->readMemory(address, chunk.data(), got)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "readMemory error. address: %llx, len: %d", static_cast<unsigned long long>(address),
                      static_cast<int>(want));
            return static_cast<int>(DeviceResult::MemoryReadFailed);
        }
        // A chunk that delivers nothing would never end the loop; one that claims
        // more than asked is cut to what was asked.
        if (got == 0) {
            LOG_AT(PELLOR_LEVEL_ERROR, "readMemory error. address: %llx, len: %d, no bytes delivered",
                      static_cast<unsigned long long>(address), static_cast<int>(want));
            return static_cast<int>(DeviceResult::MemoryReadFailed);
        }
        got = std::min(got, want);
        std::memcpy(out + done, chunk.data(), got);
        done += got;
    }
    return 0;
}

// Shared by both memory writes: `advanceAddress` selects consecutive addresses.
static int writeMemoryChunks(CCameraDevice* device, const char* function, uint64_t address, const void* data,
                             uint32_t length, uint32_t chunkSize, bool advanceAddress)
{
    // `chunkSize` must be above 0, or `count` would stay 0 and the loop would not end. The callers
    // pass 512 or 492.
    RegisterAccess access;
    int result = 0;
    if (!takeAccess(device, function, access, result, static_cast<int>(DeviceResult::NoAccessObject),
                    "CInternalAssistant is null"))
        return result;
    if (length > 0 && !data)
        return static_cast<int>(DeviceResult::WriteFailed);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> scratch;
    uint32_t done = 0;
    uint64_t chunkAddress = address;
    while (done < length) {
        const uint32_t count = std::min(length - done, chunkSize);
        const uint8_t* send = in + done;
        uint32_t sendLength = count;
        if (count < chunkSize) {
            // Short chunk: zero fill to at least 16 bytes, then to a multiple of 4.
            sendLength = std::max<uint32_t>(count, 16);
            // With 5 bytes left 16 are sent, with 17 left 20 are sent. Both chunk sizes are
            // multiples of 4, so the rounding cannot exceed a chunk. The device can receive up to
            // 15 zero bytes after the caller's data.
            sendLength = (sendLength + 3u) & ~3u;
            scratch.assign(sendLength, 0);
            std::memcpy(scratch.data(), send, count);
            send = scratch.data();
        }
        if (!access.assistant->writeMemory(chunkAddress, send, sendLength)) {
            if (advanceAddress)
                LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "writeMemory error. address: 0x%llx", static_cast<unsigned long long>(chunkAddress));
            else
                LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "write camera reg memory failed, address: 0x%llx",
                          static_cast<unsigned long long>(chunkAddress));
            return static_cast<int>(DeviceResult::WriteFailed);
        }
        // Counts the caller's bytes, not the padding. Only the last chunk can be short, so
        // stepping the address by the full chunk size matches the data for those before it.
        done += count;
        if (advanceAddress)
            chunkAddress += chunkSize;
    }
    return 0;
}

// Uses 512-byte chunks whatever the link, and each chunk goes to the address that follows the one
// before.
int CCameraDevice::writeMemory(uint64_t address, const void* data, uint32_t length)
{
    return writeMemoryChunks(this, "CCameraDevice::writeMemory", address, data, length, kChunk, true);
}

int CCameraDevice::writeMemoryNoOffset(uint64_t address, const void* data, uint32_t length)
{
    return writeMemoryChunks(this, "CCameraDevice::writeMemoryNoOffset", address, data, length,
                             isUsbCamera() ? kUsbChunk : kChunk, false);
}

namespace {
struct CommandRegister {
    const char* name;
    uint64_t address;
};
// Names are compared exactly, including case, so their spelling is part of the interface to
// callers of readCommondComplete.
constexpr CommandRegister kCommandRegisters[] = {
    {"AutoLight", 0x4E05DA1C},     {"CodeTrain", 0x4E05DA20},    {"AutoTune", 0x4E05DA24},
    {"AutoFocus", 0x4E05C464},     {"FocusDepthClick", 0xCE05DBF8}, {"FocusCaliBrat", 0xCE05DBF4},
    {"AddCodeTrain", 0x4E05DA40},
};
} // namespace

// Returns the code of readReg for the first matching name. A name that is not in the table returns
// 0 and leaves `value` as the caller set it.
int CCameraDevice::readCommondComplete(const QString& command, uint32_t& value)
{
    for (const CommandRegister& reg : kCommandRegisters) {
        if (command != QLatin1String(reg.name))
            continue;
        const int result = readReg(reg.address, value);
        if (result != 0)
            LOG_TRACE("read %s commond data error ", command.toLocal8Bit().constData());
        return result;
    }
    return 0;
}

// A failed write is only logged; the caller is not told.
void CCameraDevice::writeInvalidFlag(uint32_t value)
{
    if (writeReg(DeviceReg::ParamInvalid, value) != 0)
        LOG_ERROR("write invalid flag failed, address: 0x%llx", static_cast<unsigned long long>(DeviceReg::ParamInvalid));
}

// Only the first two bytes decide. False means either that the read failed or that the field does
// not start with "OK".
bool CCameraDevice::readConfigStatus()
{
    char field[32] = {};
    if (readMemoryNoOffset(DeviceReg::ConfigStatus, field, sizeof(field)) != 0)
        return false;
    return field[0] == 'O' && field[1] == 'K';
}

bool CCameraDevice::writeConfigStatus(bool ok)
{
    // The field is sent at its full 32 bytes, five of text and the rest zeros. That is one short
    // chunk which needs no padding, as 32 is above 16 and a multiple of 4.
    char field[32] = {};
    std::memcpy(field, ok ? "OK---" : "NG---", 5);
    return writeMemoryNoOffset(DeviceReg::ConfigStatus, field, sizeof(field)) == 0;
}
