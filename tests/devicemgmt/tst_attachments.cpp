// Device attachments run with no lock of the device held: one that closes its
// device as the connect completes, or opens it again as the close ends, neither
// deadlocks nor leaves the device's state or its messages half done, and every
// attachment is told of the changes in order.
#include "DeviceFixture.h"

#include "LogicProcessor/Acquisition/DeviceAttachments.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

using namespace devtest;

namespace {

// Ends the program with a failure when the scope is not left in time: a deadlock
// on the device lock fails the test instead of hanging it until the run's limit.
class DeadlockGuard {
public:
    DeadlockGuard(const char* what, std::chrono::seconds limit)
        : m_thread([this, what, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_left; })) {
                  std::fprintf(stderr, "FAIL!  : %s did not return within %lld s (deadlock)\n", what,
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~DeadlockGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_left = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_thread; // last: starts once the rest is made
};

constexpr std::chrono::seconds kGuard{90};

// Runs a step when told of a connect or a disconnect, once.
struct StepAttachment : IDeviceAttachment {
    std::function<void(CRvDevice&)> onAttach;
    std::function<void(CRvDevice&)> onDetach;
    void attach(CRvDevice& device) override
    {
        if (auto step = std::exchange(onAttach, nullptr))
            step(device);
    }
    void detach(CRvDevice& device) override
    {
        if (auto step = std::exchange(onDetach, nullptr))
            step(device);
    }
};

// Writes its calls into a timeline shared with the other attachments; runs a step
// in its first call.
struct TimelineAttachment : IDeviceAttachment {
    TimelineAttachment(QString name, QStringList& timeline) : name(std::move(name)), timeline(timeline) {}
    QString name;
    QStringList& timeline;
    std::function<void(CRvDevice&)> step;
    QStringList calls;
    void attach(CRvDevice& device) override { call(device, QStringLiteral("attach")); }
    void detach(CRvDevice& device) override { call(device, QStringLiteral("detach")); }
    void call(CRvDevice& device, const QString& what)
    {
        calls << what;
        timeline << name + ' ' + what;
        if (auto s = std::exchange(step, nullptr))
            s(device);
    }
};

// The open and close messages among the codes (an access change may come between).
QVector<int> connection(const QVector<int>& codes)
{
    QVector<int> out;
    std::copy_if(codes.begin(), codes.end(), std::back_inserter(out),
                 [](int code) { return code >= EN_MSG_OPEN_BEGIN && code <= EN_MSG_CLOSED_OFFLINE; });
    return out;
}

QString codesText(const QVector<int>& codes)
{
    QStringList out;
    for (int code : codes)
        out << QString::number(code);
    return out.join(' ');
}

// Adds an attachment for the scope.
class Attached {
public:
    explicit Attached(std::shared_ptr<IDeviceAttachment> a) : m_id(CDeviceAttachments::instance().add(std::move(a))) {}
    ~Attached() { CDeviceAttachments::instance().remove(m_id); }

private:
    int m_id;
};

}  // namespace

class TestAttachments : public QObject {
    Q_OBJECT

private slots:
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    // Closed as the connect completes: the close reports, the connect does not,
    // no polling is left running, and the device opens again afterwards.
    void attachmentClosesItsDevice()
    {
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        auto step = std::make_shared<StepAttachment>();
        bool closed = false;
        step->onAttach = [&closed](CRvDevice& device) { closed = device.closeDevice(true); };
        Attached attached(step);
        {
            DeadlockGuard guard("a connect whose attachment closes the device", kGuard);
            rig.device->openDevice(true);
        }
        QVERIFY(closed);
        QVERIFY2(connection(rec.codes()) == (QVector<int>{1, 4, 5}), qPrintable(codesText(rec.codes())));
        QVERIFY(!rig.device->isConnected());
        QVERIFY(!rig.device->isConnecting() && !rig.device->isClosing());
        QVERIFY(!rig.device->paramUpdateThread() && !rig.device->autoUpdateThread());
        QVERIFY(!rig.sim->messageChannelOpen());

        rec.clear();
        QVERIFY(rig.device->openDevice(true));
        QCOMPARE(connection(rec.codes()), (QVector<int>{1, 2}));
        QVERIFY(rig.device->paramUpdateThread());
    }

    // Opened again as the close ends, synchronously or through the connect thread:
    // the close's end is reported before the new connect, which completes whole.
    void attachmentReopensItsDevice_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("synchronous close") << true;
        QTest::newRow("asynchronous close") << false;
    }
    void attachmentReopensItsDevice()
    {
        QFETCH(bool, synchronous);
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        QVERIFY(rig.device->openDevice(true));
        auto step = std::make_shared<StepAttachment>();
        bool reopened = false;
        step->onDetach = [&reopened](CRvDevice& device) { reopened = device.openDevice(true); };
        Attached attached(step);
        rec.clear();
        {
            DeadlockGuard guard("a close whose attachment opens the device", kGuard);
            QVERIFY(rig.device->closeDevice(synchronous));
            QTRY_VERIFY_WITH_TIMEOUT(reopened, 30000);
        }
        const QVector<int> expected{4, 5, 1, 2};
        QTRY_VERIFY2(connection(rec.codes()) == expected, qPrintable(codesText(rec.codes())));
        QVERIFY(rig.device->isConnected());
        QVERIFY(!rig.device->isConnecting() && !rig.device->isClosing());
        QVERIFY(rig.device->paramUpdateThread() && rig.device->autoUpdateThread());
        QVERIFY(rig.sim->messageChannelOpen());
        QVERIFY(rig.device->closeDevice(true));
    }

    // Two attachments; the first closes the device as it is told of the connect, or
    // opens it again as it is told of the close. Each is told of every change, in
    // order, one change at a time: its calls alternate, and its last call is the
    // device's state. The device reports connected only once both are attached.
    void attachmentsToldInOrder_data()
    {
        QTest::addColumn<bool>("closeInAttach");
        QTest::addColumn<QStringList>("timeline");
        QTest::newRow("close inside attach")
            << true << QStringList{"code 1", "A attach", "code 4", "code 5", "B attach", "A detach", "B detach"};
        QTest::newRow("reopen inside detach")
            << false << QStringList{"code 4", "code 5", "A detach", "code 1", "B detach", "A attach", "B attach", "code 2"};
    }
    void attachmentsToldInOrder()
    {
        QFETCH(bool, closeInAttach);
        QFETCH(QStringList, timeline);
        Rig rig;
        QVERIFY(rig.make());
        QStringList seen;
        QObject context;
        QObject::connect(rig.device.get(), &CRvDevice::device_status_changed, &context,
                         [&](EN_MESSAGE_TYPE code, CRvDevicePtr) {
                             if (code >= EN_MSG_OPEN_BEGIN && code <= EN_MSG_CLOSED_OFFLINE)
                                 seen << QStringLiteral("code %1").arg(int(code));
                         }, Qt::DirectConnection);
        QObject::connect(rig.device.get(), &CRvDevice::deviceConnect, &context,
                         [&](EN_MESSAGE_TYPE code, CRvDevicePtr) { seen << QStringLiteral("code %1").arg(int(code)); },
                         Qt::DirectConnection);
        if (!closeInAttach)
            QVERIFY(rig.device->openDevice(true));
        auto a = std::make_shared<TimelineAttachment>(QStringLiteral("A"), seen);
        auto b = std::make_shared<TimelineAttachment>(QStringLiteral("B"), seen);
        bool changed = false;
        if (closeInAttach)
            a->step = [&changed](CRvDevice& device) { changed = device.closeDevice(true); };
        else
            a->step = [&changed](CRvDevice& device) { changed = device.openDevice(true); };
        Attached first(a);
        Attached second(b);
        seen.clear();
        {
            DeadlockGuard guard("a change of the device inside an attachment's call", kGuard);
            if (closeInAttach)
                rig.device->openDevice(true);
            else
                QVERIFY(rig.device->closeDevice(true));
        }
        QVERIFY(changed);
        QCOMPARE(seen, timeline);
        const QString last = rig.device->isConnected() ? QStringLiteral("attach") : QStringLiteral("detach");
        for (const auto& attachment : {a, b}) {
            QCOMPARE(attachment->calls.size(), 2);
            QVERIFY2(attachment->calls.first() != attachment->calls.last(), qPrintable(attachment->calls.join(", ")));
            QCOMPARE(attachment->calls.last(), last);
        }
        if (rig.device->isConnected())
            QVERIFY(rig.device->closeDevice(true));
    }
};

QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
