// I/O control and data processing pages on simulated readers.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Pages/GridPages.h"

#include "UnitDeviceList/CommunicationStatusDialog.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/UpdateParamItem.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace pagestest;

namespace {
// Counts "ExposureTime" updates of readers other than one; attached after the pages,
// so it sees an update after they have.
class ForeignUpdates final : public CObserver {
public:
    explicit ForeignUpdates(CRvDevicePtr own) : CObserver(QStringLiteral("ForeignUpdates")), m_own(std::move(own))
    {
        CDeviceManager::instance()->attach(this);
    }
    ~ForeignUpdates() { CDeviceManager::detachIfAlive(this); }
    void update(CRvMessagePtr m) override
    {
        if (m && m->getType() == EN_MSG_PARAM_UPDATE && m->getDevice() != m_own && m->getParamItem() &&
            m->getParamItem()->name == "ExposureTime")
            ++count;
    }
    std::atomic<int> count{0};

private:
    const CRvDevicePtr m_own;
};
} // namespace

class TestIoPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void pagesPerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("G3") << "SimReader-G3.json";
        QTest::newRow("G1") << "SimReader-G1.json";
    }
    void pagesPerGeneration()
    {
        QFETCH(QString, description);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CIOControlSettings io(r.device);
        CDataProcessing data(r.device);
        QCOMPARE(io.channelKind(), 7);
        QCOMPARE(data.channelKind(), 6);
        QVERIFY(io.findChild<QWidget*>("IOControlSetting"));
        QVERIFY(data.findChild<QWidget*>("dataProcessSetting"));
        for (CBaseSettingWithGridLayout* page : {static_cast<CBaseSettingWithGridLayout*>(&io),
                                                 static_cast<CBaseSettingWithGridLayout*>(&data)}) {
            page->resize(420, 700);
            page->show();
            QVERIFY(!page->statusView() || !page->statusView()->isVisible());
        }
        QTest::qWait(50);
        // Under the skin's least button width a narrow page still shows whole captions.
        int commandButtons = 0;
        for (QPushButton* b : io.findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            ++commandButtons;
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
        QVERIFY(commandButtons > 0);
        testsupport::saveScreen(&io, "iopage_" + QString(QTest::currentDataTag()));
        testsupport::saveScreen(&data, "dataprocessing_" + QString(QTest::currentDataTag()));
    }

    void emptyWithoutConnection()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("RP0009", "127.0.61.9");
        QVERIFY(!key.isEmpty());
        CIOControlSettings io(sims.device(key));
        CDataProcessing data(sims.device(key));
        QCOMPARE(io.groupCount() + int(io.gridGroups().size()), 0);
        QCOMPARE(data.groupCount() + int(data.gridGroups().size()), 0);
    }

    void updatesWhileHidden()
    {
        Reader r;
        QVERIFY(r.ok());
        CIOControlSettings io(r.device);
        CDataProcessing data(r.device);
        // The reader's own polling reports "ExposureTime" too, whenever a cycle comes round:
        // each page's updates are told apart by the value they carry and by their reader.
        QMap<double, int> ioSeen, dataSeen;
        int foreign = 0;
        auto record = [&](QMap<double, int>& seen, CRvMessagePtr m) {
            if (!m || !m->getParamItem() || m->getParamItem()->name != "ExposureTime")
                return;
            if (m->getDevice() != r.device)
                ++foreign;
            if (auto v = std::dynamic_pointer_cast<Corvan::Logic::DoubleParam>(m->getParamItem()->value))
                ++seen[v->value];
        };
        connect(&io, &CBaseSetting::updateParamSig, this, [&](CRvMessagePtr m) { record(ioSeen, m); });
        connect(&data, &CBaseSetting::updateParamSig, this, [&](CRvMessagePtr m) { record(dataSeen, m); });
        QVERIFY(r.set("ExposureTime", "1200"));
        QTRY_VERIFY(ioSeen.value(1200) >= 1);
        QTest::qWait(50);
        QVERIFY(dataSeen.isEmpty()); // hidden: dropped
        data.show();
        QVERIFY(r.set("ExposureTime", "1300"));
        QTRY_VERIFY(dataSeen.value(1300) >= 1);
        QTRY_VERIFY(ioSeen.value(1300) >= 1);
        QVERIFY(!dataSeen.contains(1200));
        // Another reader's updates never reach either page: once one has gone past them,
        // and the page's queued handling of it has run, neither has seen it.
        ForeignUpdates tap(r.device);
        const CRvDevicePtr other = r.sims.connect(r.sims.addGigE("RP0010", "127.0.61.10"));
        QVERIFY(other);
        QVERIFY(r.sims.camera(other->getCameraKey())->setValueFromOtherClient("ExposureTime", "1400"));
        QTRY_VERIFY(tap.count.load() >= 1);
        QCoreApplication::processEvents();
        QCOMPARE(foreign, 0);
        QVERIFY(!ioSeen.contains(1400));
        QVERIFY(!dataSeen.contains(1400));
    }
};

QTEST_MAIN(TestIoPages)
#include "tst_iopages.moc"
