// Process-wide crash handling: one text dump per run, written by the first
// failure that reaches a handler.
#pragma once

#include <csignal>
#include <cstddef>

// Size of the address-space reserve released just before a dump is written.
constexpr std::size_t kCrashReserveSize = 209715200;

// Installs the handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT on an
// alternate stack, std::set_terminate, std::set_new_handler) and takes the
// reserve. `dumpName` may be null ("unknown"). Always returns 0.
int installCrashHandler(const char* dumpName);

// Version text used in dump names; null leaves it unchanged; at most 127 bytes kept.
void setDumpVersion(const char* version);

// Folder of the dumps; null or empty: the current directory. At most 3800 bytes kept.
void setDumpFolder(const char* folder);

// Writes one dump into the dump folder (the current directory unless set). `info` (may be null) describes the
// failing signal. Always returns 1.
int writeMiniDump(const siginfo_t* info);

namespace tavrin {

// The dump file name: "%s-%s-%04d%02d%02d-%02d%02d%02d-%ld.dmp" of name,
// version, local date and time and process id. Writes at most `size` bytes
// (terminating zero included) into `out` and returns the length, or -1 when it
// does not fit. Async-signal-safe.
int formatDumpFileName(char* out, std::size_t size, const char* name, const char* version, int year,
                       int month, int day, int hour, int minute, int second, long pid);

// State read by tests.
const char* crashDumpName();
const char* crashDumpVersion();
bool crashReserveHeld();

} // namespace tavrin
