#include "Reaper.h"

#include <glib-object.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
// Set once the reaper is gone at exit; devices held by statics destroyed after it
// release their objects on their own thread then. Constant-initialised: valid to
// the end of the program.
std::atomic<bool> g_reaperGone{false};

class CReaper {
public:
    ~CReaper()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_stop = true;
        }
        m_cond.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        g_reaperGone = true;
    }
    void add(void* object)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.push_back(object);
        ++m_added;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_cond.notify_all();
    }
    void drain()
    {
        std::unique_lock<std::mutex> l(m_lock);
        const unsigned long target = m_added;
        m_cond.wait(l, [&] { return m_done >= target; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> l(m_lock);
        for (;;) {
            m_cond.wait(l, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping with nothing left
            void* object = m_queue.front();
            m_queue.pop_front();
            l.unlock();
            g_object_unref(object);
            l.lock();
            ++m_done;
            m_cond.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<void*> m_queue;
    std::thread m_thread;
    unsigned long m_added = 0, m_done = 0;
    bool m_stop = false;
};

CReaper& reaper()
{
    static CReaper r;
    return r;
}
} // namespace

void releaseLater(void* object)
{
    if (!object)
        return;
    if (g_reaperGone)
        g_object_unref(object);
    else
        reaper().add(object);
}

void drainReleases()
{
    if (!g_reaperGone)
        reaper().drain();
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
