/*
 * Runs posted tasks one at a time, in order, on one thread that the first post() starts. flush()
 * compares the counts of posted and finished tasks to tell when earlier events are through. The
 * queue and both counts are guarded by m_lock, which is released while a task runs so that it can
 * post more.
 */
#include "EventDispatcher.h"

#include "Ostrakam/Events.h"
#include "SimStream.h"

#include <chrono>
#include <system_error>

namespace Corvan {
namespace GenICam {

EventDispatcher& EventDispatcher::instance()
{
    static EventDispatcher dispatcher;
    return dispatcher;
}

EventDispatcher::~EventDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so that run() cannot miss it between testing its condition and going
        // to sleep.
        m_stop = true;
    }
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EventDispatcher::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stop)
        return;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            // The event is lost; the next one tries for the thread again.
            Sim::logReaderFault("event dispatch (the event is dropped: no thread)", &e);
            return;
        }
    }
    m_queue.push_back(std::move(task));
    ++m_posted;
    m_cond.notify_one();
}

bool EventDispatcher::flush(int timeoutMs)
{
    // The running task counts as done only after it returns, so waiting for it here could only
    // time out.
    if (onDispatcherThread())
        return false;
    std::unique_lock<std::mutex> lock(m_lock);
    // Later posts do not prolong the wait: with 5 posted and 3 done, it ends once m_done reaches
    // 5.
    const uint64_t target = m_posted;
    return m_doneCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done >= target; });
}

void EventDispatcher::run()
{
    m_threadId = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        m_cond.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty() && m_stop)
            break;
        if (m_stop) {
            // Shutting down: drop what is left.
            m_done += m_queue.size();
            m_queue.clear();
            m_doneCond.notify_all();
            break;
        }
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        // The thread's edge: a callback that throws loses its event, not the program.
        try {
            task();
        } catch (const std::exception& e) {
            Sim::logReaderFault("event callback (the event is dropped)", &e);
        } catch (...) {
            Sim::logReaderFault("event callback (the event is dropped)", nullptr);
        }
        // Frees the captures before the task counts as done, and outside the lock, since their
        // destructors may post.
        task = nullptr;
        lock.lock();
        ++m_done;
        m_doneCond.notify_all();
    }
}

bool flushEvents(int timeoutMs)
{
    return EventDispatcher::instance().flush(timeoutMs);
}

} // namespace GenICam
} // namespace Corvan
