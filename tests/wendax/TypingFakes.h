// Test doubles of the typing engine: a clock that runs on virtual time and an
// injector that records every input call.
#pragma once

#include "DataThread.h"
#include "KeyInjector.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Sleeps advance virtual time at once; actions scheduled for a virtual time run
// on the engine's thread inside the sleep that reaches it. With a limit set, the
// first sleep once the limit is reached parks the engine's thread until it is
// asked to stop (then sleeps return at once, time standing still): how far the
// engine ran depends on virtual time alone, never on how busy the machine is.
class ScriptedClock : public wendax::EngineClock {
public:
    void at(qint64 ms, std::function<void()> action)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_actions.emplace(ms, std::move(action));
    }
    void holdAt(qint64 ms) { m_limit = ms; }
    // Waits until the engine is parked at the limit; false after `guardMs`.
    bool waitParked(int guardMs)
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        return m_parkedCond.wait_for(lock, std::chrono::milliseconds(guardMs), [this] { return m_parked; });
    }
    void sleepMs(int ms) override
    {
        if (m_now >= m_limit) {
            QThread* self = QThread::currentThread();
            std::unique_lock<std::mutex> lock(m_holdMutex);
            m_parked = true;
            m_parkedCond.notify_all();
            // A stop request comes without a notification: looked at every few ms.
            while (!self->isInterruptionRequested())
                m_parkedCond.wait_for(lock, std::chrono::milliseconds(5));
            return;
        }
        m_now += ms;
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto it = m_actions.begin();
                if (it == m_actions.end() || it->first > m_now)
                    break;
                action = std::move(it->second);
                m_actions.erase(it);
            }
            action();
        }
    }
    void yield() override { ++m_yields; }
    qint64 now() const { return m_now; }
    int yields() const { return m_yields; }

private:
    std::atomic<qint64> m_now{0};
    std::atomic<qint64> m_limit{std::numeric_limits<qint64>::max()};
    std::atomic<int> m_yields{0};
    std::mutex m_mutex;
    std::multimap<qint64, std::function<void()>> m_actions;
    std::mutex m_holdMutex;
    std::condition_variable m_parkedCond;
    bool m_parked = false;
};

// Real-time pauses of no length, behind a gate: while the gate is shut the engine
// waits in its first pause (until it is asked to stop), so what it holds stays put.
class GateClock : public wendax::EngineClock {
public:
    explicit GateClock(bool open = true) : m_open(open) {}
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }
    void sleepMs(int) override
    {
        QThread* self = QThread::currentThread();
        std::unique_lock<std::mutex> lock(m_mutex);
        // A stop request comes without a notification: looked at every few ms.
        while (!m_open && !self->isInterruptionRequested())
            m_cond.wait_for(lock, std::chrono::milliseconds(5));
    }
    void yield() override { std::this_thread::yield(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_open;
};

class RecordingInjector : public wendax::KeyInjector {
public:
    struct Call {
        qint64 time;
        std::vector<wendax::KeyEvent> events;
        bool taken;
    };

    explicit RecordingInjector(const ScriptedClock* clock = nullptr) : m_clock(clock) {}

    // The next `count` calls are refused (negative: every call).
    void refuse(int count) { m_refuse = count; }
    // Off: calls are only counted, not kept (for long runs whose memory is measured).
    void setRecording(bool on) { m_recording = on; }

    int sendInput(const wendax::KeyEvent* events, int count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool refused = m_refuse.load() != 0;
        if (m_refuse > 0)
            --m_refuse;
        ++m_count;
        if (m_recording)
            m_calls.push_back({m_clock ? m_clock->now() : 0, std::vector<wendax::KeyEvent>(events, events + count), !refused});
        return refused ? 0 : count;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int callCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

    // The taken input as text: characters as themselves, Enter as "[ENTER]",
    // a key group as "[CTRL+TAB]". A call of unexpected shape shows as "[?]".
    QString rendered() const
    {
        static const std::map<uint32_t, QString> names = {
            {wendax::VK_MENU, "ALT"},   {wendax::VK_SHIFT, "SHIFT"}, {wendax::VK_CONTROL, "CTRL"},
            {wendax::VK_LEFT, "LEFT"},  {wendax::VK_RIGHT, "RIGHT"}, {wendax::VK_DOWN, "DOWN"},
            {wendax::VK_UP, "UP"},      {wendax::VK_TAB, "TAB"},     {wendax::VK_RETURN, "RETURN"},
        };
        using wendax::KeyEvent;
        QString out;
        const auto all = calls();
        std::vector<Call> taken;
        for (const auto& c : all)
            if (c.taken)
                taken.push_back(c);
        for (size_t i = 0; i < taken.size(); ++i) {
            const auto& ev = taken[i].events;
            const bool single = ev.size() == 1;
            const bool pairFollows = i + 1 < taken.size() && taken[i + 1].events.size() == 1
                && taken[i + 1].events[0].kind == ev[0].kind && taken[i + 1].events[0].code == ev[0].code
                && taken[i + 1].events[0].up && !ev[0].up;
            if (single && ev[0].kind == KeyEvent::Unicode && pairFollows) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ev[0].code), 1);
                ++i;
            } else if (single && ev[0].kind == KeyEvent::Key && ev[0].code == wendax::VK_RETURN && pairFollows) {
                out += "[ENTER]";
                ++i;
            } else if (ev.size() % 2 == 0 && !ev.empty()) {
                const size_t m = ev.size() / 2;
                QStringList keys;
                bool ok = true;
                for (size_t k = 0; k < m; ++k) {
                    ok = ok && ev[k].kind == KeyEvent::Key && !ev[k].up && ev[m + k].kind == KeyEvent::Key
                        && ev[m + k].up && ev[m + k].code == ev[k].code && names.count(ev[k].code);
                    if (ok)
                        keys << names.at(ev[k].code);
                }
                out += ok ? "[" + keys.join('+') + "]" : QString("[?]");
            } else {
                out += "[?]";
            }
        }
        return out;
    }

private:
    const ScriptedClock* m_clock;
    std::atomic<int> m_refuse{0};
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    int m_count = 0;
    std::atomic<bool> m_recording{true};
};
