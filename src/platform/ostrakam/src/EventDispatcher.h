// The SDK's event thread: delivers camera events in order, off the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvan {
namespace GenICam {

class EventDispatcher {
public:
    static EventDispatcher& instance();
    ~EventDispatcher();

    void post(std::function<void()> task);
    bool flush(int timeoutMs);
    bool onDispatcherThread() const { return std::this_thread::get_id() == m_threadId.load(); }

private:
    EventDispatcher() = default;
    void run();

    std::mutex m_lock;
    std::condition_variable m_cond;
    std::condition_variable m_doneCond;
    std::deque<std::function<void()>> m_queue;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<bool> m_stop{false};
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
};

} // namespace GenICam
} // namespace Corvan
