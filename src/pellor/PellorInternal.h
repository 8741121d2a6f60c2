// Internals shared by the log module and the thread utilities.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellor {

// Longest "[file line function] " prefix kept in a record.
const size_t kPrefixMax = 4096;

// Wall clock now, milliseconds since 1970-01-01 UTC (the injected clock when set).
int64_t nowMs();

// Writes the local time "mm-dd hh:mm:ss.mmm" of `ms` (as nowMs) into buf (at
// least 32 bytes); returns its length.
size_t formatTime(char* buf, int64_t ms);

// The platform's debugger output: the test hook, and stderr when asked for.
void debugOutput(const char* text);

// True while the log module is started.
bool moduleStarted();

// Copies a record into the log ring when the module is still started; waits
// while the ring is full.
// `ms` is the record's time (nowMs), formatted by the writer.
void queueRecord(int level, uint32_t threadId, int64_t ms, const char* text, size_t textLen);

} // namespace pellor
