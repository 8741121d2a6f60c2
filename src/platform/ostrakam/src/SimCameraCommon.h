// Helpers shared by the simulated camera's source files (SimCamera*.cpp).
#pragma once

#include "SimCameraImpl.h"

#include <mutex>
#include <sstream>

namespace Corvan {
namespace GenICam {
namespace Sim {
namespace simcam {

using Backend::SNodeInfo;
using Backend::SNodeValue;
using Infra::setLastError;
using Lock = std::lock_guard<std::recursive_mutex>;

// Small helpers shared by the camera's methods: a one-line refusal that records an error code and
// text and then returns false, hexadecimal text for messages, and tests that sort block types into
// read, write and log kinds. The connection check builds on the refusal, so a method returning
// bool can be left in one statement.
inline bool refuse(int code, const CString& text)
{
    Infra::setLastError(code, text);
    return false;
}

// Digits come out in upper case behind a lower-case prefix: 255 gives 0xFF.
inline CString hex(uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

// The two log types belong to this set, so whatever isLogBlock accepts is a read block as well.
inline bool isReadBlock(uint32_t t)
{
    return t == kBlockLanguage || t == kBlockReadCodeLogs || t == kBlockLogPictures || t == kBlockParamTable
        || t == kBlockLedInfo || t == kBlockMultiConfig || t == kBlockRunLogTable;
}
inline bool isWriteBlock(uint32_t t) { return t == kBlockMultiConfigChange; }
inline bool isLogBlock(uint32_t t) { return t == kBlockReadCodeLogs || t == kBlockLogPictures; }

struct MemRegion {
    uint64_t base;
    uint32_t size;
    bool writable;
};

} // namespace simcam
} // namespace Sim
} // namespace GenICam
} // namespace Corvan

// Operations that need a connected camera refuse otherwise.
#define NEED_CONNECTION()                                                                               \
    if (!d->online || !d->connected)                                                                    \
    return refuse(eErrNotConnected, "camera " + d->id.key + " is not connected")
