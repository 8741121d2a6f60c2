// CCameraDevice: the register block transfer (files between camera and PC).
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/DeviceResult.h"

#include "LogicProcessor/Device/CameraTranslator.h"

#include "Pellor.h"

#include <QThread>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace Corvan::GenICam;

namespace {

// Largest block accepted from a camera's length register.
constexpr uint32_t kMaxBlockLength = 64u * 1024u * 1024u;
// Size of the log file-name field in device memory.
constexpr uint32_t kFileNameField = 128;
// With no time spent in the status reads, the limit below allows 40 sleeps of this length (40 *
// 250 = 10000).
constexpr int kStatusPollMs = 250;
constexpr int64_t kBlockWriteTimeoutMs = 10000;

// Lookup table for the reflected CRC-32 polynomial 0xEDB88320. Entry 128, for example, is shifted
// right seven times down to 1, and the eighth step turns it into 0xEDB88320.
const uint32_t* crcTable()
{
    // C++ runs this initialiser once even when several threads arrive together, and the static
    // array outlives the lambda that fills it.
    static const auto table = [] {
        static uint32_t t[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// One mutex per camera key: the block registers are shared by every transfer on a camera.
std::shared_ptr<std::mutex> blockMutexFor(const QString& key)
{
    // Weak pointers let a mutex go once no transfer holds it; an expired entry is replaced at the
    // next request. Device objects without a camera have an empty key and so share one mutex.
    static std::mutex registryMutex;
    static std::map<QString, std::weak_ptr<std::mutex>> registry;
    // Lookup and creation share one lock; otherwise two threads could both find the entry expired
    // and get different mutexes for the same camera.
    std::lock_guard<std::mutex> lock(registryMutex);
    std::shared_ptr<std::mutex> mutex = registry[key].lock();
    if (!mutex) {
        mutex = std::make_shared<std::mutex>();
        registry[key] = mutex;
    }
    return mutex;
}

int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Starts from 0 and does not invert the result, unlike the CRC-32 of zlib, so that routine cannot
// simply replace it. The single byte 0x80 gives 0xEDB88320; a count of 0 gives 0 without touching
// `data`.
uint32_t CCameraDevice::calcCrc32(const uint8_t* data, uint32_t count)
{
    const uint32_t* table = crcTable();
    uint32_t crc = 0;
    for (uint32_t i = 0; i < count; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

void CCameraDevice::setBlockClock(BlockClockFn now, BlockSleepFn sleep)
{
    d->m_blockNow = std::move(now);
    d->m_blockSleep = std::move(sleep);
}

// Length register, bound check, data and CRC: the part every block read shares.
// `compareCrc` false: the CRC register is read but not compared (log files).
static int readBlockBody(CCameraDevice* device, const char* function, std::vector<uint8_t>& out, bool compareCrc)
{
    // The caller holds the camera's block mutex and has already written the type register. `out`
    // keeps its old content until the length is accepted; after a later error it may hold zeros or
    // unverified bytes, so use it only when the result is 0.
    uint32_t length = 0;
    int result = device->readReg(DeviceReg::BlockLength, length);
    if (result != 0) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "read data length error");
        return result;
    }
    // The length comes from the device, so it is bounded before it sizes the buffer: 67108864
    // bytes pass, one more is refused.
    if (length > kMaxBlockLength) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "read data length error, len: %u above the limit %u", length, kMaxBlockLength);
        return static_cast<int>(DeviceResult::MemoryReadFailed);
    }
    // A length of 0 is a valid answer: `out` becomes empty and neither the CRC nor the data is
    // read.
    out.assign(length, 0);
    if (length > 0) {
        uint32_t remoteCrc = 0;
        result = device->readReg(DeviceReg::BlockCrc, remoteCrc);
        if (result != 0) {
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "read data crc error");
            return result;
        }
        result = device->readMemoryNoOffset(DeviceReg::BlockData, out.data(), length);
        if (result != 0) {
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "read data error, len: %d", static_cast<int>(length));
            return result;
        }
        if (compareCrc) {
            const uint32_t localCrc = CCameraDevice::calcCrc32(out.data(), length);
            if (localCrc != remoteCrc) {
                LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "data crc check failed, local crc: 0x%08x, remote crc: 0x%08x", localCrc, remoteCrc);
                return static_cast<int>(DeviceResult::CrcMismatch);
            }
        }
    }
    device->writeReg(DeviceReg::BlockStatus, 0);
    return 0;
}

int CCameraDevice::readGeneralData(uint32_t type, std::vector<uint8_t>& out)
{
    // Declared before the guard and so destroyed after it: the mutex still exists when the guard
    // unlocks it. The lock spans the type write and the body read, or another transfer could
    // select a different block in between.
    const std::shared_ptr<std::mutex> mutex = blockMutexFor(getCameraKey());
    std::lock_guard<std::mutex> lock(*mutex);
    const int result = writeReg(DeviceReg::BlockType, type);
    if (result != 0) {
        // Without its type the camera would stage some other block.
        LOG_AT(PELLOR_LEVEL_ERROR, "write data type error, type: 0x%08x", type);
        return result;
    }
    return readBlockBody(this, "CCameraDevice::readGeneralData", out, true);
}

int CCameraDevice::writeGeneralData(uint32_t type, const void* data, uint32_t length)
{
    // Refused before any register is touched. Null data with a length of 0 passes, and its CRC is
    // 0.
    if (length > kMaxBlockLength || (length > 0 && !data)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data error, data: %p, len: %u", data, length);
        return static_cast<int>(DeviceResult::WriteFailed);
    }
    const std::shared_ptr<std::mutex> mutex = blockMutexFor(getCameraKey());
    std::lock_guard<std::mutex> lock(*mutex);
    int result = writeReg(DeviceReg::BlockType, type);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data type error, type: 0x%08x", type);
        return result;
    }
    result = writeReg(DeviceReg::BlockLength, length);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data len error, len: %d", static_cast<int>(length));
        return result;
    }
    const uint32_t crc = calcCrc32(static_cast<const uint8_t*>(data), length);
    result = writeReg(DeviceReg::BlockCrc, crc);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data crc error, crc: 0x%08x", crc);
        return result;
    }
    result = writeMemoryNoOffset(DeviceReg::BlockData, data, length);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data error, data: %p, len: %u", data, length);
        return result;
    }
    // Clock and sleep fall back to the real ones separately, so a test may replace just one of
    // them.
    const BlockClockFn now = d->m_blockNow ? d->m_blockNow : BlockClockFn(steadyNowMs);
    const BlockSleepFn sleep =
        d->m_blockSleep ? d->m_blockSleep : BlockSleepFn([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    const int64_t start = now();
    // The status is read before the first sleep, so a camera that is done at once costs no wait. 0
    // and 2 end the write as finished, 3 as failed; other values keep the loop polling.
    for (;;) {
        uint32_t status = 0;
        result = readReg(DeviceReg::BlockStatus, status);
        if (result != 0) {
            LOG_AT(PELLOR_LEVEL_ERROR, "read status error");
            return result;
        }
        if (status == 0 || status == 2) {
            LOG_AT(PELLOR_LEVEL_INFO, "write data finished, status: %d", static_cast<int>(status));
            return 0;
        }
        if (status == 3) {
            LOG_AT(PELLOR_LEVEL_ERROR, "write data failed, status: %d", static_cast<int>(status));
            return static_cast<int>(DeviceResult::WriteFailed);
        }
        sleep(kStatusPollMs);
        // Checked after the sleep, so once the limit is reached the loop ends without another
        // status read.
        if (now() - start >= kBlockWriteTimeoutMs)
            return static_cast<int>(DeviceResult::BlockTimeout);
    }
}

int CCameraDevice::readLogsData(uint32_t type, std::vector<uint8_t>& out)
{
    const std::shared_ptr<std::mutex> mutex = blockMutexFor(getCameraKey());
    std::lock_guard<std::mutex> lock(*mutex);
    int result = writeReg(DeviceReg::BlockType, type);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data type error, type: 0x%08x", type);
        return result;
    }
    // Goes out after the type and before the shared body read, all under one lock; a failure here
    // leaves `out` untouched.
    result = writeReg(DeviceReg::FileList, 0);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "set FileList error, 0");
        return result;
    }
    return readBlockBody(this, "CCameraDevice::readLogsData", out, false);
}

int CCameraDevice::readOneLogData(uint32_t type, const QString& fileName, std::vector<uint8_t>& out)
{
    // The limit counts encoded bytes, not characters: 127 bytes fit, 128 are refused before the
    // mutex is taken.
    const QByteArray name = fileName.toLocal8Bit();
    // The field holds the name and at least one terminating zero.
    if (name.size() >= static_cast<int>(kFileNameField)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write fileName error, fileName: %s (longer than %u bytes)", name.constData(), kFileNameField - 1);
        return static_cast<int>(DeviceResult::WriteFailed);
    }
    const std::shared_ptr<std::mutex> mutex = blockMutexFor(getCameraKey());
    std::lock_guard<std::mutex> lock(*mutex);
    int result = writeReg(DeviceReg::BlockType, type);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write data type error, type: 0x%08x", type);
        return result;
    }
    // The whole zero-filled field is sent, not just the name, so the tail of a longer name written
    // earlier cannot remain behind a shorter one.
    char field[kFileNameField] = {};
    std::memcpy(field, name.constData(), static_cast<size_t>(name.size()));
    result = writeMemoryNoOffset(DeviceReg::FileName, field, kFileNameField);
    if (result != 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "write fileName error, fileName: %s", name.constData());
        return result;
    }
    return readBlockBody(this, "CCameraDevice::readOneLogData", out, false);
}

// `out` keeps its old content when the camera is not connected or the read fails.
void CCameraDevice::getCameraLedInfo(QByteArray& out)
{
    const ICameraPtr camera = getCamera();
    if (!camera || !camera->isConnected())
        return;
    std::vector<uint8_t> bytes;
    if (readGeneralData(BlockType::LedInfo, bytes) != 0) {
        LOG_ERROR("read camera led information package failed.");
        return;
    }
    // QByteArray copies the bytes, so the result outlives the vector. The cast cannot overflow
    // because readBlockBody caps the length at 64 MiB.
    out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

CameraTranslator* CCameraDevice::getCameraTranslator()
{
    const ICameraPtr camera = getCamera();
    // Loads on first use. After a failed read the next call tries again as long as hasData() is
    // false, and the translator is returned with or without data.
    if (camera && camera->isConnected() && !d->m_translator->hasData()) {
        std::vector<uint8_t> bytes;
        if (readGeneralData(BlockType::Language, bytes) != 0)
            LOG_ERROR("read camera language package failed.");
        else
            d->m_translator->setData(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    }
    return d->m_translator;
}
