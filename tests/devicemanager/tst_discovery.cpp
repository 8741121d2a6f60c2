/*
 * Checks which discovery calls a pass makes, which readers it returns and how it treats unicast
 * addresses, first on the discovery thread and then on the event center. Simulated readers supply
 * the finds, while the recording backend logs the calls as "mode:vendor:address". Each thread test
 * sets up configuration, readers and pending address before startThread, which waits for the
 * unrequested first pass; later passes come from runPass. The center tests call discoveryDevices
 * directly and leave the thread unstarted. Simulator, recorder and center are process-wide, so
 * init clears the first two before every test.
 */
#include "DevMgrFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Device/LumoEventCenter.h"

#include <QSignalSpy>

#include "ThreadSafeSpy.h"
#include <QtTest>

using namespace devmgr;

namespace {
// Keeps order and duplicates: a reader found by two steps of one pass appears twice, which several
// tests rely on.
QStringList keysOf(const CDiscoveryDevicesThread::CameraList& cameras)
{
    QStringList keys;
    for (const ICameraPtr& c : cameras)
        keys << QString::fromUtf8(c->getKey());
    return keys;
}
} // namespace

class TestDiscovery : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function, and around each data row too, so
    // every row gets a fresh thread and configuration.
    void init();
    void cleanup();

    void firstPassWithoutRequest();
    void passCalls_data();
    void passCalls();
    void unicastSuccess();
    void unicastFailure();
    void broadcastAddressStaysPending();
    void staleRememberedAddressForgotten();
    void requestDuringPassGivesOneMorePass();
    void fieldsCutToFit_data();
    void fieldsCutToFit();

    void centerKinds_data();
    void centerKinds();
    void centerKeepsDevices();

private:
    // A started thread of its own; waits for the first pass.
    void startThread();
    // Asks for one pass and waits for its end.
    void runPass();

    std::unique_ptr<ScratchConfig> m_cfg;
    std::unique_ptr<CDiscoveryDevicesThread> m_thread;
    // The discovery thread emits on its own thread: recorded under a lock.
    std::unique_ptr<testsupport::ThreadSafeSpy> m_finished;
    std::unique_ptr<testsupport::ThreadSafeSpy> m_fail;
};

void TestDiscovery::init()
{
    resetSimulator();
    m_cfg.reset(new ScratchConfig);
    m_thread.reset(new CDiscoveryDevicesThread);
    // The thread gets a raw pointer to the configuration, so m_cfg has to outlive m_thread.
    m_thread->setConfiguration(m_cfg->config.get());
    m_thread->setPollInterval(2);
    // Both spies are connected before any start; the first pass runs without a request and its
    // signal could otherwise be missed.
    m_finished.reset(new testsupport::ThreadSafeSpy(m_thread.get(), &CDiscoveryDevicesThread::discoveryDevicesFinished));
    m_fail.reset(new testsupport::ThreadSafeSpy(m_thread.get(), &CDiscoveryDevicesThread::sigUnicastFail));
}

void TestDiscovery::cleanup()
{
    // Comes first: a test that failed while holding calls leaves the discovery thread blocked
    // inside the recorder, and joining it below would then hang.
    RecordingBackend::instance().hold(false);
    m_finished.reset();
    m_fail.reset();
    m_thread.reset(); // stops and joins
    QVERIFY(!m_thread);
    // Released only after the thread that uses the configuration has been joined.
    m_cfg.reset();
}

// Usable once per test, since it expects the count to reach exactly 1. A failed check here leaves
// only this helper, and the calling test carries on.
void TestDiscovery::startThread()
{
    m_thread->start();
    QTRY_COMPARE(m_finished->count(), 1);
}

void TestDiscovery::runPass()
{
    // Read before the request, so that a pass ending at once is still counted. The exact
    // comparison below presumes that no other request is outstanding.
    const int before = m_finished->count();
    m_thread->requestDiscovery();
    QTRY_COMPARE(m_finished->count(), before + 1);
}

void TestDiscovery::firstPassWithoutRequest()
{
    // Empty pass: no camera, the pass still ends normally.
    startThread();
    QVERIFY(m_thread->getDiscoveryResult().empty());
    // Mode 2 with vendor "General" and no address. Taking the calls also empties the record, so a
    // later check sees new calls only.
    QCOMPARE(RecordingBackend::instance().takeCalls(), QStringList{"2:General:"});

    addReader("A1", "127.0.0.21");
    runPass();
    // Found by the vendor discovery.
    QCOMPARE(keysOf(m_thread->getDiscoveryResult()), QStringList{"GEV:A1"});
    QCOMPARE(m_fail->count(), 0);
}

void TestDiscovery::passCalls_data()
{
    QTest::addColumn<QString>("vendorTypes");
    QTest::addColumn<QString>("discoveryName");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("standard and General") << "" << "standardGige" << "" << QStringList{"0::", "2:General:"};
    // The mode 0 call depends on the discovery name: "standardGige" adds it in the row above,
    // "other" does not.
    QTest::newRow("General only") << "" << "other" << "" << QStringList{"2:General:"};
    QTest::newRow("General with pending")
        << "" << "" << "127.0.0.99" << QStringList{"2:General:", "3:General:127.0.0.99"};
    // A vendor list suppresses the mode 0 call even with "standardGige". Mode 2 gets the text
    // uncut by separators, while mode 3 uses the single names. Beta gets no mode 3 call, because
    // the pending address is dropped after Acme's attempt.
    QTest::newRow("vendor list: whole text, then each name")
        << "Acme;;Beta" << "standardGige" << "127.0.0.99" << QStringList{"2:Acme;;Beta:", "3:Acme:127.0.0.99"};
}

void TestDiscovery::passCalls()
{
    QFETCH(QString, vendorTypes);
    QFETCH(QString, discoveryName);
    QFETCH(QString, pending);
    QFETCH(QStringList, calls);

    // Edited before the thread starts, so the first pass already uses these values.
    m_cfg->config->editDiscovery()->vendorTypes = vendorTypes;
    m_cfg->config->editDiscovery()->discoveryName = discoveryName;
    m_thread->setPendingUnicastAddress(pending);
    startThread();
    QCOMPARE(RecordingBackend::instance().takeCalls(), calls);
    // The pending address is tried once (by the first name) and then dropped.
    QCOMPARE(m_fail->count(), pending.isEmpty() ? 0 : 1);
    QVERIFY(m_thread->pendingUnicastAddress().isEmpty());
}

void TestDiscovery::unicastSuccess()
{
    addReader("U1", "127.0.0.31");
    m_thread->setPendingUnicastAddress("127.0.0.31");
    startThread();

    // Found by the vendor discovery and again by unicast.
    QCOMPARE(keysOf(m_thread->getDiscoveryResult()), (QStringList{"GEV:U1", "GEV:U1"}));
    QCOMPARE(m_thread->rememberedUnicastAddresses(), QStringList{"127.0.0.31"});
    QVERIFY(m_thread->pendingUnicastAddress().isEmpty());
    QCOMPARE(m_fail->count(), 0);

    // The remembered address is asked again on every pass.
    RecordingBackend::instance().takeCalls();
    runPass();
    QCOMPARE(RecordingBackend::instance().takeCalls(), (QStringList{"2:General:", "3:General:127.0.0.31"}));
    QCOMPARE(m_thread->rememberedUnicastAddresses(), QStringList{"127.0.0.31"});

    // Entering the remembered address again does not remember it twice.
    m_thread->setPendingUnicastAddress("127.0.0.31");
    runPass();
    QCOMPARE(m_thread->rememberedUnicastAddresses(), QStringList{"127.0.0.31"});
    QCOMPARE(m_fail->count(), 0);
}

void TestDiscovery::unicastFailure()
{
    addReader("F1", "127.0.0.41");
    m_thread->setPendingUnicastAddress("127.0.0.42");
    startThread();

    QCOMPARE(m_fail->count(), 1);
    QVERIFY(m_thread->pendingUnicastAddress().isEmpty());
    QVERIFY(m_thread->rememberedUnicastAddresses().isEmpty());
    // What the other steps found is kept.
    QCOMPARE(keysOf(m_thread->getDiscoveryResult()), QStringList{"GEV:F1"});

    // Reported once only: the next pass has nothing pending.
    runPass();
    QCOMPARE(m_fail->count(), 1);
}

void TestDiscovery::broadcastAddressStaysPending()
{
    m_thread->setPendingUnicastAddress("255.255.255.255");
    startThread();
    // No mode 3 call goes out for the broadcast address, so it neither fails nor gets dropped as
    // an ordinary pending address would.
    QCOMPARE(RecordingBackend::instance().takeCalls(), QStringList{"2:General:"});
    QCOMPARE(m_thread->pendingUnicastAddress(), QString("255.255.255.255"));
    QCOMPARE(m_fail->count(), 0);
}

void TestDiscovery::staleRememberedAddressForgotten()
{
    addReader("S1", "127.0.0.51");
    addReader("S2", "127.0.0.52");
    m_thread->setPendingUnicastAddress("127.0.0.51");
    startThread();
    m_thread->setPendingUnicastAddress("127.0.0.52");
    runPass();
    // Addresses are remembered in the order in which they were found.
    QCOMPARE(m_thread->rememberedUnicastAddresses(), (QStringList{"127.0.0.51", "127.0.0.52"}));

    QVERIFY(Sim::CSimulator::instance().removeCamera("GEV:S1"));
    runPass();
    QCOMPARE(m_thread->rememberedUnicastAddresses(), QStringList{"127.0.0.52"});
    // S2 is listed twice, once from the vendor step and once from its remembered address.
    QCOMPARE(keysOf(m_thread->getDiscoveryResult()), (QStringList{"GEV:S2", "GEV:S2"}));
    // A forgotten address is not a failed pending one.
    QCOMPARE(m_fail->count(), 0);
}

void TestDiscovery::requestDuringPassGivesOneMorePass()
{
    addReader("R1", "127.0.0.61");
    startThread();
    QCOMPARE(m_thread->getDiscoveryResult().size(), size_t(1));

    RecordingBackend& rec = RecordingBackend::instance();
    // Set before the request, so the next pass is certain to stop in the recorder. The simulator
    // is registered earlier and has already been asked by then, which is why R2 stays unseen in
    // that pass.
    rec.hold(true);
    m_thread->requestDiscovery();
    QVERIFY(rec.waitHeld());
    // While the pass runs, readers get the complete list of the last pass.
    QCOMPARE(keysOf(m_thread->getDiscoveryResult()), QStringList{"GEV:R1"});
    // A reader added after the held pass looked, then asked for twice.
    addReader("R2", "127.0.0.62");
    m_thread->requestDiscovery();
    m_thread->requestDiscovery();
    rec.hold(false);
    // The held pass ends; the requests made during it give exactly one more pass, which finds it.
    QTRY_COMPARE(m_finished->count(), 3);
    QTRY_COMPARE(keysOf(m_thread->getDiscoveryResult()), (QStringList{"GEV:R1", "GEV:R2"}));

    // No further pass follows (the loop polls every 2 ms).
    QTest::qWait(60);
    // Pass 1 came from the start, pass 2 was the held one and pass 3 answers both requests. The 60
    // ms leave room for about thirty polls, enough for a wrongly queued fourth pass to show.
    QCOMPARE(m_finished->count(), 3);
}

void TestDiscovery::fieldsCutToFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    // Limits count UTF-8 bytes, not characters. In the split row nine letters plus three bytes
    // make 12, one over the limit, so the whole last character goes and 9 bytes remain.
    QTest::newRow("fits") << "General" << 11 << "General";
    QTest::newRow("exactly 11") << "ABCDEFGHIJK" << 11 << "ABCDEFGHIJK";
    QTest::newRow("12 cut to 11") << "ABCDEFGHIJKL" << 11 << "ABCDEFGHIJK";
    // "条" is three bytes: a character is never split.
    QTest::newRow("no split character") << QString::fromUtf8("ABCDEFGHI条") << 11 << "ABCDEFGHI";
    QTest::newRow("address") << "1234567890123456789012345" << 23 << "12345678901234567890123";
}

void TestDiscovery::fieldsCutToFit()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    const QByteArray cut = CDiscoveryDevicesThread::fitField(text, maxBytes);
    // Checked on the bytes, because the decoded text compared next no longer shows the byte
    // length.
    QVERIFY(cut.size() <= maxBytes);
    QCOMPARE(QString::fromUtf8(cut), expected);
}

void TestDiscovery::centerKinds_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("found");

    QTest::newRow("1 vendor") << true << 1 << "General" << QStringList{"2:General:"} << 1;
    QTest::newRow("2 standard") << true << 2 << "Acme" << QStringList{"0::"} << 1;
    // Text is ignored for kinds 2 and 3. Kind 3 runs both steps without merging, so the single
    // reader counts twice.
    QTest::newRow("3 standard and General") << true << 3 << "Acme" << QStringList{"0::", "2:General:"} << 2;
    QTest::newRow("0 finds by standard") << true << 0 << "Acme" << QStringList{"0::"} << 1;
    // Kind 0 turns to the text as vendor only when the standard step found nothing, and not at all
    // when the text is "standardGige". Unknown kinds such as 7 behave the same.
    QTest::newRow("0 empty standard, vendor") << false << 0 << "Acme" << QStringList{"0::", "2:Acme:"} << 0;
    QTest::newRow("0 empty standard, standardGige") << false << 0 << "standardGige" << QStringList{"0::"} << 0;
    QTest::newRow("7 like 0") << false << 7 << "Acme" << QStringList{"0::", "2:Acme:"} << 0;
    // The vendor field holds 11 bytes: the 14 of "GeneralGeneral" become "GeneralGene".
    QTest::newRow("1 long vendor cut") << false << 1 << "GeneralGeneral" << QStringList{"2:GeneralGene:"} << 0;
}

void TestDiscovery::centerKinds()
{
    QFETCH(bool, withCamera);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, calls);
    QFETCH(int, found);

    if (withCamera)
        addReader("C1", "127.0.0.71");
    RecordingBackend::instance().takeCalls();
    const std::vector<std::string> keys = CLumoEventCenter::instance()->discoveryDevices(kind, text.toStdString());
    // The call returns after its discovery is done, so no waiting is needed. The thread made in
    // init is not running and adds no calls.
    QCOMPARE(RecordingBackend::instance().takeCalls(), calls);
    QCOMPARE(int(keys.size()), found);
    for (const std::string& key : keys)
        QCOMPARE(QString::fromStdString(key), QString("GEV:C1"));
}

void TestDiscovery::centerKeepsDevices()
{
    CLumoEventCenter* center = CLumoEventCenter::instance();
    addReader("K1", "127.0.0.81");
    addReader("K2", "127.0.0.82");
    QCOMPARE(center->discoveryDevices(2, std::string()), (std::vector<std::string>{"GEV:K1", "GEV:K2"}));
    const auto k1 = center->getCameraDevice("GEV:K1");
    const auto k2 = center->getCameraDevice("GEV:K2");
    QVERIFY(k1 && k2 && k1 != k2);
    QCOMPARE(k1->getCameraKey(), QString("GEV:K1"));
    // Lookup needs the exact key: neither a prefix nor another letter case matches.
    QVERIFY(!center->getCameraDevice("GEV:K"));
    QVERIFY(!center->getCameraDevice("gev:k1"));

    // Same SDK camera object: the same device; a replaced camera: a new device.
    QVERIFY(Sim::CSimulator::instance().replaceCamera("GEV:K2"));
    // The center takes up the replaced camera through a new discovery, which rebuilds only the
    // device whose camera object changed.
    center->discoveryDevices(2, std::string());
    QCOMPARE(center->getCameraDevice("GEV:K1"), k1);
    const auto k2b = center->getCameraDevice("GEV:K2");
    QVERIFY(k2b && k2b != k2);
    QCOMPARE(k2b->getInternalCamera(), CInternalSystem::getInstance().getCameraPtr("GEV:K2"));

    // A camera that is gone leaves the list.
    QVERIFY(Sim::CSimulator::instance().removeCamera("GEV:K1"));
    QCOMPARE(center->discoveryDevices(2, std::string()), std::vector<std::string>{"GEV:K2"});
    QVERIFY(!center->getCameraDevice("GEV:K1"));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
