/*
 * Passes faults met while handling frames to one shared FaultLog, keyed by source and kind. A
 * thread names its source first, and later reports from that same thread carry it both in the key
 * and as a text prefix. Totals are looked up with the same key, and the log can be replaced while
 * other threads report.
 */
#include "FrameFaults.h"

#include "FaultLog.h"
#include "Pellor.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace vistrel {
namespace {

thread_local std::string t_source;

constexpr size_t kKinds = 1024;  // cameras times kinds

void writeError(const std::string& line)
{
    LogPrint(PELLOR_LEVEL_ERROR, "Vistrel/FrameFaults", __LINE__, "frame", "[ERROR] %s", line.c_str());
}

std::mutex g_lock;
std::shared_ptr<tavrin::FaultLog>& log()
{
    static std::shared_ptr<tavrin::FaultLog> l =
        std::make_shared<tavrin::FaultLog>(&writeError, std::string(), tavrin::FaultLog::Clock(), 1000000000LL, kKinds);
    return l;
}

std::shared_ptr<tavrin::FaultLog> current()
{
    // The lock covers only the copy of the pointer; that copy keeps the log alive for a caller
    // still using it after setFrameFaultOutput swaps it.
    std::lock_guard<std::mutex> lock(g_lock);
    return log();
}

std::string key(const std::string& source, const char* kind)
{
    return source + '\n' + kind;
}

}  // namespace

void setFaultSource(const std::string& source)
{
    t_source = source;
}

void reportFrameFault(const char* kind, const std::string& text)
{
    const std::string& source = t_source;
    current()->report(key(source, kind), source.empty() ? text : source + ": " + text);
}

void reportFrameFaultf(const char* kind, const char* format, ...)
{
    // A longer text is cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportFrameFault(kind, text);
}

uint64_t frameFaultCount(const std::string& source, const char* kind)
{
    return current()->total(key(source, kind));
}

void setFrameFaultOutput(std::function<void(const std::string&)> writer, std::function<int64_t()> clock)
{
    auto next = std::make_shared<tavrin::FaultLog>(writer ? std::move(writer) : tavrin::FaultLog::Writer(&writeError),
                                                   std::string(), std::move(clock), 1000000000LL, kKinds);
    std::lock_guard<std::mutex> lock(g_lock);
    // Totals come from the new log from here on; counts held by the old one are not carried over.
    log() = std::move(next);
}

}  // namespace vistrel
