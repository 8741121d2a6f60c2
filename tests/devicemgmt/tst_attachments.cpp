// Device attachments run with no lock of the device held: one that closes its
// device as the connect completes, or opens it again as the close ends, neither
// deadlocks nor leaves the device's state or its messages half done.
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
};

QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
