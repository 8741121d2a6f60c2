// Lets threads start a piece of work together: each arrives and waits until the
// given number of parties have arrived, so none can finish before the last begins.
#pragma once

#include <condition_variable>
#include <mutex>

namespace testsupport {

class StartGate {
public:
    explicit StartGate(int parties) : m_waiting(parties) {}

    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (--m_waiting <= 0) {
            m_opened.notify_all();
            return;
        }
        m_opened.wait(lock, [this] { return m_waiting <= 0; });
    }

    // Parties still awaited.
    int waiting() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    int m_waiting;
};

} // namespace testsupport
