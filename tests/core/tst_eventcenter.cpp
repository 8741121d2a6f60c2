/*
 * Drives the process-wide event bus through subscribing, notifying and unsubscribing by event
 * name, and checks the returned codes, the order of calls and the behaviour under reentrancy and
 * threads. Callbacks sit in numbered slots under a name, and a notification walks these slots
 * upwards with one payload that is passed by reference. As the bus is a single instance that
 * outlives each test, the tests use different event names and take their receivers off again
 * before these go out of scope. Counts of names are therefore compared with a value read at the
 * start.
 */
#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using Corvan::Infra::CString;

namespace {

struct Receiver {
    int id = 0;
    // Shared by several receivers to record who was called when. It is appended to without a lock,
    // so it suits notifications from one thread.
    QVector<int>* order = nullptr;
    std::atomic<int> calls{0};
    void onEvent(EventPayload& payload)
    {
        ++calls;
        if (order)
            order->append(id);
        (void)payload;
    }
    // Builds a new callback on each call. Unsubscribing with it works because the bus matches
    // callbacks by object and method, not by the identity of the EventCallback.
    EventCallback callback() { return EventCallback(&Receiver::onEvent, this); }
};

std::atomic<int> g_freeCalls{0};
void freeCallback(EventPayload&)
{
    ++g_freeCalls;
}

// The payload is thrown away, so tests that look at appended records call notifyEvent themselves.
void notify(const CString& name)
{
    EventPayload payload;
    CEventCenter::instance()->notifyEvent(name, payload);
}

} // namespace

class TestEventCenter : public QObject {
    Q_OBJECT
private slots:
    void duplicateSubscriptionIsRefused()
    {
        CEventCenter* bus = CEventCenter::instance();
        Receiver r;
        QCOMPARE(bus->subscribeEvent("dup", r.callback()), EventCenterSuccess);
        QCOMPARE(bus->subscribeEvent("dup", r.callback()), EventCenterFailure);
        QCOMPARE(bus->subscribeEvent("dup", EventCallback(&freeCallback)), EventCenterSuccess);
        QCOMPARE(bus->subscribeEvent("dup", EventCallback(&freeCallback)), EventCenterFailure);
        // The counter is global and would otherwise carry over calls from earlier notifications.
        g_freeCalls = 0;
        notify("dup");
        // One call each shows that the refused second subscriptions took no slot.
        QCOMPARE(r.calls.load(), 1);
        QCOMPARE(g_freeCalls.load(), 1);
        QCOMPARE(bus->unsubscribeEvent("dup", r.callback()), EventCenterSuccess);
        QCOMPARE(bus->unsubscribeEvent("dup", EventCallback(&freeCallback)), EventCenterSuccess);
    }

    void namesAreCaseSensitive()
    {
        CEventCenter* bus = CEventCenter::instance();
        Receiver r;
        QCOMPARE(bus->subscribeEvent("Case", r.callback()), EventCenterSuccess);
        notify("case");
        QCOMPARE(r.calls.load(), 0);
        notify("Case");
        QCOMPARE(r.calls.load(), 1);
        // The wrong case finds nothing to remove and leaves the real subscription in place, as the
        // next line confirms.
        QCOMPARE(bus->unsubscribeEvent("case", r.callback()), EventCenterFailure);
        QCOMPARE(bus->unsubscribeEvent("Case", r.callback()), EventCenterSuccess);
    }

    void hundredSlotsAndFreedSlotReuseInSlotOrder()
    {
        CEventCenter* bus = CEventCenter::instance();
        QVector<int> order;
        // Held by pointer because a Receiver contains an atomic and cannot be moved, and because
        // the callbacks keep its address while the vector grows.
        std::vector<std::unique_ptr<Receiver>> receivers;
        for (int i = 0; i < 101; ++i) {
            receivers.emplace_back(new Receiver);
            receivers.back()->id = i;
            receivers.back()->order = &order;
        }
        for (int i = 0; i < 100; ++i)
            QCOMPARE(bus->subscribeEvent("full", receivers[i]->callback()), EventCenterSuccess);
        // Receivers 0 to 99 fill the 100 slots of this name, so the 101st is refused.
        QCOMPARE(bus->subscribeEvent("full", receivers[100]->callback()), EventCenterFailure);

        // Freeing slot 5 makes room for receiver 100, which must land there. The calls then run 0
        // to 4, 100, 6 to 99: still 100 calls, with 100 at index 5.
        QCOMPARE(bus->unsubscribeEvent("full", receivers[5]->callback()), EventCenterSuccess);
        QCOMPARE(bus->subscribeEvent("full", receivers[100]->callback()), EventCenterSuccess);
        notify("full");
        QCOMPARE(order.size(), 100);
        QCOMPARE(order[4], 4);
        QCOMPARE(order[5], 100); // the freed slot, not the end
        QCOMPARE(order[6], 6);
        QCOMPARE(receivers[5]->calls.load(), 0);

        // Receiver 5 is already off the bus, and unsubscribing it again would report a failure.
        for (int i = 0; i < 101; ++i)
            if (i != 5)
                QCOMPARE(bus->unsubscribeEvent("full", receivers[i]->callback()), EventCenterSuccess);
    }

    void lastUnsubscribeRemovesName()
    {
        CEventCenter* bus = CEventCenter::instance();
        const int before = bus->eventCount();
        Receiver r;
        QCOMPARE(bus->subscribeEvent("gone", r.callback()), EventCenterSuccess);
        QCOMPARE(bus->eventCount(), before + 1);
        QCOMPARE(bus->unsubscribeEvent("gone", r.callback()), EventCenterSuccess);
        QCOMPARE(bus->eventCount(), before);
        notify("gone");
        QCOMPARE(r.calls.load(), 0);
        QCOMPARE(bus->unsubscribeEvent("gone", r.callback()), EventCenterFailure);
        // A removed name can be created afresh, and the same receiver is accepted again.
        QCOMPARE(bus->subscribeEvent("gone", r.callback()), EventCenterSuccess);
        notify("gone");
        QCOMPARE(r.calls.load(), 1);
        QCOMPARE(bus->unsubscribeEvent("gone", r.callback()), EventCenterSuccess);
    }

    void invalidFirstSubscriptionLeavesEmptyName()
    {
        CEventCenter* bus = CEventCenter::instance();
        const int before = bus->eventCount();
        Receiver* none = nullptr;
        // Both an empty callback and a method bound to a null object are refused, yet the first
        // attempt already enters the name. The second finds it there, so the count rises by one
        // and not by two.
        QCOMPARE(bus->subscribeEvent("invalid", EventCallback()), EventCenterFailure);
        QCOMPARE(bus->subscribeEvent("invalid", EventCallback(&Receiver::onEvent, none)), EventCenterFailure);
        QCOMPARE(bus->eventCount(), before + 1);
        Receiver r;
        // The name exists but holds no callback, so unsubscribing fails for a valid and for an
        // empty callback, and the notification has nothing to call. The name stays on the bus for
        // the rest of the run.
        QCOMPARE(bus->unsubscribeEvent("invalid", r.callback()), EventCenterFailure);
        QCOMPARE(bus->unsubscribeEvent("invalid", EventCallback()), EventCenterFailure);
        notify("invalid");
    }

    void appendedRecordsReachLaterSlotsAndNotifier()
    {
        CEventCenter* bus = CEventCenter::instance();
        struct Appender {
            void onEvent(EventPayload& p) { p.push_back(makeStringParam(QStringLiteral("answer"))); }
        } appender;
        struct Reader {
            std::size_t seen = 0;
            void onEvent(EventPayload& p) { seen = p.size(); }
        } reader;
        // The order matters: the appender gets slot 0 and the reader slot 1, so the reader sees
        // the starting record plus the added one, 2 in all. The caller's payload holds both too.
        QCOMPARE(bus->subscribeEvent("append", EventCallback(&Appender::onEvent, &appender)), EventCenterSuccess);
        QCOMPARE(bus->subscribeEvent("append", EventCallback(&Reader::onEvent, &reader)), EventCenterSuccess);
        EventPayload payload;
        payload.push_back(makeStringParam(QStringLiteral("start")));
        bus->notifyEvent("append", payload);
        QCOMPARE(reader.seen, std::size_t(2));
        QCOMPARE(payload.size(), std::size_t(2));
        // The cast gives null if the record is of another type, hence the check before its value
        // is read.
        auto* answer = dynamic_cast<Corvan::Logic::StringParam*>(payload[1].get());
        QVERIFY(answer);
        QCOMPARE(QString::fromStdString(answer->value), QStringLiteral("answer"));
        bus->unsubscribeEvent("append", EventCallback(&Appender::onEvent, &appender));
        bus->unsubscribeEvent("append", EventCallback(&Reader::onEvent, &reader));
    }

    void callbackMayUseTheBusForTheSameName()
    {
        CEventCenter* bus = CEventCenter::instance();
        struct SelfRemover {
            int calls = 0;
            Receiver* late = nullptr;
            void onEvent(EventPayload&)
            {
                ++calls;
                CEventCenter* b = CEventCenter::instance();
                // Unsubscribing itself must not wait for its own running call.
                QCOMPARE(b->unsubscribeEvent("reentrant", EventCallback(&SelfRemover::onEvent, this)),
                         EventCenterSuccess);
                // Slot 0 has just been freed, so the late receiver takes it while the call from
                // slot 0 is still running.
                QCOMPARE(b->subscribeEvent("reentrant", late->callback()), EventCenterSuccess);
                EventPayload nested;
                // Nobody listens to this name; the point is that a notification may start inside
                // another one without blocking.
                b->notifyEvent("other-name", nested);
            }
        };
        Receiver late;
        SelfRemover remover;
        remover.late = &late;
        QCOMPARE(bus->subscribeEvent("reentrant", EventCallback(&SelfRemover::onEvent, &remover)), EventCenterSuccess);
        notify("reentrant");
        QCOMPARE(remover.calls, 1);
        // The freed slot 0 was taken again: lower than the running slot, so not called now.
        QCOMPARE(late.calls.load(), 0);
        // A new notification starts again at slot 0, where the late receiver now sits in place of
        // the remover.
        notify("reentrant");
        QCOMPARE(remover.calls, 1);
        QCOMPARE(late.calls.load(), 1);
        QCOMPARE(bus->unsubscribeEvent("reentrant", late.callback()), EventCenterSuccess);
    }

    void slotAddedAboveRunningSlotIsCalledInSameNotification()
    {
        CEventCenter* bus = CEventCenter::instance();
        Receiver late;
        struct Adder {
            Receiver* late = nullptr;
            // The adder runs from slot 0 and the new receiver takes slot 1, which the walk has yet
            // to reach. The reentrant test above covers the opposite case, a slot already passed.
            void onEvent(EventPayload&) { CEventCenter::instance()->subscribeEvent("grow", late->callback()); }
        } adder;
        adder.late = &late;
        QCOMPARE(bus->subscribeEvent("grow", EventCallback(&Adder::onEvent, &adder)), EventCenterSuccess);
        notify("grow");
        QCOMPARE(late.calls.load(), 1);
        bus->unsubscribeEvent("grow", EventCallback(&Adder::onEvent, &adder));
        bus->unsubscribeEvent("grow", late.callback());
    }

    void ownedCallbackKeepsObjectAlive()
    {
        CEventCenter* bus = CEventCenter::instance();
        auto owner = std::make_shared<Receiver>();
        std::weak_ptr<Receiver> weak = owner;
        // Built from a shared_ptr, the callback holds a share of the object instead of a bare
        // address.
        EventCallback cb(&Receiver::onEvent, owner);
        QCOMPARE(bus->subscribeEvent("owned", cb), EventCenterSuccess);
        owner.reset();
        QVERIFY(!weak.expired());
        notify("owned");
        QCOMPARE(weak.lock()->calls.load(), 1);
        QCOMPARE(bus->unsubscribeEvent("owned", cb), EventCenterSuccess);
        // The local callback is an owner too, so it must be emptied first. The object can then
        // expire only if the bus gave up its share on unsubscribing.
        cb = EventCallback();
        QVERIFY(weak.expired());
    }

    void unsubscribeWaitsForCallRunningOnAnotherThread()
    {
        CEventCenter* bus = CEventCenter::instance();
        struct Slow {
            std::mutex m;
            std::condition_variable cv;
            bool entered = false;
            bool release = false;
            std::atomic<bool> finished{false};
            void onEvent(EventPayload&)
            {
                std::unique_lock<std::mutex> lock(m);
                entered = true;
                cv.notify_all();
                // Keeps the call running until the test sets the flag; the wait releases the mutex
                // meanwhile so that the test can take it.
                cv.wait(lock, [&] { return release; });
                lock.unlock();
                // The last act of the callback, so seeing it set after the unsubscriber is joined
                // shows that the wait covered the whole call.
                finished = true;
            }
        };
        auto slow = std::make_unique<Slow>();
        EventCallback cb(&Slow::onEvent, slow.get());
        QCOMPARE(bus->subscribeEvent("slow", cb), EventCenterSuccess);
        std::thread notifier([] { notify("slow"); });
        {
            std::unique_lock<std::mutex> lock(slow->m);
            // Without this wait the unsubscriber could run before the callback was entered, and
            // there would be no running call to wait for.
            slow->cv.wait(lock, [&] { return slow->entered; });
        }
        std::atomic<bool> returned{false};
        std::atomic<int> result{1};
        std::thread unsubscriber([&] {
            result = bus->unsubscribeEvent("slow", cb);
            returned = true;
        });
        // The bus stays usable for others while the unsubscriber waits.
        Receiver other;
        QCOMPARE(bus->subscribeEvent("slow-other", other.callback()), EventCenterSuccess);
        notify("slow-other");
        QCOMPARE(other.calls.load(), 1);
        // A bus that waits passes whatever the timing, because the callback cannot end before
        // release is set below.
        QTest::qWait(50); // give a wrong early return the chance to show
        QVERIFY(!returned.load());
        {
            std::lock_guard<std::mutex> lock(slow->m);
            slow->release = true;
        }
        slow->cv.notify_all();
        unsubscriber.join();
        QVERIFY(slow->finished.load());
        QCOMPARE(result.load(), int(EventCenterSuccess));
        slow.reset(); // safe: no call is running any more
        // Joined after the object is gone on purpose: the return of unsubscribeEvent alone has to
        // be enough to free the receiver.
        notifier.join();
        bus->unsubscribeEvent("slow-other", other.callback());
    }

    void concurrentSubscribersGetDistinctSlots()
    {
        CEventCenter* bus = CEventCenter::instance();
        std::vector<std::unique_ptr<Receiver>> receivers;
        for (int i = 0; i < 100; ++i)
            receivers.emplace_back(new Receiver);
        std::atomic<int> ok{0};
        std::vector<std::thread> threads;
        // The threads start at receivers 0, 25, 50 and 75 and wrap around, so they compete for
        // slots and for the same receivers. Of the 400 attempts 100 must succeed, which also fills
        // the name exactly.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                // Every thread tries every receiver: each must be taken exactly once.
                for (int i = 0; i < 100; ++i)
                    if (bus->subscribeEvent("race", receivers[(i + t * 25) % 100]->callback()) == EventCenterSuccess)
                        ++ok;
            });
        }
        for (auto& th : threads)
            th.join();
        QCOMPARE(ok.load(), 100);
        // One call for each receiver shows that no two threads were given the same slot, where one
        // would have overwritten the other.
        notify("race");
        for (auto& r : receivers) {
            QCOMPARE(r->calls.load(), 1);
            QCOMPARE(bus->unsubscribeEvent("race", r->callback()), EventCenterSuccess);
        }
    }
};

QTEST_GUILESS_MAIN(TestEventCenter)
#include "tst_eventcenter.moc"
