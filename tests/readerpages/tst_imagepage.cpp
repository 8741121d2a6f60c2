// Image page on simulated readers: light widgets per package, regions for auto
// focus and brightness, finished commands and the detailed page's tip.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Pages/ImageCommonSetting.h"
#include "UnitCentralWidget/Pages/ImageDetailedSetting.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitCentralWidget/Light/LedSetting.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

using namespace pagestest;

// Checks the image page on simulated readers: which light widgets it shows, what it writes for
// focus and brightness regions, and when it asks for a command through signPushButtonClicked. The
// LED package is read in the background, so tests wait for lightLoaded before they judge the light
// widgets. Region tests start a stream, let a fake editor answer and compare the write log with
// its order. Other tests follow timers and device lifetime, where waits and the order of release
// matter as much as the final state.
class TestImagePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    // G3 brings an LED package and G1 does not, which decides between the two kinds of light
    // widget.
    void pagePerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("led");
        QTest::newRow("G3") << "SimReader-G3.json" << true;
        QTest::newRow("G1") << "SimReader-G1.json" << false;
    }
    void pagePerGeneration()
    {
        QFETCH(QString, description);
        QFETCH(bool, led);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CImageSettings page(r.device);
        page.resize(420, 1000);
        page.show();
        CImageCommonSetting* common = page.commonSetting();
        // The light widgets follow once the reader's LED package is read.
        QTRY_VERIFY(common->lightLoaded());
        QCOMPARE(common->hasLedPackage(), led);
        // Exactly one of the two is shown: the LED picture with a package, the plain light group
        // without.
        QCOMPARE(common->ledSetting()->isHidden(), !led);
        QCOMPARE(common->lightGroup()->isHidden(), led);
        if (!led)
            QCOMPARE(common->lightGroup()->entries(), (QStringList{"LightSelector", "LightMode", "LightBrightness"}));
        QCOMPARE(common->commonGroup()->entries(), (QStringList{"ExposureTime", "GainRaw", "Gamma", "FrameRate"}));
        // The expected state comes from the device and not from the row, so the buttons have to
        // agree with what the reader reports.
        QCOMPARE(common->findChild<QToolButton*>("btn_autoFocus")->isEnabled(), r.device->autoFocusAvailable());
        QCOMPARE(common->findChild<QToolButton*>("btn_autoLight")->isEnabled(), r.device->autoLightAvailable());
        QCOMPARE(common->addedGroups().size(), std::size_t(r.device->autoFocusAvailable() ? 1 : 0));
        QTest::qWait(50);
        testsupport::saveScreen(&page, "imagepage_common_" + QString(QTest::currentDataTag()));
        auto* detailed = page.findChild<QToolButton*>("btn_detailed");
        if (!detailed->isHidden()) {
            detailed->click();
            QCOMPARE(page.stack()->currentIndex(), 1);
            QTest::qWait(50);
            testsupport::saveScreen(&page, "imagepage_senior_" + QString(QTest::currentDataTag()));
        }
    }

    // The symbol that switches the focus region on differs between the generations, and the page
    // has to pick the one its reader knows.
    void focusRegionDrawn_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("onSymbol");
        QTest::newRow("generation 3") << "SimReader-G3.json" << "FocusROI1";
        QTest::newRow("generation 1") << "SimReader-G1.json" << "ROI";
    }
    // The picture is half the sensor's size, so the drawn edges double: 10 and 20 become 20 and
    // 40. The right edge, (10 + 310) * 2 = 640, and the bottom edge, (20 + 220) * 2 = 480, are
    // held to the last pixel, 639 and 479.
    void focusRegionDrawn()
    {
        QFETCH(QString, description);
        QFETCH(QString, onSymbol);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        r.cam->setFrameDivisor(2);
        r.live(640, 480);
        CImageSettings page(r.device);
        FakeEditors editors;
        editors.answer = QRectF(10, 20, 310, 220); // reaches the picture's border
        QSignalSpy spy(&page, &CImageSettings::signPushButtonClicked);
        r.clearLog();
        page.commonSetting()->findChild<QPushButton*>("btnAutoFocusROI")->click();
        QCOMPARE(editors.kind, QString("FocusROI"));
        QCOMPARE(editors.imageSize, QSize(320, 240));
        const QString on = "FocusMeterMode=" + onSymbol;
        QCOMPARE(r.log(), (QStringList{on, "FocusROILeft=0", "FocusROITop=0", "FocusROIRight=639", "FocusROIBottom=479",
                                       on, "FocusROILeft=20", "FocusROITop=40", "FocusROIRight=639",
                                       "FocusROIBottom=479"}));
        // One request for both write sequences. Its flag is false here, while the plain auto-focus
        // button sends true.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][1].toString(), QString("AutoFocus"));
        QCOMPARE(spy[0][2].toBool(), false);
    }

    // The brightness region has no feature that switches it on, so just the edges are written,
    // whole sensor first. Right and bottom are sums: 1 + 3 = 4 and 2 + 4 = 6.
    void autoLightRegionHasNoSwitch()
    {
        Reader r;
        QVERIFY(r.ok());
        r.live(640, 480);
        CImageSettings page(r.device);
        FakeEditors editors;
        editors.answer = QRectF(1, 2, 3, 4);
        QSignalSpy spy(&page, &CImageSettings::signPushButtonClicked);
        r.clearLog();
        page.commonSetting()->findChild<QPushButton*>("btnAutoLightROI")->click();
        QCOMPARE(r.log(), (QStringList{"AutoROILeft=0", "AutoROITop=0", "AutoROIRight=639", "AutoROIBottom=479",
                                       "AutoROILeft=1", "AutoROITop=2", "AutoROIRight=4", "AutoROIBottom=6"}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][1].toString(), QString("AutoLight"));
        // Cancelled: nothing written, nothing requested.
        editors.result = 0;
        r.clearLog();
        page.commonSetting()->findChild<QPushButton*>("btnAutoLightROI")->click();
        QCOMPARE(r.log(), QStringList());
        QCOMPARE(spy.count(), 1);
    }

    // No stream is started here: the trigger type alone is enough for the refusal, and the editor
    // does not open.
    void triggerTypeRefused()
    {
        Reader r;
        QVERIFY(r.ok());
        QVERIFY(r.set("TriggerType", "SoftTrigger"));
        CImageSettings page(r.device);
        FakeEditors editors;
        Boxes boxes;
        page.commonSetting()->findChild<QPushButton*>("btnAutoFocusROI")->click();
        QCOMPARE(boxes.texts, QStringList{"Unsupported trigger type, please switch the trigger type to FreeRun."});
        QCOMPARE(editors.singleRuns, 0);
    }

    // The meter mode is first set to a region, as otherwise there would be nothing to put back to
    // "FullFrame". The same is done again before the completion calls.
    void autoFocusButtonAndCompletion()
    {
        Reader r;
        QVERIFY(r.ok());
        CImageSettings page(r.device);
        QSignalSpy spy(&page, &CImageSettings::signPushButtonClicked);
        QVERIFY(r.set("FocusMeterMode", "ROI"));
        r.clearLog();
        page.commonSetting()->findChild<QToolButton*>("btn_autoFocus")->click();
        QCOMPARE(r.log(), QStringList{"FocusMeterMode=FullFrame"});
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy[0][2].toBool());
        // A finished "AutoFocus" puts the meter mode back; other commands write nothing.
        QVERIFY(r.set("FocusMeterMode", "FocusROI1"));
        r.clearLog();
        // Sent first, while the mode is still a region, so a page that reacted to any finished
        // command would write here.
        page.onCompleteTraining("AutoLight");
        QCOMPARE(r.log(), QStringList());
        page.onCompleteTraining("AutoFocus");
        QCOMPARE(r.log(), QStringList{"FocusMeterMode=FullFrame"});
    }

    void tipShownAndRestarted()
    {
        Reader r;
        QVERIFY(r.ok());
        CImageSettings page(r.device);
        page.show();
        page.findChild<QToolButton*>("btn_detailed")->click();
        CImageDetailedSetting* detailed = page.detailedSetting();
        QTRY_VERIFY(detailed->isVisible());
        QVERIFY(detailed->tipLabel()->isHidden());
        // Shortened to keep the test quick, yet longer than the wait of 250 further down, so that
        // the tip is still up when the second update comes.
        detailed->setTipInterval(400);
        // The offsets 16, 32 and 48 differ so that each write is a real change.
        QVERIFY(r.set("OffsetX", "16"));
        QTRY_VERIFY(!detailed->tipLabel()->isHidden());
        QVERIFY(detailed->tipTimer().isActive());
        QCOMPARE(detailed->tipLabel()->text(),
                 QString("Due to image size modification.\nROI related configurations have been automatically adjusted."));
        // A second update restarts the timer.
        QTest::qWait(250);
        QVERIFY(r.set("OffsetX", "32"));
        // After the wait about 150 of the 400 milliseconds are left, so a value above 250 can only
        // come from a restart.
        QTRY_VERIFY(detailed->tipTimer().remainingTime() > 250);
        QTRY_VERIFY_WITH_TIMEOUT(detailed->tipLabel()->isHidden(), 3000);
        // Hidden while shown: the timer stops; the next show hides the tip at once.
        QVERIFY(r.set("OffsetX", "48"));
        QTRY_VERIFY(!detailed->tipLabel()->isHidden());
        page.findChild<QToolButton*>("btn_quick")->click();
        QVERIFY(!detailed->tipTimer().isActive());
        page.findChild<QToolButton*>("btn_detailed")->click();
        // Checked without waiting, since a tip left from the earlier visit must not flash up.
        QVERIFY(detailed->tipLabel()->isHidden());
    }

    // A slow LED package read neither holds the page nor shows on the reader chosen
    // after it; a page that goes during the read leaves its reader whole until the
    // read ends.
    void slowPackageReadOutlivedByNextReader()
    {
        Reader led("SimReader-G3.json");
        QVERIFY(led.ok());
        const CRvDevicePtr plain = led.sims.connect(led.sims.addGigE("RP0003", "127.0.61.3", "SimReader-G1.json"));
        QVERIFY(plain);
        // Slows the package read down, so that it is still under way when the page is deleted or
        // given another reader.
        led.cam->setReadDelayMs(2);
        // A weak pointer watches the device without owning it, so the counts below are those of
        // the real owners.
        const std::weak_ptr<CRvDevice> ledDevice = led.device;
        const long held = ledDevice.use_count();

        // On the heap, because it has to be deleted in the middle of the read.
        auto* going = new CImageCommonSetting;
        going->setDevice(led.device);
        delete going;
        led.device.reset();
        // With the page gone and this reference dropped, lock gives null if nobody else owns the
        // device any more.
        led.device = ledDevice.lock();
        QVERIFY(led.device);
        QThreadPool::globalInstance()->waitForDone();
        // The worker is done by now, but its reference is given up through the event loop of this
        // thread. The macro runs that loop until the count is back at its value from before the
        // page.
        QTRY_COMPARE(ledDevice.use_count(), held); // released on this thread

        CImageCommonSetting common;
        common.setDevice(led.device);
        // Follows at once, so the result for the first reader arrives when the page already
        // belongs to the second.
        common.setDevice(plain);
        QTRY_VERIFY(common.lightLoaded());
        // Both steps are needed before the negative checks: the first ends the reads, the second
        // delivers what they posted. Without them a late result could arrive after the checks.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!common.hasLedPackage());
        // This widget is not shown, so isVisible would be false in any case. isVisibleTo tells
        // whether the LED part would appear along with its parent.
        QVERIFY(!common.ledSetting()->isVisibleTo(&common));
        led.cam->setReadDelayMs(0);
    }

    // Two readers are connected and the page belongs to the first. The disconnect of the second
    // must not stop the lock timer.
    void otherDeviceDisconnectLeavesLockTimer()
    {
        Reader r;
        QVERIFY(r.ok());
        const CRvDevicePtr other = r.sims.connect(r.sims.addGigE("RP0003", "127.0.61.3"));
        QVERIFY(other);
        CImageSettings page(r.device);
        page.show();
        page.findChild<QToolButton*>("btn_detailed")->click();
        QTRY_VERIFY(page.detailedSetting()->isVisible());
        // A precondition: with the timer already idle the last check would say nothing about the
        // disconnect.
        QVERIFY2(page.detailedSetting()->lockTimer().isActive(),
                 "the detailed page of the simulated reader has no lock control");
        other->closeDevice(true);
        // Gives the disconnect time to reach the page, as no visible change is expected that could
        // be waited for.
        QTest::qWait(100);
        QVERIFY(page.detailedSetting()->lockTimer().isActive());
    }
};

QTEST_MAIN(TestImagePage)
#include "tst_imagepage.moc"
