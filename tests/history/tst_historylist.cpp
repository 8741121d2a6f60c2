// The history list: newest first, 50 entries, the result filter, double clicks
// and the saved pictures.
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitHistoryWidget/HistoryWidget.h"
#include "UnitHistoryWidget/ImageShowDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QScrollArea>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

using namespace historytest;

namespace {
// The tests pass this as the current device and as the source of a result. A result is listed only
// when its first argument matches the device chosen with clearCurrentShow().
const QString kTag = QStringLiteral("SimReader-G3_HL0001");

// One set with two codes and one without any, which stays NoRead whatever status is passed. It
// gives three child rows, since the set without codes still gets a row of its own, and four lines
// in the record file.
SAlgorithmResult twoSets(qint64 stamp, const QString& status = QStringLiteral("Complete"))
{
    return result(status, {group("Barcode", 2500, status, {code("4006381333931", "EAN13"), code("12345670", "EAN8")}),
                           group("Matrix Code", 3100, "NoRead", {})},
                  stamp);
}
// The status applies to the result and to its single set. The code is there even for "NoRead", so
// tests of the filter differ in the status alone.
SAlgorithmResult oneCode(qint64 stamp, const QString& status)
{
    return result(status, {group("Matrix Code", 4000, status, {code("X")})}, stamp);
}
} // namespace

// Each test builds a widget, chooses a device with clearCurrentShow() and feeds it results, then
// reads the tree, the record file or the dialogs that were opened. The scratch folder is renewed
// around every test, so record files do not mix.
class TestHistoryList : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ScratchProgramFolder> m_folder;

    static QTreeWidget* tree(CHistoryWidget& w) { return w.findChild<QTreeWidget*>("treeWidget"); }
    // Looks for the key in the action's data and not in its text, because the text changes with
    // the language. An unknown key gives null, which the callers do not check, so a key must match
    // the widget's own words.
    static QAction* filter(CHistoryWidget& w, const QString& key)
    {
        for (QAction* a : w.filterActions())
            if (a->data().toString() == key)
                return a;
        return nullptr;
    }
    // Collects column 3 of the entries that are not hidden, from top to bottom. The filter hides
    // entries without removing them, so the tree's own count would not show its effect.
    static QStringList visibleStates(CHistoryWidget& w)
    {
        QStringList out;
        for (int i = 0; i < tree(w)->topLevelItemCount(); ++i)
            if (!tree(w)->topLevelItem(i)->isHidden())
                out << tree(w)->topLevelItem(i)->text(3);
        return out;
    }
    // The result states as the list shows them: in the user's language.
    static QStringList shown(const QStringList& states)
    {
        QStringList out;
        // Without a translator installed, translate() returns its source text, so the same
        // expected list works for English and for Chinese.
        for (const QString& s : states)
            out << QCoreApplication::translate("CHistoryWidget", s.toUtf8().constData());
        return out;
    }

private slots:
    void initTestCase() { applySkin(); }
    void init()
    {
        // The argument of reset() is built before the old object is deleted. That causes no
        // overlap of two folders here, because cleanup() has already released the previous one.
        m_folder.reset(new testsupport::ScratchProgramFolder);
        // The configuration is a single shared object that outlives a test. Setting the flag here
        // keeps a test that stopped early with it switched on from changing the next one.
        CConfiguration::instance()->singleDetectTimeShowEnable = false;
    }
    // Runs after the test function has returned, so its widgets are already destroyed when the
    // folder goes.
    void cleanup() { m_folder.reset(); }

    void newestFirstAndAtMostFifty()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        const qint64 t0 = fixedStamp();
        // One result more than the list holds, with stamps t0 to t0 + 50. The entry for t0 drops
        // out at the end of the list, yet its four lines stay in the record file.
        for (int i = 0; i < 51; ++i)
            QVERIFY(w.addResult(kTag, kTag, twoSets(t0 + i)));
        QTreeWidget* t = tree(w);
        QCOMPARE(t->topLevelItemCount(), 50);
        // Column 1 keeps the raw stamp under UserRole, which allows an exact comparison that does
        // not depend on how the time is displayed.
        QCOMPARE(t->topLevelItem(0)->data(1, Qt::UserRole).toULongLong(), quint64(t0 + 50));
        QCOMPARE(t->topLevelItem(49)->data(1, Qt::UserRole).toULongLong(), quint64(t0 + 1));
        QCOMPARE(t->topLevelItem(0)->childCount(), 3);
        QCOMPARE(t->currentItem(), t->topLevelItem(0));
        QVERIFY(t->topLevelItem(0)->isExpanded());
        // Value k of a row shows in column k + 1.
        QCOMPARE(t->topLevelItem(0)->text(4), QString("Barcode,Matrix Code"));
        QCOMPARE(t->topLevelItem(0)->child(0)->text(5), QString("4006381333931"));
        QCOMPARE(t->topLevelItem(0)->child(2)->text(4), QString("Matrix Code"));
        // Every record reached the file: header + 51 x 4 lines.
        QCOMPARE(readFile(w.recordFilePath()).count("\r\n"), 1 + 51 * 4);
    }

    void otherDeviceAddsNoEntry()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        // The first argument names the device the result came from. It differs from the current
        // one, so no entry appears, but the result is still recorded and counted for that device.
        QVERIFY(w.addResult("SimReader-G3_OTHER", kTag, oneCode(fixedStamp(), "Complete")));
        QCOMPARE(tree(w)->topLevelItemCount(), 0);
        // One line for the header and one for this result with its single code.
        QCOMPARE(readFile(w.recordFilePath()).count("\r\n"), 2);
        QVERIFY(w.hasStatistics("SimReader-G3_OTHER"));
    }

    void filterOnUntranslatedStatus_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("English") << false;
        QTest::newRow("Chinese") << true;
    }
    void filterOnUntranslatedStatus()
    {
        QFETCH(bool, chinese);
        QTranslator translator;
        // The translator is installed before the widget exists, so its texts are built in that
        // language from the start. Its destructor also takes it out of the application, which
        // covers a test that ends early.
        if (chinese) {
            QVERIFY(translator.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm")));
            qApp->installTranslator(&translator);
        }
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        QCOMPARE(filter(w, "NoRead")->text() != QString("NoRead"), chinese);
        QVERIFY(w.addResult(kTag, kTag, oneCode(fixedStamp(), "NoRead")));
        QVERIFY(w.addResult(kTag, kTag, oneCode(fixedStamp() + 1, "Partial")));
        filter(w, "NoRead")->trigger();
        QCOMPARE(visibleStates(w), shown({"NoRead"}));
        // This result arrives while the NoRead filter is active and must be hidden at once. The
        // tree then holds three entries, but only one shows.
        QVERIFY(w.addResult(kTag, kTag, oneCode(fixedStamp() + 2, "Complete")));
        QCOMPARE(tree(w)->topLevelItemCount(), 3);
        QCOMPARE(visibleStates(w), shown({"NoRead"}));
        filter(w, "Partial")->trigger();
        QCOMPARE(visibleStates(w), shown({"Partial"}));
        filter(w, "All")->trigger();
        QCOMPARE(visibleStates(w), shown({"Complete", "Partial", "NoRead"}));
        // The states show in the user's language, the filter still compares the camera's words.
        QCOMPARE(visibleStates(w) != QStringList({"Complete", "Partial", "NoRead"}), chinese);
        if (chinese)
            testsupport::saveScreen(&w, "history-list-chinese");
        // A change of language shows the states in the new one.
        qApp->removeTranslator(&translator);
        // Entries already in the list have to be given new texts, not just later ones. In the
        // English row the translator was never installed, so its removal changes nothing.
        w.retranslateUi();
        // The extra parentheses keep the commas inside the braces from being read by the
        // preprocessor as further arguments of QCOMPARE.
        QCOMPARE(visibleStates(w), (QStringList{"Complete", "Partial", "NoRead"}));
    }

    void doubleClicks()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        const qint64 t0 = fixedStamp();
        QVERIFY(w.addResult(kTag, kTag, twoSets(t0)));
        QVERIFY(w.addResult(kTag, kTag, twoSets(t0 + 1)));
        QImage img(80, 60, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString saved = QDir::currentPath() + "/saved.png";
        QVERIFY(img.save(saved));
        w.slotSaveImageInfo("SimReader-G3_OTHER", t0 + 1, saved); // another device: ignored
        QVERIFY(w.savedPictures().isEmpty());
        // A picture is tied to its entry by the stamp. t0 + 1 belongs to the newest entry, while
        // t0 gets a path where no file was ever written.
        w.slotSaveImageInfo(kTag, t0 + 1, saved);
        w.slotSaveImageInfo(kTag, t0, QDir::currentPath() + "/gone.png");

        // Answers each dialog at once with 0 and counts it, so the picture viewer cannot hold up
        // the test.
        testsupport::RecordingAnswerer answerer([](QDialog*) { return 0; });
        QTreeWidget* t = tree(w);
        QTreeWidgetItem* newest = t->topLevelItem(0);
        QTreeWidgetItem* older = t->topLevelItem(1);

        // A child: neither a picture nor a toggle.
        emit t->itemDoubleClicked(newest->child(0), 2);
        QCOMPARE(answerer.count(), 0);
        // The signal is emitted directly, without a mouse event, so the tree's built-in expanding
        // on a double click plays no part. A change seen in this test comes from the widget's own
        // handler.
        QVERIFY(newest->isExpanded());

        // A picture that was not kept: only the toggle.
        emit t->itemDoubleClicked(older, 2);
        QCOMPARE(answerer.count(), 0);
        QVERIFY(!older->isExpanded());
        emit t->itemDoubleClicked(older, 2);
        QVERIFY(older->isExpanded());

        // The saved picture opens in the viewer, then the entry toggles.
        emit t->itemDoubleClicked(newest, 8);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.titles(), QStringList{"Picture"});
        QVERIFY(w.imageViewer());
        QCOMPARE(w.imageViewer()->imagePath(), saved);
        QVERIFY(newest->isExpanded()); // column 8 does not toggle
        // Column 1 does both things: the viewer opens a second time, which brings the count to 2,
        // and the entry collapses. Column 8 only opened the picture.
        emit t->itemDoubleClicked(newest, 1);
        QCOMPARE(answerer.count(), 2);
        QVERIFY(!newest->isExpanded());
    }

    void savedPicturesKeepFifty()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        // Stamps run from 1 to 53. The three oldest are dropped, which leaves 4 to 53. Nothing
        // creates these files, so an entry is kept without a look at the disk.
        for (int i = 0; i < 53; ++i)
            w.slotSaveImageInfo(kTag, i + 1, QStringLiteral("/p/%1.png").arg(i));
        QCOMPARE(w.savedPictures().size(), 50);
        QCOMPARE(w.savedPictures().first().first, qint64(4));
        QCOMPARE(w.savedPictures().last().first, qint64(53));
    }

    void detectTimeHiddenOnlyInTheList_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void detectTimeHiddenOnlyInTheList()
    {
        QFETCH(bool, show);
        CConfiguration::instance()->singleDetectTimeShowEnable = show;
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        QVERIFY(w.addResult(kTag, kTag, twoSets(fixedStamp())));
        QTreeWidgetItem* top = tree(w)->topLevelItem(0);
        // The time of the whole result shows with either setting. The flag only blanks the times
        // of the child rows, where 2500 appears as 2 and 3100 as 3.
        QCOMPARE(top->text(2), QString("5"));
        QCOMPARE(top->child(0)->text(2), show ? QString("2") : QString());
        QCOMPARE(top->child(2)->text(2), show ? QString("3") : QString());
        // The record file must hold the single time of 2 even when the list leaves it blank, so
        // this check is the same for both rows.
        QVERIFY(readFile(w.recordFilePath()).contains("\r\n,2,Complete,EAN13,"));
        CConfiguration::instance()->singleDetectTimeShowEnable = false;
    }

    void screenWithRowsAndSidePanel()
    {
        CHistoryWidget w;
        w.resize(1100, 330);
        // isVisible() is true only when the parents are shown too, so without this the side panel
        // checks further down could not succeed.
        w.show();
        w.clearCurrentShow(kTag);
        w.changeModel(WORK_MODEL_QUICK);
        QVERIFY(w.addResult(kTag, kTag, oneCode(fixedStamp(), "NoRead")));
        QVERIFY(w.addResult(kTag, kTag, twoSets(fixedStamp() + 1000, "Partial")));
        QVERIFY(w.addResult(kTag, kTag, oneCode(fixedStamp() + 2000, "Complete")));
        w.on_btn_quality_clicked();
        QVERIFY(w.findChild<QScrollArea*>("scrollArea")->isVisible());
        testsupport::saveScreen(&w, "historylist_rows_side_panel");
        // The same slot opens the side panel and closes it again.
        w.on_btn_quality_clicked();
        QVERIFY(!w.findChild<QScrollArea*>("scrollArea")->isVisible());
    }
};

QTEST_MAIN(TestHistoryList)
#include "tst_historylist.moc"
