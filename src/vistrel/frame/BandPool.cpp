#include "BandPool.h"

#include "UsableCpus.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <stdlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VISTREL_PAUSE() _mm_pause()
#else
#define VISTREL_PAUSE() std::this_thread::yield()
#endif

namespace vistrel {
namespace {

constexpr int kMaxThreads = 16;
constexpr int kSlots = 8;  // jobs of different callers at once; more run on their caller alone

// The indices of one participant of a job: claims 0, 1, ... of [first, end),
// in order, or from the end for the last participant.
struct alignas(64) Range {
    std::atomic<int> claims{0};
    int first = 0, end = 0;
    bool fromEnd = false;
};

// One job slot. The slots belong to the pool and are never freed, so a band
// thread may look at a slot at any time; `refs` counts the threads inside it,
// and its caller hands the slot back only when none is left.
struct alignas(64) Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> open{false};  // band threads may join
    std::atomic<int> refs{0};
    alignas(64) std::atomic<int> left{0};
    int parts = 0;  // the caller (0) and band threads 1 .. parts - 1
    BandTask task = nullptr;
    void* context = nullptr;
    Range ranges[kMaxThreads];
};

// Runs the indices of participant `part`, then takes what is left of the
// others' (from the next one on); true when it ran one.
bool work(Slot& s, int part, std::mutex& mutex, std::condition_variable& done)
{
    bool ran = false;
    for (int q = 0; q < s.parts; ++q) {
        Range& r = s.ranges[(part + q) % s.parts];
        const int n = r.end - r.first;
        for (int c; (c = r.claims.fetch_add(1, std::memory_order_relaxed)) < n;) {
            s.task(s.context, r.fromEnd ? r.end - 1 - c : r.first + c);
            ran = true;
            if (s.left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex);
                done.notify_all();
            }
        }
    }
    return ran;
}

// Spins for a short while, then yields the processor.
class Backoff {
public:
    void pause()
    {
        if (++m_n < 64)
            VISTREL_PAUSE();
        else
            std::this_thread::yield();
    }

private:
    int m_n = 0;
};

class Pool {
public:
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop.store(true);
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    void run(int count, int threads, BandTask task, void* context)
    {
        // Never more threads than the CPUs the process may use: more only take
        // turns on the same cores and wait for each other.
        const int helpers = std::min(std::min({threads, kMaxThreads, tavrin::usableCpuCount()}) - 1, count - 1);
        Slot* s = helpers > 0 && startThreads(helpers) > 0 ? takeSlot() : nullptr;
        if (!s) {
            for (int i = 0; i < count; ++i)
                task(context, i);
            return;
        }
        const int parts = helpers + 1;
        s->parts = parts;
        s->task = task;
        s->context = context;
        for (int p = 0; p < parts; ++p) {
            Range& r = s->ranges[p];
            r.first = int(int64_t(count) * p / parts);
            r.end = int(int64_t(count) * (p + 1) / parts);
            r.fromEnd = p == parts - 1;
            r.claims.store(0, std::memory_order_relaxed);
        }
        s->left.store(count, std::memory_order_relaxed);
        s->open.store(true);
        m_epoch.fetch_add(1);
        if (m_sleepers.load() > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wake.notify_all();
        }

        work(*s, 0, m_mutex, m_done);
        s->open.store(false);
        Backoff backoff;
        for (int n = 0; s->left.load(std::memory_order_acquire) > 0; ++n) {
            if (n < 256) {
                backoff.pause();
                continue;
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [&] { return s->left.load(std::memory_order_acquire) == 0; });
        }
        while (s->refs.load(std::memory_order_acquire) > 0)
            backoff.pause();
        s->taken.store(false, std::memory_order_release);
    }

    int threadCount() const { return m_started.load(); }

    void setSpin(std::chrono::microseconds spin) { m_spinUs.store(int(spin.count())); }

private:
    // The spin of an idle band thread: none unless asked for, and none when the
    // callers and band threads fill every usable core or the machine is busy (a
    // spinning thread then takes a core another thread of work would have had).
    int spinNow()
    {
        const int spin = m_spinUs.load(std::memory_order_relaxed);
        if (spin <= 0)
            return 0;
        const int cores = tavrin::usableCpuCount();
        if (m_started.load(std::memory_order_relaxed) + 1 >= cores)
            return 0;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        if (now - m_loadCheckedAt.load(std::memory_order_relaxed) > 1000000000LL) {
            double load = 0;
            m_busy.store(getloadavg(&load, 1) != 1 || load >= cores - 1, std::memory_order_relaxed);
            m_loadCheckedAt.store(now, std::memory_order_relaxed);
        }
        return m_busy.load(std::memory_order_relaxed) ? 0 : spin;
    }

    // Starts band threads up to `wanted`; returns how many run.
    int startThreads(int wanted)
    {
        int have = m_started.load(std::memory_order_acquire);
        if (have >= wanted)
            return have;
        std::lock_guard<std::mutex> lock(m_startMutex);
        while (int(m_threads.size()) < wanted && !m_stop.load()) {
            try {
                const int part = int(m_threads.size()) + 1;
                m_threads.emplace_back([this, part] { loop(part); });
            } catch (const std::system_error&) {
                break;
            }
            m_started.store(int(m_threads.size()), std::memory_order_release);
        }
        return int(m_threads.size());
    }

    Slot* takeSlot()
    {
        for (Slot& s : m_slots)
            if (!s.taken.load(std::memory_order_relaxed) && !s.taken.exchange(true, std::memory_order_acquire))
                return &s;
        return nullptr;
    }

    // Joins every open job that has a part for band thread `part`; true when it
    // ran an index.
    bool scan(int part)
    {
        bool ran = false;
        for (Slot& s : m_slots) {
            if (!s.open.load(std::memory_order_relaxed))
                continue;
            s.refs.fetch_add(1);
            if (s.open.load() && part < s.parts)
                ran |= work(s, part, m_mutex, m_done);
            s.refs.fetch_sub(1, std::memory_order_release);
        }
        return ran;
    }

    // Band thread `part` (1 ..) always runs the same part of a job, so the rows
    // it writes stay in its own caches from one frame to the next.
    void loop(int part)
    {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "vistrel-band");
#endif
        using Clock = std::chrono::steady_clock;
        while (!m_stop.load()) {
            uint64_t seen = m_epoch.load();
            if (scan(part))
                continue;
            // Nothing open: look for a new job for the spin time, if any, then sleep.
            const auto until = Clock::now() + std::chrono::microseconds(spinNow());
            bool found = false;
            for (int n = 0; !found; ++n) {
                for (int k = 0; k < 32 && !found; ++k) {
                    VISTREL_PAUSE();
                    found = m_epoch.load(std::memory_order_relaxed) != seen;
                }
                if (found || Clock::now() >= until || m_stop.load(std::memory_order_relaxed))
                    break;
            }
            if (found)
                continue;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_sleepers.fetch_add(1);
            m_wake.wait(lock, [&] { return m_stop.load() || m_epoch.load() != seen; });
            m_sleepers.fetch_sub(1);
        }
    }

    Slot m_slots[kSlots];
    alignas(64) std::atomic<uint64_t> m_epoch{0};
    alignas(64) std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_spinUs{0};
    std::atomic<int64_t> m_loadCheckedAt{INT64_MIN / 2};
    std::atomic<bool> m_busy{true};
    std::atomic<int> m_started{0};
    std::mutex m_mutex;  // sleeping band threads and callers waiting for their last index
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::mutex m_startMutex;
    std::vector<std::thread> m_threads;  // guarded by m_startMutex
};

Pool& pool()
{
    static Pool p;
    return p;
}

}  // namespace

void runBands(int count, int threads, BandTask task, void* context)
{
    if (count <= 0)
        return;
    pool().run(count, threads, task, context);
}

int bandThreads()
{
    return std::max(1, std::min({kMaxThreads, tavrin::usableCpuCount(), QThreadPool::globalInstance()->maxThreadCount()}));
}

int bandThreadCount()
{
    return pool().threadCount();
}

void setBandSpin(std::chrono::microseconds spin)
{
    pool().setSpin(spin);
}

}  // namespace vistrel
