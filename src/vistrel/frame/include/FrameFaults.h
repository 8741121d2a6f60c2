// Faults of the frame path (conversion failures, JPEG decode errors and
// warnings): one log line per camera, kind and second, with the count since the
// last line, however many frames fail.
#pragma once

#include "VistrelExport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vistrel {

// Names the camera whose frames the calling thread converts from now on (the
// frame thread of each camera sets it once).
VISTREL_API void setFaultSource(const std::string& source);

// Counts one fault of `kind` for the calling thread's camera; `text` is the line
// written (the latest one of the kind).
VISTREL_API void reportFrameFault(const char* kind, const std::string& text);

// The same with a printf-style text; `kind` must outlive the call (a literal).
VISTREL_API void reportFrameFaultf(const char* kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Faults of `kind` counted for `source` since the start.
VISTREL_API uint64_t frameFaultCount(const std::string& source, const char* kind);

// Where the lines go (default: the log at error level) and the clock (ns); for tests.
VISTREL_API void setFrameFaultOutput(std::function<void(const std::string&)> writer,
                                     std::function<int64_t()> clock);

}  // namespace vistrel
