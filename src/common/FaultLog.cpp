#include "FaultLog.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tavrin {

// --- FaultFlusher

FaultFlusher::FaultFlusher(int64_t pollNs) : m_poll(std::max<int64_t>(pollNs, 1000000)) {}

FaultFlusher::~FaultFlusher()
{
    stop();
}

FaultFlusher& FaultFlusher::shared()
{
    // Never freed: logs that live until the process ends may still report after the
    // flusher stopped. Its thread is stopped and joined as statics end.
    static FaultFlusher* flusher = new FaultFlusher();
    static struct Joiner {
        ~Joiner() { flusher->stop(); }
    } joiner;
    return *flusher;
}

void FaultFlusher::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stopped = true;
        m_logs.clear();
        thread.swap(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach();
}

void FaultFlusher::pending(FaultLog* log)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_stopped)
            return;
        if (std::find(m_logs.begin(), m_logs.end(), log) == m_logs.end())
            m_logs.push_back(log);
        // Without a thread the counts wait for the next fault that finds one.
        if (!m_thread.joinable())
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
            }
    }
    m_wake.notify_all();
}

void FaultFlusher::forget(FaultLog* log)
{
    std::unique_lock<std::mutex> l(m_lock);
    m_logs.erase(std::remove(m_logs.begin(), m_logs.end(), log), m_logs.end());
    // A log whose writer ends it on the flusher's own thread is not waited for.
    if (m_thread.get_id() != std::this_thread::get_id())
        m_idle.wait(l, [&] { return m_busy != log; });
}

void FaultFlusher::run()
{
    std::unique_lock<std::mutex> l(m_lock);
    while (!m_stopped) {
        if (m_logs.empty()) {
            m_wake.wait(l, [this] { return m_stopped || !m_logs.empty(); });
            continue;
        }
        // Counts are due an interval after their kind's last line: looked at a few
        // times an interval, not at each due time (a log's clock may not be real time).
        if (m_wake.wait_for(l, std::chrono::nanoseconds(m_poll), [this] { return m_stopped; }))
            break;
        const std::vector<FaultLog*> logs = m_logs;
        for (FaultLog* log : logs) {
            if (m_stopped || std::find(m_logs.begin(), m_logs.end(), log) == m_logs.end())
                continue;  // forgotten meanwhile
            m_busy = log;
            l.unlock();
            log->flushDue();  // writes outside both locks
            l.lock();
            m_busy = nullptr;
            m_idle.notify_all();
            // Dropped once nothing is left to write; a later fault hands it back. A log
            // its own writer ended is no longer listed and not looked at.
            const bool listed = std::find(m_logs.begin(), m_logs.end(), log) != m_logs.end();
            if (listed && !log->m_queued.load())
                m_logs.erase(std::remove(m_logs.begin(), m_logs.end(), log), m_logs.end());
        }
    }
}

// --- FaultLog

FaultLog::FaultLog(Writer writer, std::string prefix, Clock clock, int64_t intervalNs, size_t maxKinds)
    : FaultLog(std::move(writer), std::move(prefix), clock, intervalNs, maxKinds,
               clock ? nullptr : &FaultFlusher::shared())
{
}

FaultLog::FaultLog(Writer writer, std::string prefix, Clock clock, int64_t intervalNs, size_t maxKinds,
                   FaultFlusher* flusher)
    : m_writer(std::move(writer)),
      m_prefix(std::move(prefix)),
      m_clock(std::move(clock)),
      m_interval(intervalNs),
      m_maxKinds(maxKinds),
      m_flusher(flusher)
{
}

FaultLog::~FaultLog()
{
    if (m_flusher)
        m_flusher->forget(this);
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

void FaultLog::write(const std::vector<std::string>& lines)
{
    // Written outside the lock: a writer may take locks of its own.
    if (m_writer)
        for (const std::string& line : lines)
            m_writer(line);
}

void FaultLog::report(const std::string& kind, const std::string& text, uint64_t count)
{
    std::string line;
    bool left = false;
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
        else
            left = true;
    }
    // The first count left unwritten hands the log to the flusher (once, not per fault).
    if (left && m_flusher && !m_queued.exchange(true))
        m_flusher->pending(this);
    if (!line.empty())
        write({line});
}

bool FaultLog::flushDue()
{
    std::vector<std::string> lines;
    bool left = false;
    {
        std::lock_guard<std::mutex> l(m_lock);
        const int64_t t = now();
        for (auto& e : m_kinds) {
            if (!e.second.pending)
                continue;
            if (t - e.second.lastWritten >= m_interval)
                lines.push_back(take(e.second, t));
            else
                left = true;
        }
        if (!left)
            m_queued = false;
    }
    write(lines);
    return left;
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
        m_queued = false;
    }
    write(lines);
}

uint64_t FaultLog::total(const std::string& kind) const
{
    std::lock_guard<std::mutex> l(m_lock);
    const auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? 0 : it->second.total;
}

}  // namespace tavrin
