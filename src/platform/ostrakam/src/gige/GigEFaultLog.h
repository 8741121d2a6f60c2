// Faults of a GigE device, its stream, its message channel and of discovery: logged at
// most once per kind and second with their count, so that a flood of bad input writes a
// few lines, not one per packet.
#pragma once

#include "Ostrakam/Defs.h"
#include "FaultLog.h"

#include <functional>

namespace Corvan {
namespace GenICam {
namespace GigE {

class CGigEFaultLog {
public:
    using Clock = std::function<int64_t()>;            // nanoseconds, monotonic
    using Writer = std::function<void(const CString&)>; // one log line (default: a warning)
    // Lines read "<prefix><text> (<count>)".
    explicit CGigEFaultLog(CString prefix, Clock clock = {}, Writer writer = {});
    void report(const CString& kind, const CString& text, uint64_t count = 1);
    // Writes what is counted but not yet written (stream stop).
    void flush();

private:
    tavrin::FaultLog m_log;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
