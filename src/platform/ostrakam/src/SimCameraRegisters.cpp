// The simulated camera's registers and memory.
#include "SimCameraCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace Corvan {
namespace GenICam {
namespace Sim {

using namespace simcam;

// Reports the injected fault as a capability; no connection is needed and the lock is not taken.
bool CSimulatedCamera::hasRegisterAccess() const { return !d->fault(EFault::NoRegisterAccess); }

namespace {
// Scans the whole model, because completion registers are declared per feature and may have no
// entry in the register map. Names the model cannot resolve are skipped.
bool isCompletionRegister(const SimModel& m, uint64_t address)
{
    for (const CString& n : m.order()) {
        const SimFeature* f = m.find(n);
        if (f && f->completionRegister == address)
            return true;
    }
    return false;
}
} // namespace

// Serves the block registers from transfer state and all others from the register map. value is
// assigned only on the paths that return true, so a refused read leaves the caller's variable as
// it was.
bool CSimulatedCamera::readRegister(uint64_t address, uint32_t& value)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseRegisterRead))
        return refuse(eErrRefused, "register read refused at " + hex(address));
    // The transfer-guard register sits at an unaligned address; it alone is served there.
    if (address % 4 != 0 && address != kRegTransferGuard)
        return refuse(eErrInvalidArg, "register address " + hex(address) + " is not aligned");
    switch (address) {
    case kRegBlockType: value = d->blockType; return true;
    case kRegBlockLength:
        // While a block is being written, this register gives back the announced length. Otherwise
        // it gives the size of the staged block, which a reader needs to know where the data ends.
        if (d->writing) { value = d->writeLength; return true; }
        if (d->stagedUnreadable)
            return refuse(eErrRefused, "the camera cannot read that log");
        if (d->fault(EFault::LengthZero)) { value = 0; return true; }
        if (d->fault(EFault::HugeLength)) { value = 0xFFFFFFF0u; return true; }
        value = static_cast<uint32_t>(d->staged.size());
        return true;
    case kRegBlockCrc:
        if (d->writing) { value = d->writeCrc; return true; }
        // XOR with a non-zero mask changes the stored checksum whatever its value, so the injected
        // mismatch is certain.
        value = d->fault(EFault::CrcMismatch) ? (d->stagedCrc ^ 0x5A5A5A5Au) : d->stagedCrc;
        return true;
    case kRegBlockStatus:
        // Completion is also checked on a status read, because a block announced with length 0 is
        // full before any data arrives: 0 received is already >= 0. Without this it would stay
        // pending until a window write came.
        if (d->writing && d->received.size() >= d->writeLength)
            d->finishWrite();
        value = d->status;
        return true;
    default:
        break;
    }
    auto it = d->regs.find(address);
    // A completion register is readable before anything has been stored for it and then reads as
    // 0. Other addresses missing from the map are refused.
    if (it != d->regs.end() || isCompletionRegister(*d->model, address)) {
        value = it != d->regs.end() ? it->second : 0;
        return true;
    }
    return refuse(eErrNotFound, "no register at " + hex(address));
}

// Drives block transfers by register. A write first selects the block type, then announces the
// length, then sends data through writeMemory; selecting a type again abandons a write in
// progress.
bool CSimulatedCamera::writeRegister(uint64_t address, uint32_t value)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseRegisterWrite))
        return refuse(eErrRefused, "register write refused at " + hex(address));
    // The transfer-guard register sits at an unaligned address; it alone is served there.
    if (address % 4 != 0 && address != kRegTransferGuard)
        return refuse(eErrInvalidArg, "register address " + hex(address) + " is not aligned");
    // Logged before the value is checked, so the log also holds writes that are refused further
    // down, but not those already turned away above.
    d->log("reg " + hex(address) + "=" + hex(value));
    switch (address) {
    case kRegBlockType:
        if (d->fault(EFault::RefuseTypeWrite))
            return refuse(eErrRefused, "block type write refused");
        // Checked before any state changes, so an unknown type leaves the current selection and
        // transfer intact.
        if (!isReadBlock(value) && !isWriteBlock(value))
            return refuse(eErrInvalidArg, "unknown block type " + hex(value));
        d->blockType = value;
        d->writing = false;
        d->status = 0;
        // A read block is staged at once, ready for the length, checksum and window reads. A write
        // block drops the staged data so that an earlier block cannot be read back under the new
        // type.
        if (isReadBlock(value))
            d->stageBlock(value);
        else {
            d->staged.clear();
            d->stagedCrc = 0;
        }
        return true;
    case kRegBlockLength:
        if (value > kMaxBlockLength)
            return refuse(eErrOutOfRange, "block length " + std::to_string(value) + " too large");
        // Entering write mode changes what the length and checksum registers return. Clearing the
        // received bytes matters when a length is announced twice, since leftovers would count
        // towards the new block.
        d->writing = true;
        d->writeLength = value;
        d->received.clear();
        d->status = 1;
        return true;
    case kRegBlockCrc:
        // Only stored here. finishWrite runs as soon as the last announced byte arrives, so a
        // checksum written after that byte comes too late to be seen by that call.
        d->writeCrc = value;
        return true;
    case kRegBlockStatus:
        d->status = value;
        return true;
    case kRegFileList:
        if (!isLogBlock(d->blockType))
            return refuse(eErrRefused, "no log block selected");
        // Stages the selected log afresh and leaves write mode, so that the length and checksum
        // registers describe the staged log again.
        d->writing = false;
        d->stageBlock(d->blockType);
        return true;
    case kRegMessageChannel: {
        if (value > 1)
            return refuse(eErrOutOfRange, "message channel takes 0 or 1");
        // Must be worked out before the new value is stored. Only a change to 1 counts as opening:
        // writing 1 twice announces the peers once, while 1, 0, 1 announces them twice.
        const bool opened = value == 1 && d->regs[address] != 1;
        d->regs[address] = value;
        if (opened && !d->peers.empty()) {
            // The delayed step holds a weak reference, so waiting for the announcement does not
            // keep the camera alive. If the camera is gone by then, the step does nothing.
            std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
            d->schedule(d->peerAnnounceDelayMs.load(), [weak] {
                if (auto self = weak.lock()) {
                    Lock l2(self->d->lock);
                    for (const SPeer& peer : self->d->peers)
                        self->d->announcePeer(peer, true);
                }
            });
        }
        return true;
    }
    case kRegParamInvalid:
    case kRegTransferGuard:
        // Creates the map entry if there is none, unlike the default path below, which refuses
        // addresses it does not know.
        d->regs[address] = value;
        return true;
    case kRegWriteErrorReason:
        return refuse(eErrAccessDenied, "register " + hex(address) + " is read-only");
    default:
        break;
    }
    // Tested before the map lookup, so a completion register stays read-only to the caller even
    // once it has a stored value.
    if (isCompletionRegister(*d->model, address))
        return refuse(eErrAccessDenied, "register " + hex(address) + " is read-only");
    auto it = d->regs.find(address);
    if (it == d->regs.end())
        return refuse(eErrNotFound, "no register at " + hex(address));
    it->second = value;
    return true;
}

bool CSimulatedCamera::readMemory(uint64_t address, uint8_t* buffer, uint32_t& length)
{
    // The delay is spent before taking the lock, so other calls on the camera can go on while this
    // read waits.
    if (const int delay = d->readDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseMemoryRead))
        return refuse(eErrRefused, "memory read refused at " + hex(address));
    const uint32_t maxChunk = d->id.interfaceType == eInterfaceUsb ? 1024u : 536u;
    if (!buffer || length == 0 || length > maxChunk)
        return refuse(eErrInvalidArg, "memory read length " + std::to_string(length) + " outside 1.." + std::to_string(maxChunk));
    const uint32_t wanted = length;
    // The window is a stream at one fixed address: successive reads advance readOffset. With 600
    // bytes staged and reads of 536, the first returns 536 data bytes and the second 64 data bytes
    // followed by 472 zeros, still with length 536.
    if (address == kMemBlockWindow) {
        std::memset(buffer, 0, wanted);
        if (d->fault(EFault::ShortChunk)) {
            // The offset is not advanced, so this read consumes nothing of the staged block.
            length = 0;
            return true;
        }
        const std::size_t left = d->readOffset < d->staged.size() ? d->staged.size() - d->readOffset : 0;
        const std::size_t n = std::min<std::size_t>(left, wanted);
        if (n)
            std::memcpy(buffer, d->staged.data() + d->readOffset, n);
        d->readOffset += n;
        // The long-chunk fault changes only the reported length; no more than wanted bytes were
        // put in the buffer.
        length = d->fault(EFault::LongChunk) ? wanted + 64 : wanted;
        return true;
    }
    if (address == kRegOcrLoadProgress && wanted == 4) {
        const uint32_t v = d->ocrProgress;
        // The progress goes out most significant byte first, whatever the host's byte order: 50
        // becomes 00 00 00 32 in hex.
        const uint8_t be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        std::memcpy(buffer, be, 4);
        return true;
    }
    if (address >= kMemOcrInfoPath && address + wanted <= kMemOcrInfoPath + 128) {
        std::memcpy(buffer, d->ocrInfoPath.data() + (address - kMemOcrInfoPath), wanted);
        return true;
    }
    const MemRegion regions[] = {{kMemConfigStatus, 32, true}, {kMemIdentification, 32, false}, {kMemFileName, 128, true}};
    for (const MemRegion& r : regions) {
        if (address >= r.base && address + wanted <= r.base + r.size) {
            const uint8_t* src = r.base == kMemConfigStatus ? d->configStatus.data()
                : r.base == kMemIdentification ? d->identification.data()
                                                : d->fileName.data();
            std::memcpy(buffer, src + (address - r.base), wanted);
            return true;
        }
    }
    return refuse(eErrNotFound, "no readable memory at " + hex(address) + " for " + std::to_string(wanted) + " bytes");
}

bool CSimulatedCamera::writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseMemoryWrite))
        return refuse(eErrRefused, "memory write refused at " + hex(address));
    const uint32_t maxChunk = d->id.interfaceType == eInterfaceUsb ? 1024u : 536u;
    if (!buffer || length == 0 || length > maxChunk)
        return refuse(eErrInvalidArg, "memory write length " + std::to_string(length) + " outside 1.." + std::to_string(maxChunk));
    if (address == kMemBlockWindow) {
        if (!d->writing)
            return refuse(eErrRefused, "no block write in progress");
        // With 1000 bytes announced and 536 received, a second chunk of 536 has room for 464, and
        // its last 72 bytes are dropped. The block is then full and finishWrite runs within this
        // same call.
        const std::size_t room = d->writeLength > d->received.size() ? d->writeLength - d->received.size() : 0;
        const std::size_t n = std::min<std::size_t>(room, length); // zero padding past the block is dropped
        d->received.insert(d->received.end(), buffer, buffer + n);
        if (d->received.size() >= d->writeLength)
            d->finishWrite();
        return true;
    }
    if (address >= kMemConfigStatus && address + length <= kMemConfigStatus + 32) {
        std::memcpy(d->configStatus.data() + (address - kMemConfigStatus), buffer, length);
        d->log("mem " + hex(address) + " config status");
        return true;
    }
    if (address >= kMemFileName && address + length <= kMemFileName + 128) {
        std::memcpy(d->fileName.data() + (address - kMemFileName), buffer, length);
        // Only a write that begins at the start of the name stages the log again. A piece written
        // further in changes the name alone; a write to the file list register can then stage it.
        if (isLogBlock(d->blockType) && address == kMemFileName) {
            d->writing = false;
            d->stageBlock(d->blockType);
        }
        return true;
    }
    if (address >= kMemOcrInfoPath && address + length <= kMemOcrInfoPath + 128) {
        std::memcpy(d->ocrInfoPath.data() + (address - kMemOcrInfoPath), buffer, length);
        d->log("mem " + hex(address) + " ocr info path");
        return true;
    }
    // Gives a distinct error for addresses that can be read but not written, instead of reporting
    // them as unknown.
    if (address >= kMemIdentification && address < kMemIdentification + 32)
        return refuse(eErrAccessDenied, "identification memory is read-only");
    return refuse(eErrNotFound, "no writable memory at " + hex(address) + " for " + std::to_string(length) + " bytes");
}

// The length itself is ignored; the call succeeds unless the fault is set.
bool CSimulatedCamera::setEventQueueLength(uint32_t)
{
    if (d->fault(EFault::RefuseEventQueueLength))
        return refuse(eErrRefused, "event queue length refused");
    return true;
}

// Held weakly, so the camera does not keep its listener alive. A new sink replaces the previous
// one.
void CSimulatedCamera::setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink)
{
    Lock l(d->lock);
    d->sink = sink;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
