// Test hooks of Pellor: a replaceable wall clock and a capture of the debugger output.
#pragma once

#include "Pellor.h"

#include <cstdint>

extern "C" {
// Wall clock in milliseconds since 1970-01-01 UTC; null restores the system clock.
typedef int64_t (*PellorClock)(void);
PELLOR_API void pellorSetClock(PellorClock clock);

// Receives every text sent to the debugger output (beside stderr when
// PELLOR_DEBUG_OUTPUT=1); null removes the hook.
typedef void (*PellorDebugOutputHook)(const char* text);
PELLOR_API void pellorSetDebugOutputHook(PellorDebugOutputHook hook);

// Called by a new writer thread before it starts taking records (callers write
// them for themselves until then); null removes the hook.
typedef void (*PellorWriterStartHook)(void);
PELLOR_API void pellorSetWriterStartHook(PellorWriterStartHook hook);

// The process id the names of the log files carry (two processes of one id, as in two
// pid namespaces); 0 restores the real one. Takes effect at the next opening of a file.
PELLOR_API void pellorSetProcessIdForNames(int pid);
}
