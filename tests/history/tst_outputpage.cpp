// Output result page of the read-result panel: output entries with their codes,
// the entry limit, and the entry a simulated reader sends when its tuning ends.
#include "HistoryFixture.h"
#include "PanelFeed.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitHistoryWidget/HistoryWidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Finds the page's tree by object name. qFatal ends the program when it is missing, so callers use
// the result without a null check.
QTreeWidget* outputTree(CHistoryWidget& panel)
{
    auto* tree = panel.findChild<QTreeWidget*>(QStringLiteral("TuneModel_tree"));
    if (!tree)
        qFatal("no TuneModel_tree");
    return tree;
}

// Returns the item's cells in column order, keeping empty ones as empty strings so that a value in
// the wrong column shows up in a comparison.
QStringList texts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int c = 0; c < item->columnCount(); ++c)
        out << item->text(c);
    return out;
}
} // namespace

// Entries reach the panel either as JSON passed to addOutputResult or from a simulated reader
// through PanelFeed, and the tests read them back from the tree. An entry is one top-level row,
// with a child row for each of its codes. New rows go on top, and beyond 50 the bottom one is
// dropped.
class TestOutputPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { historytest::applySkin(); }

    void entryBecomesOneRow_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The seven cells are Time, TTS, CRD, CRS, ROP, CM and CT. A top row leaves the two code
        // cells, 2 and 3, empty, and a child row fills only those.
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QList<QStringList>>("children");
        QTest::newRow("two codes: one row with two children")
            << QByteArray(R"({"Time":"t1","Result":["TTS:120ms","ROP:OK","CM:TCP","CT:127.0.0.9:3000"],
                  "Code":[["CRD:ABC-123","CRS:92"],["CRD:XYZ","CRS:77"]]})")
            << QStringList{"t1", "120ms", "", "", "OK", "TCP", "127.0.0.9:3000"}
            << QList<QStringList>{{"", "", "ABC-123", "92", "", "", ""}, {"", "", "XYZ", "77", "", "", ""}};
        // TTS comes twice and ends as "2ms"; XX and ZZ leave no trace. CRS stands before CRD here,
        // yet each lands in its own cell, so the order of pairs does not matter.
        QTest::newRow("a later pair wins, unknown keys ignored")
            << QByteArray(R"({"Time":"t2","Result":["TTS:1ms","XX:9","TTS:2ms"],"Code":[["CRS:5","ZZ:1","CRD:Q"]]})")
            << QStringList{"t2", "2ms", "", "", "", "", ""} << QList<QStringList>{{"", "", "Q", "5", "", "", ""}};
        // "ROP" has no colon, so the whole text serves as value too and cell 4 shows "ROP". TTS
        // and CM are absent and their cells stay empty.
        QTest::newRow("a value keeps its own colons; a text without one is key and value")
            << QByteArray(R"({"Time":"t3","Result":["CT:a:b:c","ROP"],"Code":[]})")
            << QStringList{"t3", "", "", "", "ROP", "", "a:b:c"} << QList<QStringList>{};
        QTest::newRow("no Code array: no children")
            << QByteArray(R"({"Time":"t4","Result":[]})") << QStringList{"t4", "", "", "", "", "", ""}
            << QList<QStringList>{};
    }
    void entryBecomesOneRow()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, top);
        QFETCH(QList<QStringList>, children);
        // Declared before the panel so that it is destroyed after it.
        testsupport::ScratchProgramFolder folder;
        CHistoryWidget panel;
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        panel.addOutputResult(QJsonDocument::fromJson(json).object());
        QTreeWidget* tree = outputTree(panel);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(texts(tree->topLevelItem(0)), top);
        QList<QStringList> got;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            got << texts(tree->topLevelItem(0)->child(i));
        QCOMPARE(got, children);
        // A row with codes must show them unfolded; one without children may be in either state.
        QVERIFY(tree->topLevelItem(0)->isExpanded() || children.isEmpty());
    }

    // The pairs it reads reach no terminal: their trace lines are off unless asked for.
    void entriesPrintNothing()
    {
        // A Qt message handler is a plain function pointer, so the lambda cannot capture anything;
        // a static list is reachable without a capture.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
        // Folder and panel are built while the recorder is installed, so messages from their
        // construction count as well.
        testsupport::ScratchProgramFolder folder;
        CHistoryWidget panel;
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        panel.addOutputResult(QJsonDocument::fromJson(R"({"Time":"t1","Result":["TTS:1ms"],
            "Code":[["CRD:LOT:42","CRS:72"]]})").object());
        // The former handler returns before the first check, since a failing check leaves the
        // function at once and would leave the recorder installed.
        qInstallMessageHandler(previous);
        QCOMPARE(outputTree(panel)->topLevelItemCount(), 1);
        QCOMPARE(printed, QStringList());
    }

    void fiftyEntriesKept()
    {
        testsupport::ScratchProgramFolder folder;
        CHistoryWidget panel;
        panel.resize(1200, 360);
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        const QJsonObject entry = QJsonDocument::fromJson(R"({"Time":"2026-12-14 10:00:00",
            "Result":["TTS:120ms","ROP:OK","CM:TCP","CT:127.0.0.10:3000"],
            "Code":[["CRD:ABC-123","CRS:92"],["CRD:XYZ","CRS:77"]]})").object();
        QTreeWidget* tree = outputTree(panel);
        for (int i = 1; i <= 50; ++i) {
            // Works on a copy, so the shared entry keeps its own time and only this row gets "t1",
            // "t2" and so on.
            QJsonObject e = entry;
            e["Time"] = QStringLiteral("t%1").arg(i);
            panel.addOutputResult(e);
        }
        QCOMPARE(tree->topLevelItemCount(), 50);
        // The first entry has been pushed down to the last index, 49, by the 49 that followed.
        QCOMPARE(tree->topLevelItem(49)->text(0), QStringLiteral("t1"));
        QJsonObject last = entry;
        last["Time"] = QStringLiteral("t51");
        panel.addOutputResult(last); // the 51st removes the oldest
        QCOMPARE(tree->topLevelItemCount(), 50);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("t51"));
        QCOMPARE(tree->topLevelItem(49)->text(0), QStringLiteral("t2"));
        // The row that is now oldest still has both of its codes, so removing its neighbour took
        // nothing from it.
        QCOMPARE(tree->topLevelItem(49)->childCount(), 2);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("outputpage")).isEmpty());
    }

    // A reader ends its "AutoTune" run with one entry: how long it took, where the
    // result goes and the codes it read.
    void readerTuningRunGivesOneEntry()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("OP0001", "127.0.0.66");
        const QString otherKey = sims.addGigE("OP0002", "127.0.0.67");
        CRvDevicePtr d = sims.connect(key);
        CRvDevicePtr other = sims.connect(otherKey);
        QVERIFY(d && other);
        auto cam = sims.camera(key);
        // This duration comes back as the "20ms" expected in the row below; the other reader gets
        // 0, so the two entries differ.
        cam->setCommandDurationMs(20);
        // 600000 ms are ten minutes, far beyond the 60 seconds this test waits for the entry.
        cam->setTuneScoreIntervalMs(600000); // no scores, the output page stays in front
        cam->connectPeer({0, "127.0.0.90", 3000});
        sims.camera(otherKey)->setCommandDurationMs(0);
        CHistoryWidget panel;
        panel.resize(1200, 360);
        // Choosing the reader by its tag decides whose entries the panel shows, so it comes before
        // either run is started.
        panel.setCurrentDevice(d->getDeviceTag());
        historytest::PanelFeed feed(&panel);
        panel.onPushButtonClicked(BUTTON_TUNE_MODEL);
        QTreeWidget* tree = outputTree(panel);
        QVERIFY(other->setParamCmdValue("AutoTune")); // another reader's entry stays out
        QVERIFY(d->setParamCmdValue("AutoTune"));
        // The reader's search takes seconds in sanitized builds.
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 60000);
        QTRY_VERIFY(feed.events() >= 2); // both readers' entries have reached the panel
        // The first wait may end before the other reader's entry has arrived. Only now, with both
        // delivered, does a count of one prove that the foreign entry was dropped.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        // The time comes from the run itself, so only its presence can be checked.
        QVERIFY(!top->text(0).isEmpty());
        QCOMPARE(top->text(1), QStringLiteral("20ms"));
        QCOMPARE(top->text(4), QStringLiteral("OK"));
        QCOMPARE(top->text(5), QStringLiteral("TCP"));
        QCOMPARE(top->text(6), QStringLiteral("127.0.0.90:3000"));
        // The codes the tuning read, with their scores: codes of the reader's scene.
        QStringList scene;
        for (const auto& c : cam->sceneCodes())
            scene << QString::fromStdString(c.text);
        QVERIFY(top->childCount() >= 1);
        for (int i = 0; i < top->childCount(); ++i) {
            QVERIFY2(scene.contains(top->child(i)->text(2)), qPrintable(top->child(i)->text(2)));
            // toInt returns 0 for text that is no number, which would pass the range check, so the
            // flag is tested as well.
            bool number = false;
            const int score = top->child(i)->text(3).toInt(&number);
            QVERIFY(number && score >= 0 && score <= 100);
        }
        QVERIFY(!testsupport::saveScreen(&panel, QStringLiteral("outputpage_reader")).isEmpty());
    }
};

QTEST_MAIN(TestOutputPage)
#include "tst_outputpage.moc"
