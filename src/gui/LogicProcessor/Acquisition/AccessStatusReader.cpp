/*
 * Runs jobs on worker threads that are started on demand up to a limit and kept until the reader
 * is destroyed. post() queues a job under its owner, work() runs it outside the lock, and cancel()
 * drops what is queued and waits for what runs. The queue, the running owners and the idle count
 * share m_mutex. While a Burst lives, post() only queues, and the end of the last one calls
 * wakeForQueue().
 */
#include "LogicProcessor/Acquisition/AccessStatusReader.h"

#include "UsableCpus.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_liveThreads{0};

// Never destroyed: holders may let go during static destruction.
struct Registry {
    std::mutex mutex;
    // Weak, so the registry keeps no threads alive; once it has expired, shared() makes a new
    // reader.
    std::weak_ptr<AccessStatusReader> reader;
};
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}
} // namespace

AccessStatusReader::AccessStatusReader(int maxThreads) : m_maxThreads(std::max(1, maxThreads)) {}

AccessStatusReader::~AccessStatusReader()
{
    {
        // Set under the lock, or a worker that has just tested its wait condition could fall
        // asleep after the notify and never be joined.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // Joined without the lock, which each worker needs to leave work(). Jobs already running
    // finish first.
    for (std::thread& t : m_threads)
        t.join();
}

std::shared_ptr<AccessStatusReader> AccessStatusReader::shared()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::shared_ptr<AccessStatusReader> reader = r.reader.lock();
    if (!reader) {
        reader = std::make_shared<AccessStatusReader>(std::min(4, tavrin::usableCpuCount()));
        r.reader = reader;
    }
    return reader;
}

int AccessStatusReader::liveThreads() { return g_liveThreads.load(); }

int AccessStatusReader::threadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_threads.size());
}

bool AccessStatusReader::post(const void* owner, Job job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop || !job)
        return false;
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [owner](const Entry& e) { return e.owner == owner; });
    if (queued != m_queue.end())
        return false;
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(Entry{owner, std::move(job)});
    if (m_bursts > 0)
        return true; // the burst's end wakes the workers
    // A woken worker wakes the next while jobs remain; a new one starts while
    // more jobs wait than workers do.
    if (m_idle > 0 && wasEmpty)
        m_wake.notify_one();
    // m_idle still counts a worker that was notified but has not yet woken. With one idle, a first
    // job only wakes it; a second posted before it wakes makes 2 > 1 and starts another thread.
    if (static_cast<int>(m_queue.size()) > m_idle && static_cast<int>(m_threads.size()) < m_maxThreads) {
        ++g_liveThreads;
        m_threads.emplace_back([this] { work(); });
    }
    return true;
}

void AccessStatusReader::wakeForQueue()
{
    const int queued = static_cast<int>(m_queue.size());
    if (queued == 0)
        return;
    if (m_idle > 0)
        m_wake.notify_all();
    // Idle workers count as ready: with 5 jobs, 1 idle and 2 of at most 4 threads, two more start
    // and the fifth job waits.
    for (int ready = m_idle; ready < queued && static_cast<int>(m_threads.size()) < m_maxThreads; ++ready) {
        ++g_liveThreads;
        m_threads.emplace_back([this] { work(); });
    }
}

AccessStatusReader::Burst::Burst() : m_reader(AccessStatusReader::shared())
{
    std::lock_guard<std::mutex> lock(m_reader->m_mutex);
    ++m_reader->m_bursts;
}

AccessStatusReader::Burst::~Burst()
{
    // Released before m_reader is, so a reader destroyed with its last holder can take the mutex.
    std::lock_guard<std::mutex> lock(m_reader->m_mutex);
    if (--m_reader->m_bursts == 0 && !m_reader->m_stop)
        m_reader->wakeForQueue();
}

bool AccessStatusReader::cancel(const void* owner)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [owner](const Entry& e) { return e.owner == owner; });
    const bool dropped = queued != m_queue.end();
    if (dropped)
        m_queue.erase(queued);
    // An owner can be listed twice when its next job starts while the last is ending; this waits
    // until no entry is left. Called from the owner's own job it would wait for itself.
    m_ended.wait(lock, [this, owner] {
        return std::find(m_running.begin(), m_running.end(), owner) == m_running.end();
    });
    return dropped;
}

void AccessStatusReader::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        --m_idle;
        if (m_stop)
            break;
        Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        // post() notifies only when the queue was empty, so each worker passes the wake on here.
        if (!m_queue.empty() && m_idle > 0)
            m_wake.notify_one();
        m_running.push_back(entry.owner);
        lock.unlock();
        entry.job();
        entry.job = nullptr; // what the job holds goes before the owner counts as done
        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), entry.owner));
        m_ended.notify_all();
    }
    --g_liveThreads;
}
