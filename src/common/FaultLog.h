// Faults that can come with every frame or packet, logged at most once per kind
// and interval with their count, so a stream of bad input writes a few lines, not
// one per item.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tavrin {

class FaultLog {
public:
    using Clock = std::function<int64_t()>;                 // nanoseconds, monotonic
    using Writer = std::function<void(const std::string&)>; // one log line

    // Lines read "<prefix><text> (<count>)", then "... (<count> since the last report)".
    explicit FaultLog(Writer writer, std::string prefix = {}, Clock clock = {},
                      int64_t intervalNs = 1000000000LL, size_t maxKinds = kMaxKinds);

    // Counts `count` faults of `kind`; writes a line when the kind was not written
    // in the last interval. Kinds beyond a bound are counted in one overflow kind.
    void report(const std::string& kind, const std::string& text, uint64_t count = 1);
    // Writes what is counted but not yet written (end of a stream).
    void flush();
    // Faults of `kind` counted since the start.
    uint64_t total(const std::string& kind) const;

    static constexpr size_t kMaxKinds = 64;

private:
    struct Kind {
        std::string text;
        uint64_t pending = 0;
        uint64_t total = 0;
        int64_t lastWritten = 0;
        bool written = false;
    };
    int64_t now() const;
    std::string take(Kind& k, int64_t now);

    Writer m_writer;
    std::string m_prefix;
    Clock m_clock;
    int64_t m_interval;
    size_t m_maxKinds;
    mutable std::mutex m_lock;
    std::map<std::string, Kind> m_kinds;
};

}  // namespace tavrin
