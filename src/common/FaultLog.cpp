#include "FaultLog.h"

#include <chrono>
#include <vector>

namespace tavrin {

FaultLog::FaultLog(Writer writer, std::string prefix, Clock clock, int64_t intervalNs, size_t maxKinds)
    : m_writer(std::move(writer)),
      m_prefix(std::move(prefix)),
      m_clock(std::move(clock)),
      m_interval(intervalNs),
      m_maxKinds(maxKinds)
{
}

int64_t FaultLog::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string FaultLog::take(Kind& k, int64_t t)
{
    std::string line = m_prefix + k.text + " (" + std::to_string(k.pending) +
                       (k.written ? " since the last report)" : ")");
    k.written = true;
    k.lastWritten = t;
    k.pending = 0;
    return line;
}

void FaultLog::report(const std::string& kind, const std::string& text, uint64_t count)
{
    std::string line;
    {
        std::lock_guard<std::mutex> l(m_lock);
        auto it = m_kinds.find(kind);
        if (it == m_kinds.end()) {
            const bool full = m_kinds.size() >= m_maxKinds;
            it = m_kinds.emplace(full ? std::string("\x01other") : kind, Kind()).first;
        }
        Kind& k = it->second;
        k.text = it->first == kind ? text : std::string("other faults");
        k.pending += count;
        k.total += count;
        const int64_t t = now();
        if (!k.written || t - k.lastWritten >= m_interval)
            line = take(k, t);
    }
    // Written outside the lock: a writer may take locks of its own.
    if (!line.empty() && m_writer)
        m_writer(line);
}

void FaultLog::flush()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> l(m_lock);
        const int64_t t = now();
        for (auto& e : m_kinds)
            if (e.second.pending)
                lines.push_back(take(e.second, t));
    }
    if (m_writer)
        for (const std::string& line : lines)
            m_writer(line);
}

uint64_t FaultLog::total(const std::string& kind) const
{
    std::lock_guard<std::mutex> l(m_lock);
    const auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? 0 : it->second.total;
}

}  // namespace tavrin
