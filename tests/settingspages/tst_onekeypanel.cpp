// One-key panel: buttons by the reader's capabilities and the requests they send.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Pages/ImgAlgSettings.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace pagestest;

// Checks the one-key panel against a simulated reader in two ways. The data-driven test connects a
// reader, with one feature switched off in three of its four rows, and compares each button's
// enabled state with what the device reports. The other test calls the click slots directly and
// counts the signals they emit, first connected, then after the device is closed.
class TestOneKeyPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void buttonsByCapability_data()
    {
        QTest::addColumn<QString>("missing"); // a feature made unavailable before connecting
        QTest::addColumn<QString>("button");
        QTest::newRow("all") << "" << "";
        QTest::newRow("AutoLight") << "AutoLight" << "btn_autoLight";
        QTest::newRow("AutoFocus") << "AutoFocus" << "btn_autoFocus";
        QTest::newRow("CodeTrain") << "CodeTrain" << "btn_readCode";
    }
    void buttonsByCapability()
    {
        QFETCH(QString, missing);
        QFETCH(QString, button);
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("RP0020", "127.0.61.20");
        QVERIFY(!key.isEmpty());
        if (!missing.isEmpty())
            sims.camera(key)->setFeatureAvailable(missing.toStdString(), false);
        const CRvDevicePtr device = sims.connect(key);
        QVERIFY(device);
        CImgAlgSettings panel(device);
        const QStringList names{"btn_oneKeySetting", "btn_autoLight", "btn_autoFocus", "btn_readCode"};
        // Paired with names by index, so both lists must keep the same order.
        const bool flags[] = {device->autoTuneAvailable(), device->autoLightAvailable(), device->autoFocusAvailable(),
                              device->codeTrainAvailable()};
        for (int i = 0; i < names.size(); ++i) {
            auto* b = panel.findChild<QToolButton*>(names[i]);
            QVERIFY(b);
            QCOMPARE(b->isEnabled(), flags[i]);
            // The comparison above would still pass if the device wrongly reported the feature as
            // present. In row "AutoLight", i = 1 must therefore also be disabled. Row "all" has an
            // empty button name, which matches none.
            if (names[i] == button)
                QVERIFY(!b->isEnabled());
        }
        if (missing.isEmpty()) {
            panel.show();
            QTest::qWait(30);
            testsupport::saveScreen(&panel, "onekeypanel");
        }
    }

    void requests()
    {
        Reader r;
        QVERIFY(r.ok());
        CImgAlgSettings panel(r.device);
        QSignalSpy spy(&panel, &CImgAlgSettings::signPushButtonClicked);
        QSignalSpy oneKey(&panel, &CImgAlgSettings::signOneKeySetting);
        panel.on_btn_autoLight_clicked();
        panel.on_btn_autoFocus_clicked();
        panel.on_btn_readCode_clicked();
        panel.on_btn_oneKeySetting_clicked();
        // Three of the four clicks share this signal, told apart by its second argument; the
        // one-key click has its own.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy[0][1].toString(), QString("AutoLight"));
        QCOMPARE(spy[1][1].toString(), QString("AutoFocus"));
        QCOMPARE(spy[2][1].toString(), QString("CodeTrain"));
        QVERIFY(spy[2][2].toBool());
        QCOMPARE(oneKey.count(), 1);
        QCOMPARE(r.log(), QStringList()); // the panel runs nothing itself
        // Disconnected: nothing.
        r.device->closeDevice(true);
        // Polls until the device reports the disconnect, so that the clicks below meet a closed
        // reader.
        QTRY_VERIFY(!r.device->isConnected());
        panel.on_btn_autoLight_clicked();
        panel.on_btn_oneKeySetting_clicked();
        // The spies are not cleared, so unchanged totals of 3 and 1 mean the last two clicks
        // emitted nothing.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(oneKey.count(), 1);
    }
};

QTEST_MAIN(TestOneKeyPanel)
#include "tst_onekeypanel.moc"
