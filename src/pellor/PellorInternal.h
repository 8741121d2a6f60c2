// Internals shared by the log module and the thread utilities.
#pragma once

#include <cstdint>
#include <string>

namespace pellor {

struct SLogRecord {
    int level = 0;
    uint32_t threadId = 0;
    std::string time;
    std::string text;
};

// Wall clock now, milliseconds since 1970-01-01 UTC (the injected clock when set).
int64_t nowMs();

// The platform's debugger output: the test hook, and stderr when asked for.
void debugOutput(const char* text);

// True while the log module is started.
bool moduleStarted();

// Appends a record to the log queue when the module is still started.
void queueRecord(SLogRecord&& record);

} // namespace pellor
