// GigE Vision stream: its faults, logged at most once per kind and second.
#include "GigEStream.h"

#include "Pellor.h"

#include <chrono>
#include <mutex>

namespace Corvan {
namespace GenICam {
namespace GigE {

// Adds up faults per kind under one lock: a report writes its kind's count when due, a flush
// writes what is still pending. Both call the writer with the lock held, so it must not call back
// into this log. Without a clock or writer given, the steady clock and LOG_WARN serve.
CStreamFaultLog::CStreamFaultLog(CString who, Clock clock, Writer writer)
    : m_who(std::move(who)), m_clock(std::move(clock)), m_writer(std::move(writer))
{
}

int64_t CStreamFaultLog::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CStreamFaultLog::write(const Kind& k, int64_t)
{
    const CString line = "GigE stream of " + m_who + ": " + k.text + " (" + std::to_string(k.pending) +
                         (k.written ? " since the last report)" : ")");
    if (m_writer)
        m_writer(line);
    else
        LOG_WARN("%s", line.c_str());
}

void CStreamFaultLog::report(const CString& kind, const CString& text, uint64_t count)
{
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_kinds.find(kind);
    if (it == m_kinds.end()) {
        // Bounds the map: past 64 kinds a new one is ignored, while known ones still count.
        if (m_kinds.size() >= 64)
            return;
        it = m_kinds.emplace(kind, Kind()).first;
    }
    Kind& k = it->second;
    k.text = text;
    k.pending += count;
    const int64_t t = now();
    // With single faults at 0, 0.3, 0.6 and 1.2 s, the first writes 1 and the last writes 3.
    if (!k.written || t - k.lastWritten >= 1000000000LL) {
        write(k, t);
        k.written = true;
        k.lastWritten = t;
        k.pending = 0;
    }
}

// Ignores the one-second spacing, so counts held back by it are not lost.
void CStreamFaultLog::flush()
{
    std::lock_guard<std::mutex> l(m_lock);
    const int64_t t = now();
    for (auto& e : m_kinds)
        if (e.second.pending) {
            write(e.second, t);
            e.second.written = true;
            e.second.lastWritten = t;
            e.second.pending = 0;
        }
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
