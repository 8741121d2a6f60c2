/*
 * Checks message delivery from subjects to observers, the process-wide signal hub and application
 * state, and the small parameter records passed between parts. In the delivery tests, observers
 * append their names to one string list, so a single comparison shows both who was reached and in
 * which order. Qt Test runs the private slots in the order they are declared. That order matters
 * here, because the hub and the application state outlive each slot: the hub test needs to come
 * first, and the device tests expect an empty device list and leave one behind.
 */
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Core/SignalCenter.h"

#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The address returned here is compared with the one this program gets. If each library held its
// own static hub, the two would differ.
CSignalCenter* signalCenterSeenByProbe(); // core_signal_probe

namespace {

// Device objects are opaque here: only their identity matters. The pointers share
// an owner of their own, so nothing is ever done to the token they point at.
int g_tokens[8];
// Uses the aliasing form of the shared pointer: the reference count belongs to the static int,
// while get() gives the address of g_tokens[i]. Two calls with the same i therefore return
// separate pointers to the same address. i must be 0 to 7, and the result must not be
// dereferenced, since no device lives there.
CRvDevicePtr fakeDevice(int i)
{
    static const std::shared_ptr<int> owner = std::make_shared<int>(0);
    return CRvDevicePtr(owner, reinterpret_cast<CRvDevice*>(&g_tokens[i]));
}
// The device is left null because the tests look only at the message code and at which message
// object arrives.
CRvMessagePtr message(EN_MESSAGE_TYPE type)
{
    return CRvMessagePtr(new CRvMessage(type, CRvDevicePtr()));
}

// Adds nothing, so the tests exercise the behaviour of CSubject itself.
class Subject : public CSubject {
};

// The log and the subject are borrowed and must outlive the last notification. Nothing locks the
// log, so observers that share one must be notified from one thread at a time.
class RecordingObserver : public CObserver {
public:
    RecordingObserver(const QString& name, QStringList* log, Subject* subject = nullptr,
                      MessageSet wanted = kAllMessages)
        : CObserver(name, wanted), m_log(log), m_subject(subject)
    {
    }
    void update(CRvMessagePtr message) override
    {
        m_log->append(m_name);
        // Keeps the message alive after notify returns, so that a test can compare its address
        // with the one sent.
        lastMessage = message;
        // Read after the line above, so the copy in lastMessage is counted as well.
        useCount = message.use_count();
        // The subject is asked from inside update, while its notify call is still running. Tests
        // that pass no subject skip this.
        if (m_subject)
            sawNotifying = m_subject->isNotifyingOnCurrentThread();
    }
    CRvMessagePtr lastMessage;
    long useCount = 0;
    bool sawNotifying = false;

private:
    QStringList* m_log;
    Subject* m_subject;
};

} // namespace

class TestObserver : public QObject {
    Q_OBJECT
private slots:
    // The hub is one object for the whole process: the same for threads that ask at
    // once the first time, and the same for another library. First of the tests, so
    // that nothing made it before.
    void signalCenterIsOneObject()
    {
        constexpr int kThreads = 8;
        // Each thread counts itself in and then spins on go. All eight are thus running before the
        // first call to instance(), which makes the first calls overlap as closely as possible.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        // Sized in advance, so each thread writes only its own element and no lock is needed. The
        // elements are read after the joins.
        std::vector<CSignalCenter*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (!go.load())
                    std::this_thread::yield();
                seen[size_t(i)] = CSignalCenter::instance();
            });
        while (ready.load() < kThreads)
            std::this_thread::yield();
        go = true;
        for (std::thread& t : threads)
            t.join();
        CSignalCenter* center = CSignalCenter::instance();
        QVERIFY(center);
        for (CSignalCenter* other : seen)
            QCOMPARE(other, center);
        QCOMPARE(signalCenterSeenByProbe(), center);
        // Without a parent, no other QObject deletes the hub as its child.
        QVERIFY(!center->parent());
        // A signal emitted through one reaches a receiver connected through the other.
        QSignalSpy spy(signalCenterSeenByProbe(), &CSignalCenter::sigUIConfigChange);
        // The spy is connected directly, so the signal is counted before emit returns and no event
        // loop is needed.
        emit center->sigUIConfigChange(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(spy.count(), 1);
    }

    // The second attach of A must neither add an entry nor move the first one: the log is A, B and
    // not A, B, A or B, A.
    void notifiesInAttachOrderWithoutDuplicates()
    {
        Subject subject;
        QStringList log;
        RecordingObserver a(QStringLiteral("A"), &log), b(QStringLiteral("B"), &log);
        subject.attach(&a);
        subject.attach(&b);
        subject.attach(&a);
        const CRvMessagePtr sent = message(EN_MSG_CONNECTED);
        subject.notify(sent);
        QCOMPARE(log, QStringList({"A", "B"}));
        // Compares addresses: the observer gets the very message object that was sent, not a copy
        // of it.
        QVERIFY(a.lastMessage.get() == sent.get());
    }

    void detachRemovesOnlyAttachedObserver()
    {
        Subject subject;
        QStringList log;
        RecordingObserver a(QStringLiteral("A"), &log), b(QStringLiteral("B"), &log),
            never(QStringLiteral("N"), &log);
        subject.attach(&a);
        subject.attach(&b);
        // This observer was never attached, so the call must leave A and B in place.
        subject.detach(&never);
        subject.notify(message(EN_MSG_CONNECTED));
        QCOMPARE(log, QStringList({"A", "B"}));
        log.clear();
        subject.detach(&a);
        subject.notify(message(EN_MSG_CONNECTED));
        QCOMPARE(log, QStringList({"B"}));
    }

    void eachObserverGetsItsOwnCopyAndSeesNotifying()
    {
        Subject subject;
        QStringList log;
        RecordingObserver a(QStringLiteral("A"), &log, &subject);
        subject.attach(&a);
        CRvMessagePtr sent = message(EN_MSG_CONNECTED);
        subject.notify(sent);
        // the caller's pointer, notify's parameter, update's parameter
        QVERIFY(a.useCount >= 3);
        QVERIFY(a.sawNotifying);
        // The flag must fall again once notify has returned; the line above checks that it was up
        // during delivery.
        QVERIFY(!subject.isNotifyingOnCurrentThread());
    }

    // Each observer gets only the codes it asked for, in attach order; one that asked
    // for nothing in particular gets every code; a null message reaches all.
    void deliversOnlyWantedCodes()
    {
        Subject subject;
        QStringList log;
        // pane and area split the codes between them, so a message with a code reaches exactly one
        // of the two.
        RecordingObserver pane(QStringLiteral("pane"), &log, nullptr, messageSet({EN_MSG_ALG_RESULT}));
        RecordingObserver page(QStringLiteral("page"), &log, nullptr, kParamAndGoneMessages);
        RecordingObserver area(QStringLiteral("area"), &log, nullptr, allMessagesBut({EN_MSG_ALG_RESULT}));
        RecordingObserver tap(QStringLiteral("tap"), &log);
        for (RecordingObserver* o : {&pane, &page, &area, &tap})
            subject.attach(o);
        // The names stand in attach order, because comparing string lists compares the sequence
        // too.
        const struct {
            EN_MESSAGE_TYPE type;
            QStringList reached;
        } cases[] = {
            {EN_MSG_ALG_RESULT, {"pane", "tap"}},
            {EN_MSG_PARAM_UPDATE, {"page", "area", "tap"}},
            {EN_MSG_CLOSED_OFFLINE, {"page", "area", "tap"}},
            {EN_MSG_DISCOVERY_FINISHED, {"area", "tap"}},
            {EN_MSG_PARAM_WRITE_ERROR, {"area", "tap"}},
        };
        for (const auto& c : cases) {
            log.clear();
            subject.notify(message(c.type));
            QCOMPARE(log, c.reached);
        }
        log.clear();
        subject.notify(CRvMessagePtr());
        QCOMPARE(log, QStringList({"pane", "page", "area", "tap"}));
    }

    // The list goes from {2} through an ignored repeat to {2, 3}, then to {3}. Removing the absent
    // 4 changes nothing, and the last removal empties the list for the next slot.
    void devicesAreComparedByObject()
    {
        CApplicationState* state = CApplicationState::instance();
        state->addDevice(fakeDevice(2));
        state->addDevice(fakeDevice(2)); // another shared pointer, same device
        state->addDevice(fakeDevice(3));
        QCOMPARE(state->devices().size(), 2);
        state->removeDevice(fakeDevice(2));
        QCOMPARE(state->devices().size(), 1);
        QVERIFY(state->devices().first().get() == fakeDevice(3).get());
        state->removeDevice(fakeDevice(4)); // absent
        state->removeDevice(fakeDevice(3));
        QVERIFY(state->devices().isEmpty());
    }

    void devicesSnapshotIsNeverMixed()
    {
        CApplicationState* state = CApplicationState::instance();
        std::atomic<bool> stop{false};
        std::atomic<bool> bad{false};
        // The worker only raises a flag; the verdict is given on the test thread. It captures
        // locals by reference, so it has to end before this slot returns.
        QFuture<void> reader = QtConcurrent::run([&] {
            while (!stop.load()) {
                const QVector<CRvDevicePtr> snapshot = state->devices();
                // Entries are added and removed as pairs {5, 6} under one lock each,
                // so a snapshot holds 0, 1 or 2 distinct entries, never a duplicate.
                if (snapshot.size() > 2 || (snapshot.size() == 2 && snapshot[0].get() == snapshot[1].get()))
                    bad = true;
            }
        });
        // Each round takes the list through {}, {5}, {5, 6}, {6} and back to {}, so the reader may
        // meet any of these sizes.
        for (int i = 0; i < 2000; ++i) {
            state->addDevice(fakeDevice(5));
            state->addDevice(fakeDevice(6));
            state->removeDevice(fakeDevice(5));
            state->removeDevice(fakeDevice(6));
        }
        stop = true;
        reader.waitForFinished();
        QVERIFY(!bad.load());
    }

    // Reads the values before any setter for them has run; the slots above touch only the device
    // list. It leaves the work model at 2 and two chosen devices set, so a later slot can't expect
    // the initial values.
    void initialStateValues()
    {
        CApplicationState* state = CApplicationState::instance();
        QCOMPARE(state->chooseMode(), -1);
        QCOMPARE(state->workModel(), 0);
        QCOMPARE(state->triggerModel(), 0);
        // QString treats null and empty as equal in comparisons, so isNull() is needed to tell the
        // two saved texts apart.
        QVERIFY(!state->savedTriggerType().isNull());
        QVERIFY(state->savedTriggerType().isEmpty());
        QVERIFY(state->savedTriggerSource().isNull());
        QVERIFY(!state->triggerTypeSaved && !state->triggerSourceSaved);
        state->setChosenDevices({fakeDevice(1), fakeDevice(2)});
        QCOMPARE(state->chosenDevices().size(), 2);
        state->setWorkModel(2);
        // Changing the work model must not touch the choose mode.
        QCOMPARE(state->chooseMode(), -1);
    }

    void payloadFactories()
    {
        auto command = makeCommandParam();
        // A count of one shows that the caller is the sole owner. The L suffix matches the long
        // that use_count returns, as QCOMPARE wants equal types.
        QCOMPARE(command.use_count(), 1L);
        QVERIFY(dynamic_cast<Corvan::Logic::CommandParam*>(command.get()));
        QCOMPARE(QString(command->getKindName()), QStringLiteral("Command"));

        // Two characters lie outside ASCII, so lengths differ: 11 QString units become 9 + 2 + 3 =
        // 14 bytes in UTF-8, and the record must hold 14.
        const QString text = QStringLiteral("Bild-\u00e4\u4e2d.bmp");
        auto param = makeStringParam(text);
        QCOMPARE(param.use_count(), 1L);
        auto* string = dynamic_cast<Corvan::Logic::StringParam*>(param.get());
        QVERIFY(string);
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(QByteArray(string->value.data(), int(string->value.size())), utf8);
        QCOMPARE(string->value.size(), std::size_t(utf8.size()));
    }

    void recordKindNamesAndRelease()
    {
        using namespace Corvan::Logic;
        QCOMPARE(QString(BoolParam().getKindName()), QStringLiteral("Bool"));
        QCOMPARE(QString(DoubleParam().getKindName()), QStringLiteral("Double"));
        QCOMPARE(QString(EnumParam().getKindName()), QStringLiteral("Enum"));
        QCOMPARE(QString(InterParam().getKindName()), QStringLiteral("Inter"));
        QCOMPARE(QString(StringParam().getKindName()), QStringLiteral("String"));

        // Static because a local class can't use the automatic variables of the function around
        // it.
        static int destroyed = 0;
        struct Counted : BoolParam {
            ~Counted() override { ++destroyed; }
        };
        IProcessLogicParam* p = new Counted;
        releaseProcessLogicParam<EnumParam>(p); // wrong type: not deleted
        QCOMPARE(destroyed, 0);
        // p is still valid after the refused call above. The object is really a Counted, and the
        // virtual destructor makes deletion through the base type reach the counter.
        releaseProcessLogicParam<BoolParam>(p);
        QCOMPARE(destroyed, 1);
    }

};

QTEST_GUILESS_MAIN(TestObserver)
#include "tst_observer.moc"
