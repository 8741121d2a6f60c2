// A few worker threads shared by every device for access-permission reads, in
// place of one thread start per device and read. Made on first use; its threads
// stop and are joined when the last holder lets it go.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AccessStatusReader {
public:
    using Job = std::function<void()>;

    explicit AccessStatusReader(int maxThreads);
    ~AccessStatusReader();
    AccessStatusReader(const AccessStatusReader&) = delete;
    AccessStatusReader& operator=(const AccessStatusReader&) = delete;

    // The reader of the process, shared by its holders.
    static std::shared_ptr<AccessStatusReader> shared();
    // Worker threads alive in the process, over every reader.
    static int liveThreads();

    // Gathers the jobs posted while it lives (from any thread) and wakes the
    // workers once at its end, in place of once per job.
    class Burst {
    public:
        Burst();
        ~Burst();
        Burst(const Burst&) = delete;
        Burst& operator=(const Burst&) = delete;

    private:
        std::shared_ptr<AccessStatusReader> m_reader;
    };

    // Queues a job for the owner; false when one of the owner's is already queued.
    // A job of the owner that is ending may still run beside it.
    bool post(const void* owner, Job job);
    // Drops the owner's queued job and waits until its running one has ended.
    // Returns true when a queued job was dropped.
    bool cancel(const void* owner);
    int threadCount() const;
    int maxThreads() const { return m_maxThreads; }

private:
    struct Entry {
        const void* owner;
        Job job;
    };
    void work();
    void wakeForQueue(); // with m_mutex held

    const int m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // jobs queued or stop
    std::condition_variable m_ended; // a running job ended
    std::deque<Entry> m_queue;
    std::vector<const void*> m_running; // owners whose job runs now, once per job
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    int m_bursts = 0;
    bool m_stop = false;
};
