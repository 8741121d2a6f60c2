// The simulated camera's block engine.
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

// Prepares blocks for reading and completes writes. stageBlock fills `staged` and its checksum,
// from the log files for log types and through buildBlock for the others; finishWrite checks what
// was received and leaves the outcome in `status`. A block that cannot be built is staged empty
// and not reported as a failure.
bool CSimulatedCamera::Impl::stageBlock(uint32_t type)
{
    staged.clear();
    readOffset = 0;
    stagedUnreadable = false;
    if (isLogBlock(type)) {
        // A name in the file-name field selects a file; otherwise the list.
        const CString name(reinterpret_cast<const char*>(fileName.data()), strnlen(reinterpret_cast<const char*>(fileName.data()), fileName.size()));
        // Looked up before the branches, so the mark can apply to a single file or, under the
        // empty name, to the list.
        stagedUnreadable = unreadableLogs[type].count(name) != 0;
        auto& files = logFiles[type];
        if (!name.empty()) {
            auto it = files.find(name);
            if (it != files.end())
                staged = it->second;
        } else if (blockOverrides.count(type)) {
            staged = blockOverrides[type]; // a list text set by the test
        } else if (type == kBlockReadCodeLogs) {
            // A count line, then one record per file: creation time, length, name.
            CString list = "FileNum=" + std::to_string(files.size()) + "\r\n";
            for (const auto& kv : files) {
                const auto created = logCreated[type].find(kv.first);
                list += "CreateTime=" + std::to_string(created == logCreated[type].end() ? 0 : created->second) +
                        "&FileLength=" + std::to_string(kv.second.size()) + "&FileName=" + kv.first + "\r\n";
            }
            staged.assign(list.begin(), list.end());
        } else {
            CString list;
            for (const auto& kv : files)
                list += kv.first + "\r\n";
            staged.assign(list.begin(), list.end());
        }
        // The name serves one staging: unless it is set again, the next one gives the list.
        fileName.fill(0);
    } else if (!buildBlock(type, staged)) {
        staged.clear();
    }
    stagedCrc = crc32(staged.data(), staged.size());
    return true;
}

bool CSimulatedCamera::Impl::buildBlock(uint32_t type, TVector<uint8_t>& out)
{
    // Removal is tested first, so it wins even over an override.
    if (blockRemoved[type])
        return false;
    auto ov = blockOverrides.find(type);
    if (ov != blockOverrides.end()) {
        out = ov->second;
        return true;
    }
    switch (type) {
    case kBlockLanguage: out = makeLanguagePackage(*model); return true;
    case kBlockParamTable: out = makeParamTable(*model); return true;
    case kBlockRunLogTable: out = makeRunLogTable(*model); return true;
    case kBlockLedInfo: out = makeLedPackage(*model); return true;
    case kBlockMultiConfig:
        if (!mc.enabled)
            return false;
        out = makeMultiConfigDocument(mc);
        return true;
    default: return false;
    }
}

void CSimulatedCamera::Impl::finishWrite()
{
    if (!writing)
        return;
    if (fault(EFault::StatusStuckBusy)) {
        // `writing` stays set here, so a later call can still complete the write.
        status = 1;
        return;
    }
    writing = false;
    // A forced failure, a checksum mismatch or a type that cannot be written all end in status 3,
    // and `lastWritten` keeps its earlier content.
    if (fault(EFault::StatusFailed) || crc32(received.data(), received.size()) != writeCrc || !isWriteBlock(blockType)) {
        status = 3;
        return;
    }
    // Stored before the change is applied, so a change that then fails with status 3 is still
    // recorded.
    lastWritten[blockType] = received;
    if (blockType == kBlockMultiConfigChange)
        status = applyMultiConfigChange(received) ? 0 : 3;
    else
        status = 0;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
