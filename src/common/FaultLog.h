// Faults that can come with every frame or packet, logged at most once per kind
// and interval with their count, so a stream of bad input writes a few lines, not
// one per item. The count of a burst is written within about an interval of its
// end, also when no fault follows: a flusher thread writes counts once they are due.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {

class FaultLog;

// Writes the counts of its fault logs once they are due, on one thread of its own
// that runs only while some log holds a count not yet written; it looks at them
// every `pollNs` of real time. Its end stops and joins the thread.
class FaultFlusher {
public:
    explicit FaultFlusher(int64_t pollNs = 100000000LL);
    ~FaultFlusher();
    FaultFlusher(const FaultFlusher&) = delete;
    FaultFlusher& operator=(const FaultFlusher&) = delete;

    // The process's flusher (of the logs that read the real clock); joined at exit.
    static FaultFlusher& shared();

    // Stops and joins the thread; later counts wait for their log's next fault or flush.
    void stop();

private:
    friend class FaultLog;
    void pending(FaultLog* log);  // `log` holds a count not yet written
    void forget(FaultLog* log);   // `log` ends: never looked at again
    void run();

    const int64_t m_poll;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<FaultLog*> m_logs;  // with counts not yet written
    FaultLog* m_busy = nullptr;     // written by the thread now
    bool m_stopped = false;
    std::thread m_thread;
};

class FaultLog {
public:
    using Clock = std::function<int64_t()>;                 // nanoseconds, monotonic
    using Writer = std::function<void(const std::string&)>; // one log line

    // Lines read "<prefix><text> (<count>)", then "... (<count> since the last report)".
    // `flusher` writes a count once due; by default the process's one, or none when
    // a clock is given (its time moves with the caller, not with the flusher's).
    explicit FaultLog(Writer writer, std::string prefix = {}, Clock clock = {},
                      int64_t intervalNs = 1000000000LL, size_t maxKinds = kMaxKinds);
    FaultLog(Writer writer, std::string prefix, Clock clock, int64_t intervalNs, size_t maxKinds,
             FaultFlusher* flusher);
    ~FaultLog();
    FaultLog(const FaultLog&) = delete;
    FaultLog& operator=(const FaultLog&) = delete;

    // Counts `count` faults of `kind`; writes a line when the kind was not written
    // in the last interval. Kinds beyond a bound are counted in one overflow kind.
    void report(const std::string& kind, const std::string& text, uint64_t count = 1);
    // Writes the counts whose kind was last written an interval ago or more (what
    // the flusher calls); true while counts stay unwritten.
    bool flushDue();
    // Writes what is counted but not yet written (end of a stream).
    void flush();
    // Faults of `kind` counted since the start.
    uint64_t total(const std::string& kind) const;

    static constexpr size_t kMaxKinds = 64;

private:
    friend class FaultFlusher;
    struct Kind {
        std::string text;
        uint64_t pending = 0;
        uint64_t total = 0;
        int64_t lastWritten = 0;
        bool written = false;
    };
    int64_t now() const;
    std::string take(Kind& k, int64_t now);
    void write(const std::vector<std::string>& lines);

    Writer m_writer;
    std::string m_prefix;
    Clock m_clock;
    int64_t m_interval;
    size_t m_maxKinds;
    FaultFlusher* m_flusher;
    std::atomic<bool> m_queued{false};  // handed to the flusher with counts not yet written
    mutable std::mutex m_lock;
    std::map<std::string, Kind> m_kinds;
};

}  // namespace tavrin
