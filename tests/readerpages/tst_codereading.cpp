// Code-reading page on simulated readers: code-type buttons, regions drawn on a
// live picture and the detailed page.
#include "ReaderPagesFixture.h"

#include "LogicProcessor/Images/CaptureImage.h"
#include "UnitCentralWidget/Pages/AlgorithmAreaWidget.h"
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"
#include "UnitCentralWidget/Pages/AlgorithmSettings.h"

#include "UIComponent/Widgets/ComboBoxEx.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace pagestest;

namespace {
// Drives the code-reading page against simulated readers and checks three things: the writes that
// reach the reader, the state the widgets show, and what the region editors are handed. A test
// sets up the reader first, builds the page on its device, clears the write log and then acts, so
// that the log holds just the page's own writes. Changes made as another client stand for outside
// influence and do not appear in that log. Region tests also need a running stream, and they
// replace the real editors and message boxes with fakes that answer at once. Type buttons are
// found by object name, the type's name followed by "_btn".
QToolButton* typeButton(QWidget* page, const QString& text) { return page->findChild<QToolButton*>(text + "_btn"); }

QStringList buttonTexts(QWidget* area, QGridLayout** gridOut = nullptr)
{
    QStringList out;
    for (QToolButton* b : area->findChildren<QToolButton*>())
        if (b->objectName().endsWith("_btn"))
            out << b->text();
    (void)gridOut;
    return out;
}
} // namespace

// The slots keep their readers, pages and fakes as locals. Declare the reader first: locals go in
// reverse order, so the fakes and the page are gone before the reader stops its stream.
class TestCodeReading : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. A style sheet that cannot be opened is passed over, and
    // the tests then run unstyled.
    void initTestCase() { applyStyle(); }

    // The lists are compared with their order, so a type that moves fails the row as much as a
    // missing one. G1 lacks "UPCEEnable" and "VCEnable" and has separate region rows for bar codes
    // and matrix codes, where G3 has one.
    void buttonSetsPerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("matrix");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("G3") << "SimReader-G3.json"
                            << QStringList{"EAN13Enable", "CODE128Enable", "CODE39Enable", "EAN8Enable", "UPCAEnable",
                                           "UPCEEnable", "CODE93Enable", "ITF25Enable", "CODABAREnable"}
                            << QStringList{"QREnable", "MQREnable", "DMEnable", "VCEnable"} << QStringList{"VisionROI"};
        QTest::newRow("G1") << "SimReader-G1.json"
                            << QStringList{"EAN13Enable", "CODE128Enable", "CODE39Enable", "EAN8Enable", "UPCAEnable",
                                           "CODE93Enable", "ITF25Enable", "CODABAREnable"}
                            << QStringList{"QREnable", "MQREnable", "DMEnable"}
                            << QStringList{"BarCodeROI", "MatrixCodeROI"};
    }
    void buttonSetsPerGeneration()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, matrix);
        QFETCH(QStringList, rows);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        page.resize(420, 900);
        page.show();
        QCOMPARE(page.areaWidget()->barCodeNames(), bar);
        QCOMPARE(page.areaWidget()->matrixCodeNames(), matrix);
        // Three a row: the sixth bar-code button takes row 1, column 2.
        auto* sixth = typeButton(&page, QString(bar[5]).chopped(6));
        // Chopping six characters removes "Enable", which leaves the button's name: index 5 is
        // "UPCE" on G3 and "CODE93" on G1. With three buttons a row, 5 / 3 = 1 and 5 % 3 = 2.
        QVERIFY(sixth);
        // Walks from the button to its parent's layout, into the first item and on to that item's
        // second one. The cast gives null when the item is not a grid, and the position is then
        // not compared.
        auto* grid = qobject_cast<QGridLayout*>(sixth->parentWidget()->layout()->itemAt(0)->layout()->itemAt(1)->layout());
        if (grid) {
            int row = -1, column = -1, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(sixth), &row, &column, &rs, &cs);
            QCOMPARE(row, 1);
            QCOMPARE(column, 2);
        }
        // Goes through all three kinds, not just the expected ones, so a row that should be absent
        // on this generation is noticed too.
        for (const QString& kind : {QString("VisionROI"), QString("BarCodeROI"), QString("MatrixCodeROI")})
            QCOMPARE(page.findChild<QWidget*>(kind + "_widget") != nullptr, rows.contains(kind));
        // Lets the event loop run so that layout and painting can settle before the picture is
        // taken.
        QTest::qWait(50);
        testsupport::saveScreen(&page, "codereading_common_" + QString(QTest::currentDataTag()));
        // isHidden tells whether the button itself was hidden, whatever the state of its parents.
        // The page hides it when the detailed page has no groups.
        if (!page.findChild<QPushButton*>("btn_detailed")->isHidden()) {
            page.findChild<QPushButton*>("btn_detailed")->click();
            QCOMPARE(page.stack()->currentIndex(), 1);
            QTest::qWait(50);
            testsupport::saveScreen(&page, "codereading_senior_" + QString(QTest::currentDataTag()));
        }
    }

    // The reader starts in "Normal" with the type on, so that the first click has both a mode to
    // change and a known value to invert. The second click starts from the state the first one
    // left.
    void clickWritesWorkModeFirst()
    {
        Reader r;
        QVERIFY(r.ok());
        QVERIFY(r.set("WorkMode", "Normal"));
        QVERIFY(r.set("EAN13Enable", "true"));
        CAlgorithmSettings page(r.device);
        auto* button = typeButton(&page, "EAN13");
        QVERIFY(button);
        // The marker text in whatsThis names the icon's state, which makes it comparable here
        // where the icon is not.
        QCOMPARE(button->whatsThis(), QString("BarCodeEnable"));
        r.clearLog();
        button->click();
        // Compares the full list, so an extra write or the opposite order fails. The macro keeps
        // trying because the writes may be logged after click has returned.
        QTRY_COMPARE(r.log(), (QStringList{"WorkMode=Vision", "EAN13Enable=false"}));
        // The icon follows the camera's update, which may come after the write is logged.
        QTRY_COMPARE(button->whatsThis(), QString("BarCodeDisEnable"));
        // Already in "Vision": only the type is written.
        r.clearLog();
        button->click();
        QTRY_COMPARE(r.log(), (QStringList{"EAN13Enable=true"}));
        QTRY_COMPARE(button->whatsThis(), QString("BarCodeEnable"));
    }

    // Reaches the page in two ways: through a real change on the reader, and through hand-made
    // messages passed to updateParam, which allow names and devices that the reader would not send
    // by itself.
    void updatesSetIconsOnACopy()
    {
        Reader r;
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        auto* button = typeButton(&page, "CODE128");
        QVERIFY(button);
        // Another client switches the type off: the page follows through the manager.
        QVERIFY(r.set("CODE128Enable", "false"));
        QTRY_COMPARE(button->whatsThis(), QString("BarCodeDisEnable"));
        // A name in another case matches exactly-ignoring-case; the shared message keeps its name.
        CRvMessagePtr message = boolUpdate(r.device, "code128enable", true);
        page.areaWidget()->updateParam(message);
        QTRY_COMPARE(button->whatsThis(), QString("BarCodeEnable"));
        // The message is a shared pointer that other receivers may hold as well, so the page has
        // to adapt a copy of the name and not the item itself.
        QCOMPARE(message->getParamItem()->name, QString("code128enable"));
        // A 2-D type gets the 2-D marker.
        page.areaWidget()->updateParam(boolUpdate(r.device, "QREnable", false));
        QTRY_COMPARE(typeButton(&page, "QR")->whatsThis(), QString("MatrixCodeDisEnable"));
        // A name that only contains a type name does not touch the type ("MQREnable" vs "QREnable").
        page.areaWidget()->updateParam(boolUpdate(r.device, "MQREnable", false));
        QTRY_COMPARE(typeButton(&page, "MQR")->whatsThis(), QString("MatrixCodeDisEnable"));
        QCOMPARE(typeButton(&page, "QR")->whatsThis(), QString("MatrixCodeDisEnable"));
        // Messages of another device are ignored.
        const CRvDevicePtr other = r.sims.connect(r.sims.addGigE("RP0002", "127.0.61.2"));
        QVERIFY(other);
        // Carries true while the marker says off. A page that ignored the device key would switch
        // the marker to on.
        page.areaWidget()->updateParam(boolUpdate(other, "QREnable", true));
        // There is no change to wait for, so a fixed wait gives a wrongly accepted message the
        // time to show.
        QTest::qWait(30);
        QCOMPARE(typeButton(&page, "QR")->whatsThis(), QString("MatrixCodeDisEnable"));
    }

    // Puts the marker out of step with the reader by hand and then sends "ConfigLoad". That
    // message says nothing about the type, so the marker can change only if the page reads the
    // value again.
    void userSetLoadRefreshesIconsOnly()
    {
        Reader r;
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        auto* button = typeButton(&page, "EAN8");
        QVERIFY(button);
        const QString before = button->whatsThis();
        // The camera changed without an update of the type itself; a "ConfigLoad" refreshes the icons.
        r.cam->setFeatureAvailable("EAN8Enable", true);
        // Writes the opposite of what the marker shows: with "BarCodeEnable" the comparison is
        // false and the type goes off, otherwise it goes on.
        QVERIFY(r.device->setParamBoolValue("EAN8Enable", before != "BarCodeEnable"));
        // The update caused by this write has to be through before the marker is put back, or it
        // would correct the marker itself and the "ConfigLoad" would prove nothing.
        QTest::qWait(50);
        button->setWhatsThis(before); // as it was before the update arrived
        page.areaWidget()->updateParam(boolUpdate(r.device, "ConfigLoad", true));
        QTRY_VERIFY(button->whatsThis() != before);
    }

    // The drawn rectangle is x, y, width, height in picture pixels; the edges are sensor pixels.
    // Past the border, 600 + 100 = 700 becomes 639 and 400 + 200 = 600 becomes 479. At half size
    // the right edge is (5 + 145.25) * 2 = 300.5, rounded to 301. With a negative corner the far
    // edges stay where they were drawn: -4 + 50 = 46 and -3 + 60 = 57.
    void regionOnLivePicture_data()
    {
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QRectF>("drawn");
        QTest::addColumn<QStringList>("edges"); // what the second write sequence sets
        QTest::newRow("same size") << 1 << QRectF(10, 20, 290, 380) << QStringList{"10", "20", "300", "400"};
        QTest::newRow("same size, past the border") << 1 << QRectF(600, 400, 100, 200)
                                                     << QStringList{"600", "400", "639", "479"};
        QTest::newRow("half size, scaled back") << 2 << QRectF(5, 10, 145.25, 190) << QStringList{"10", "20", "301", "400"};
        QTest::newRow("negative corner clamped") << 1 << QRectF(-4, -3, 50, 60) << QStringList{"0", "0", "46", "57"};
    }
    void regionOnLivePicture()
    {
        QFETCH(int, divisor);
        QFETCH(QRectF, drawn);
        QFETCH(QStringList, edges);
        Reader r("SimReader-G1.json");
        QVERIFY(r.ok());
        // Set before the stream starts, so the frame that live waits for already has the reduced
        // size, while the sensor size stays 640*480.
        r.cam->setFrameDivisor(divisor);
        r.live(640, 480);
        QVERIFY(r.set("BarCodeROILeft", "40") && r.set("BarCodeROITop", "60") && r.set("BarCodeROIRight", "240")
                && r.set("BarCodeROIBottom", "260"));
        CAlgorithmSettings page(r.device);
        FakeEditors editors;
        editors.answer = drawn;
        Boxes boxes;
        r.clearLog();
        page.editROI("BarCodeROI");
        // Checked first, because a refusal would show its text here, which says more than the
        // editor count that would fail after it.
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(editors.singleRuns, 1);
        QCOMPARE(editors.kind, QString("BarCodeROI"));
        QCOMPARE(editors.imageSize, QSize(640 / divisor, 480 / divisor));
        const double s = 1.0 / divisor;
        // The stored edges become a rectangle scaled to the picture, with width as right minus
        // left and nothing added: 240 - 40 = 200. At half size the editor is shown 20, 30, 100,
        // 100.
        QCOMPARE(editors.shown, QRectF(40 * s, 60 * s, 200 * s, 200 * s));
        // Whole sensor first, then the drawn rectangle, each switched on.
        QCOMPARE(r.log(), (QStringList{"BarCodeROINum=1", "BarCodeROILeft=0", "BarCodeROITop=0", "BarCodeROIRight=639",
                                       "BarCodeROIBottom=479", "BarCodeROINum=1", "BarCodeROILeft=" + edges[0],
                                       "BarCodeROITop=" + edges[1], "BarCodeROIRight=" + edges[2],
                                       "BarCodeROIBottom=" + edges[3]}));
    }

    // "VisionROI" goes out as a single command text that holds all four edges, with no
    // whole-sensor step before it. Right and bottom are sums: 10 + 290 = 300 and 20 + 380 = 400.
    void visionRegionAsCommandText()
    {
        Reader r;
        QVERIFY(r.ok());
        r.live(640, 480);
        CAlgorithmSettings page(r.device);
        FakeEditors editors;
        editors.answer = QRectF(10, 20, 290, 380);
        r.clearLog();
        page.editROI("VisionROI");
        QCOMPARE(r.log(), QStringList{"camSetCmdStr=visionROI:roiNum=1,(10,20,300,400)"});
        // The command is logged as text, so the features are read back to see that the reader took
        // it apart; they may change a little later than the log.
        QTRY_COMPARE(r.value("VisionROIRight"), QString("300"));
        QCOMPARE(r.value("VisionROILeft"), QString("10"));
    }

    void regionRefusals_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("message");
        QTest::newRow("not FreeRun") << "trigger" << "Unsupported trigger type, please switch the trigger type to FreeRun.";
        QTest::newRow("no frame") << "noframe" << "Failed to get camera image.";
        QTest::newRow("cancelled") << "cancel" << "";
    }
    // The stream runs before any obstacle is set up, because live itself waits for a frame and
    // would not get one with frames being lost.
    void regionRefusals()
    {
        QFETCH(QString, case_);
        QFETCH(QString, message);
        Reader r;
        QVERIFY(r.ok());
        r.live(640, 480);
        // Short waits only where no frame comes: a slow build (ThreadSanitizer) may take longer
        // than that for the frame the other rows wait for.
        if (case_ == "noframe")
            r.device->captureImage().setWaitTimes(200, 200);
        if (case_ == "trigger")
            QVERIFY(r.set("TriggerType", "Continuous"));
        if (case_ == "noframe")
            r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, true);
        CAlgorithmSettings page(r.device);
        FakeEditors editors;
        // Any result but 1 leaves the rectangle as it was and stands for a cancelled editor.
        editors.result = 0;
        Boxes boxes;
        r.clearLog();
        page.editROI("FocusROI");
        QCOMPARE(boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
        // In the two refused rows no editor opens; in the cancelled row it opens once.
        QCOMPARE(editors.singleRuns, case_ == "cancel" ? 1 : 0);
        // Holds for the cancelled row as well: the whole-sensor step is written after the editor
        // has been accepted, not before it opens.
        QCOMPARE(r.log(), QStringList());
        // Frames flow again before the destructors stop the stream.
        r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, false);
    }

    void captureStatusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "The project is not running and the camera image cannot be obtained.";
        QTest::newRow("2") << 2 << "Get camera image timeout.";
        QTest::newRow("3") << 3 << "Unsupported trigger type, please switch the trigger type to FreeRun.";
        QTest::newRow("other") << 7 << "";
    }
    // The function is static and needs no page. A status without a text of its own gives an empty
    // string, as 7 does.
    void captureStatusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(CAlgorithmSettings::captureStatusText(status), text);
    }

    // setRect takes left, top, right and bottom, not a size. Switching on writes the switch before
    // the edges; releasing writes the edges first and the switch last. The return value tells
    // whether the sequence was carried through.
    void setRectAndReset()
    {
        Reader r;
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        // Meter-mode kinds switch with "FocusROI1" and release with "FullFrame".
        r.clearLog();
        QVERIFY(page.setRect("FocusROI", 1, 2, 30, 40, true));
        QCOMPARE(r.log(), (QStringList{"FocusMeterMode=FocusROI1", "FocusROILeft=1", "FocusROITop=2", "FocusROIRight=30",
                                       "FocusROIBottom=40"}));
        r.clearLog();
        QVERIFY(page.setRect("FocusROI", 0, 0, 2447, 2047, false));
        QCOMPARE(r.log(), (QStringList{"FocusROILeft=0", "FocusROITop=0", "FocusROIRight=2447", "FocusROIBottom=2047",
                                       "FocusMeterMode=FullFrame"}));
        // A region not in use: resetting writes nothing.
        r.clearLog();
        // The call before has already released the region, so the same call now finds nothing in
        // use and returns false.
        QVERIFY(!page.setRect("FocusROI", 0, 0, 2447, 2047, false));
        QVERIFY(r.set("VisionROINum", "0"));
        QVERIFY(!page.setRect("VisionROI", 0, 0, 10, 10, false));
        QCOMPARE(r.log(), QStringList());
        // A refused edge stops the sequence.
        r.cam->setFeatureWriteRefused("VisionROITop", true);
        // The refused top edge is not logged, and right and bottom are not tried. What was written
        // before the refusal stays: the switch and the left edge.
        QVERIFY(!page.setRect("VisionROI", 1, 2, 3, 4, true));
        QCOMPARE(r.log(), (QStringList{"VisionROINum=1", "VisionROILeft=1"}));
    }

    void meterModeEntryPerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("focusOffered");
        QTest::newRow("G3") << "SimReader-G3.json" << true;
        QTest::newRow("G1") << "SimReader-G1.json" << true;
    }
    // The list of region kinds depends on what the reader offers, while both region frames start
    // hidden until something opens them.
    void meterModeEntryPerGeneration()
    {
        QFETCH(QString, description);
        QFETCH(bool, focusOffered);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        QStringList kinds;
        for (int i = 0; i < page.roiKinds()->count(); ++i)
            kinds << page.roiKinds()->itemText(i);
        QCOMPARE(kinds.contains("FocusROI"), focusOffered);
        QVERIFY(page.findChild<QFrame*>("ROISet_Frame")->isHidden());
        QVERIFY(page.findChild<QFrame*>("multiROI_Frame")->isHidden());
    }

    // Both ways in end in the same signal, whose second argument is the command's name. The first
    // goes through a real click, the second calls the slot directly.
    void trainingButtons()
    {
        Reader r;
        QVERIFY(r.ok());
        CAlgorithmSettings page(r.device);
        QSignalSpy spy(&page, &CAlgorithmSettings::signPushButtonClicked);
        page.findChild<QToolButton*>("btn_readCode")->click();
        page.on_btn_addCodeTrain_clicked();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy[0][1].toString(), QString("CodeTrain"));
        QCOMPARE(spy[1][1].toString(), QString("AddCodeTrain"));
        QVERIFY(spy[0][2].toBool());
    }

    // Guards against a loop: setting the box from the reader's value must not count as a click and
    // be written back.
    void regionMatchBoxWithoutWriteBack()
    {
        Reader r;
        QVERIFY(r.ok());
        QVERIFY(r.set("CodeRegionMatchEnable", "true"));
        // Cleared before the page is built, so that writes made during construction are caught
        // too.
        r.clearLog();
        CAlgorithmSettings page(r.device);
        page.show();
        CAlgorithmDetailedSetting* detailed = page.detailedSetting();
        QVERIFY(detailed->matchBox()->isChecked());
        QVERIFY(!detailed->editFrame()->isHidden());
        QTest::qWait(50);
        // Looks for this one name in the joined log, so other writes of the page do not matter
        // here.
        QVERIFY(!r.log().join(",").contains("CodeRegionMatchEnable"));
        // The camera switches it off: box and frame follow, still nothing written.
        QVERIFY(r.set("CodeRegionMatchEnable", "false"));
        QTRY_VERIFY(!detailed->matchBox()->isChecked());
        // Not waited for: the frame has to change in the same step as the box.
        QVERIFY(detailed->editFrame()->isHidden());
        QVERIFY(!r.log().join(",").contains("CodeRegionMatchEnable"));
        // The user's click writes.
        detailed->matchBox()->click();
        QCOMPARE(r.log().last(), QString("CodeRegionMatchEnable=true"));
    }

    // Groups keep just the features the reader has. With a single unknown feature the group is
    // empty, no group is left, and the button to the detailed page goes.
    void noGroupsHidesSeniorConfiguration()
    {
        Reader r;
        QVERIFY(r.ok());
        QFile file("./Conf/AlgorithmDetailedConfig.ui");
        // The path is relative to the working directory, and opening does not create a missing
        // "Conf" folder. The file has to be in place before the page is built. The three versions
        // have the same content, so it does not matter which one the reader selects.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"V1.3": {"GroupOrder": ["X"], "General": {"X": ["NoSuchFeature"]}},
                       "V1.4": {"GroupOrder": ["X"], "General": {"X": ["NoSuchFeature"]}},
                       "V1.2": {"GroupOrder": ["X"], "General": {"X": ["NoSuchFeature"]}}})");
        file.close();
        CAlgorithmSettings page(r.device);
        QCOMPARE(page.detailedSetting()->groupCount(), 0);
        QVERIFY(page.findChild<QPushButton*>("btn_detailed")->isHidden());
    }

    // The scale is picture size over sensor size: 320 / 640 and 240 / 480, both 0.5.
    void areaEditorGetsScale()
    {
        Reader r;
        QVERIFY(r.ok());
        r.cam->setFrameDivisor(2);
        r.live(640, 480);
        CAlgorithmSettings page(r.device);
        FakeEditors editors;
        page.editAreaROI();
        QCOMPARE(editors.areaRuns, 1);
        QCOMPARE(editors.sx, 0.5);
        QCOMPARE(editors.sy, 0.5);
    }
};

// Creates the QApplication that widgets and the style sheet need. The include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestCodeReading)
#include "tst_codereading.moc"
