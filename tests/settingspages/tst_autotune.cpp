// Auto-tune page: layout per generation, regions switched off before a whole-picture
// tuning, and the trigger type around the region editor.
#include "ReaderPagesFixture.h"

#include "LogicProcessor/Images/CaptureImage.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace pagestest;

namespace {
// An auto-tune editor that records what it got and what the camera's trigger type was meanwhile.
struct FakeAutoTune {
    // Counts the times the page opened the editor; it stays 0 when the page gives up earlier, as
    // in the lost-frames and not-grabbing cases.
    int runs = 0;
    QString triggerMeanwhile;
    double sx = 0;
    tavrin::ScopedRegionEditors scope;
    // The lambda keeps this and a reference to r, so the fake has to stay where it was built and
    // the reader has to outlive it; the tests declare it after their Reader for that reason. With
    // requestTune it also sends one "AutoTune" command through the callback the page handed over.
    explicit FakeAutoTune(Reader& r, bool requestTune = false)
        : scope(tavrin::RegionEditors{{}, {},
                                      [this, &r, requestTune](QWidget*, const QString&, const QImage&, const CRvDevicePtr& d,
                                                              double x, double, tavrin::CommandRequest request,
                                                              std::function<void()> closed) {
                                          ++runs;
                                          sx = x;
                                          // Read before closed() is called, while the page still
                                          // holds the trigger type it wants during editing; a read
                                          // after that could see the restored value.
                                          triggerMeanwhile = r.value("TriggerType");
                                          if (requestTune)
                                              request(d, "AutoTune", false);
                                          // Closing inside the opening call completes the whole
                                          // cycle within the click handler, so the tests can check
                                          // the restored trigger type straight after it without
                                          // waiting.
                                          closed();
                                          return 1;
                                      }})
    {
    }
};
} // namespace

// Qt Test runs each private slot as a test and feeds it from the slot with the same name plus
// _data. Each test that touches a page builds its own Reader, so no parameter value or log entry
// carries over between rows.
class TestAutoTune : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void layoutPerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("single");
        QTest::newRow("G3") << "SimReader-G3.json" << false;
        QTest::newRow("G1") << "SimReader-G1.json" << true;
    }
    void layoutPerGeneration()
    {
        QFETCH(QString, description);
        QFETCH(bool, single);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CAutoSetting page(r.device);
        page.resize(420, 600);
        page.show();
        // isVisible() is true for a child only once its window is shown, so these checks need the
        // show() above. The "single" row expects the start button and no multi-code frame, the
        // other row the reverse.
        QCOMPARE(page.findChild<QFrame*>("frame_multiCodeTune")->isVisible(), !single);
        QCOMPARE(page.findChild<QToolButton*>("btn_startAutoTune")->isVisible(), single);
        QVERIFY(!page.advancedWidget()->isVisible());
        page.findChild<QCheckBox*>("checkBox")->click();
        QVERIFY(page.advancedWidget()->isVisible());
        QTest::qWait(50);
        testsupport::saveScreen(&page, "autotune_" + QString(QTest::currentDataTag()));
    }

    void wholePictureSwitchesRegionsOff()
    {
        Reader r;
        QVERIFY(r.ok());
        CAutoSetting page(r.device);
        QSignalSpy spy(&page, &CBaseSetting::signPushButtonClicked);
        // The region list is read from the reader, so the number of expected writes follows the
        // description in use; an empty list would make the comparison below prove nothing.
        QStringList entries;
        QVERIFY(r.device->getParamEnumList("AutoTuneRoiSelector", entries));
        QVERIFY(!entries.isEmpty());
        r.clearLog();
        page.on_btn_AutoTune_clicked();
        QStringList expected;
        // Each region takes two writes, selector first, because the enable applies to the selected
        // region. Two entries would give ROI1, false, ROI2, false, in exactly that order.
        for (int i = 1; i <= entries.size(); ++i)
            expected << QString("AutoTuneRoiSelector=ROI%1").arg(i) << "AutoTuneRoiEnable=false";
        QCOMPARE(r.log(), expected);
        QCOMPARE(spy.count(), 1);
        // Index 1 is the signal's second argument, the command name. The page announces the tuning
        // through this signal rather than writing it, which is why the log above holds region
        // writes only.
        QCOMPARE(spy[0][1].toString(), QString("AutoTune"));
    }

    void triggerAroundTheEditor_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("runs");
        QTest::newRow("restored after the editor") << "Continuous" << "" << 1;
        QTest::newRow("FreeRun already: no write") << "FreeRun" << "" << 1;
        QTest::newRow("restored after a capture failure") << "SoftTrigger" << "frames" << 0;
    }
    void triggerAroundTheEditor()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, fault);
        QFETCH(int, runs);
        Reader r;
        QVERIFY(r.ok());
        // This divisor of 2 goes with the factor 0.5 that the editor is expected to receive as sx.
        r.cam->setFrameDivisor(2);
        r.live(640, 480);
        QVERIFY(r.set("TriggerType", trigger));
        // Bounds, not sleeps: a frame ends the wait (a sanitized reader on a busy machine may
        // take seconds for one); where no frame comes, the capture's time-out is the row's end.
        r.device->captureImage().setWaitTimes(fault == "frames" ? 3000 : 60000, 60000);
        if (fault == "frames")
            r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, true);
        CAutoSetting page(r.device);
        FakeAutoTune editor(r, true);
        Boxes boxes;
        QSignalSpy spy(&page, &CBaseSetting::signPushButtonClicked);
        // Cleared after the trigger type was set up, so the log holds only what the page itself
        // writes during the click.
        r.clearLog();
        page.on_btn_MutilCodeTune_clicked();
        QCOMPARE(editor.runs, runs);
        if (runs) {
            QCOMPARE(editor.triggerMeanwhile, QString("FreeRun"));
            QCOMPARE(editor.sx, 0.5);
            QCOMPARE(spy.count(), 1); // the editor's request goes out through the page
        } else {
            QCOMPARE(boxes.texts, QStringList{"Failed to get camera image."});
        }
        QCOMPARE(r.value("TriggerType"), trigger);
        // A camera already in FreeRun must see no write at all. Otherwise there are exactly two:
        // for "Continuous", TriggerType=FreeRun and then TriggerType=Continuous. The failure row
        // expects the same pair, so the old type has to come back even though no editor opened.
        if (trigger == "FreeRun")
            QCOMPARE(r.log(), QStringList());
        else
            QCOMPARE(r.log(), (QStringList{"TriggerType=FreeRun", "TriggerType=" + trigger}));
        r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, false);
    }

    // Without r.live() there is no stream, and the page must stop before it touches the trigger
    // type: one message, no editor, an empty log.
    void notGrabbing()
    {
        Reader r;
        QVERIFY(r.ok());
        CAutoSetting page(r.device);
        FakeAutoTune editor(r);
        Boxes boxes;
        r.clearLog();
        page.on_btn_MutilCodeTune_clicked();
        QCOMPARE(boxes.texts, QStringList{"No stream available, please start streaming."});
        QCOMPARE(editor.runs, 0);
        QCOMPARE(r.log(), QStringList());
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class, since a Q_OBJECT class defined in a .cpp gets its meta-object code that way.
QTEST_MAIN(TestAutoTune)
#include "tst_autotune.moc"
