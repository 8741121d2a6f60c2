// I/O control and data processing pages on simulated readers.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Pages/GridPages.h"

#include "UnitDeviceList/CommunicationStatusDialog.h"

#include "LogicProcessor/Acquisition/UpdateParamItem.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace pagestest;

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
        int ioCount = 0, dataCount = 0;
        auto exposure = [](CRvMessagePtr m) { return m && m->getParamItem() && m->getParamItem()->name == "ExposureTime"; };
        connect(&io, &CBaseSetting::updateParamSig, this, [&](CRvMessagePtr m) { ioCount += exposure(m); });
        connect(&data, &CBaseSetting::updateParamSig, this, [&](CRvMessagePtr m) { dataCount += exposure(m); });
        QVERIFY(r.set("ExposureTime", "1200"));
        QTRY_COMPARE(ioCount, 1);
        QTest::qWait(50);
        QCOMPARE(dataCount, 0); // hidden: dropped
        data.show();
        QVERIFY(r.set("ExposureTime", "1300"));
        QTRY_COMPARE(dataCount, 1);
        QTRY_COMPARE(ioCount, 2);
        // Another reader's updates never reach either page.
        const CRvDevicePtr other = r.sims.connect(r.sims.addGigE("RP0010", "127.0.61.10"));
        QVERIFY(other);
        QVERIFY(r.sims.camera(other->getCameraKey())->setValueFromOtherClient("ExposureTime", "1400"));
        QTest::qWait(100);
        QCOMPARE(ioCount, 2);
        QCOMPARE(dataCount, 1);
    }
};

QTEST_MAIN(TestIoPages)
#include "tst_iopages.moc"
