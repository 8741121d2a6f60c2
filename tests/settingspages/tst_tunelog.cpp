// Tuning log: rows from a simulated reader's message-channel reports.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Pages/TuneLogForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/Observer.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

using namespace pagestest;

namespace {
// Hands the reader's message-channel events to the page as the settings area does.
struct Relay : CObserver {
    CTuneLogForm* page;
    explicit Relay(CTuneLogForm* p) : CObserver("Relay"), page(p) { CDeviceManager::instance()->attach(this); }
    ~Relay() { CDeviceManager::detachIfAlive(this); }
    void update(CRvMessagePtr message) override { page->receiveMessage(message); }
};

const char* kTable = R"({"Gain": {"Chn": "增益", "Eng": "Gain"},
  "Mode": {"Chn": "模式", "Eng": "Mode", "EnumList": {"Fast": {"Value": 0, "Chn": "快"}, "Slow": {"Value": 1, "Chn": "慢"}}},
  "TS": {"Chn": "状态", "Eng": "State", "EnumList": {"Rising": {"Value": 1, "Chn": "上升"}, "Falling": {"Value": 2, "Chn": "下降"}}}})";

QStringList rowTexts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int c = 0; c < item->columnCount(); ++c)
        out << item->text(c);
    return out;
}
} // namespace

class TestTuneLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void reportsBecomeRows()
    {
        Reader r;
        QVERIFY(r.ok());
        const QByteArray table(kTable);
        r.cam->setBlock(Corvan::GenICam::Sim::kBlockRunLogTable, Corvan::Infra::TVector<uint8_t>(table.begin(), table.end()));
        CTuneLogForm page(r.device);
        Relay relay(&page);
        page.show();
        // Result with codes, named and enumerated items, an unknown item shown raw.
        r.cam->pushMessageChannelEvent(
            30, R"({"Time": "10:00:01", "Result": ["Gain:4", "Mode:1", "Odd:7", "plain"], "Code": [["Gain:2"], ["Mode:0"]]})");
        QTRY_COMPARE(page.resultTree()->topLevelItemCount(), 1);
        QTreeWidgetItem* top = page.resultTree()->topLevelItem(0);
        QCOMPARE(top->text(0), QString("10:00:01"));
        QCOMPARE(top->childCount(), 3);
        QTreeWidgetItem* output = top->child(0);
        QCOMPARE(output->text(0), QString("Result Output"));
        QCOMPARE(rowTexts(output->child(0)), (QStringList{"Gain", "4"}));
        QCOMPARE(rowTexts(output->child(1)), (QStringList{"Mode", "Slow"}));
        QCOMPARE(rowTexts(output->child(2)), (QStringList{"Odd", "7"}));
        QCOMPARE(rowTexts(output->child(3)), (QStringList{"plain", "plain"}));
        QCOMPARE(top->child(1)->text(0), QString("Read Code 1"));
        QCOMPARE(rowTexts(top->child(2)->child(0)), (QStringList{"Mode", "Fast"}));
        // Result without codes; both kinds in one event; unknown state number.
        r.cam->pushMessageChannelEvent(30, R"({"Time": "10:00:02", "Result": ["Gain:1"],
            "TriggerInput": {"TF": "Pulse", "TM": "Line0", "TS": 2}})");
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 1);
        QCOMPARE(page.resultTree()->topLevelItemCount(), 2);
        QCOMPARE(page.resultTree()->topLevelItem(0)->childCount(), 1);
        QCOMPARE(rowTexts(page.triggerTree()->topLevelItem(0)), (QStringList{"10:00:02", "Line0", "Pulse", "Falling"}));
        r.cam->pushMessageChannelEvent(30, R"({"Time": "10:00:03", "TriggerInput": {"TS": 9}})");
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 2);
        QCOMPARE(rowTexts(page.triggerTree()->topLevelItem(0)), (QStringList{"10:00:03", "", "", "9"}));
        // Not JSON, not an object: nothing.
        r.cam->pushMessageChannelEvent(30, "not json");
        r.cam->pushMessageChannelEvent(30, "[1, 2]");
        QTest::qWait(100);
        QCOMPARE(page.triggerTree()->topLevelItemCount(), 2);
        QCOMPARE(page.resultTree()->topLevelItemCount(), 2);
        testsupport::saveScreen(&page, "tunelog");
    }

    void fiftyRowsKept()
    {
        Reader r;
        QVERIFY(r.ok());
        CTuneLogForm page(r.device);
        Relay relay(&page);
        r.cam->pushMessageChannelEvent(30, R"({"Time": "first", "Result": ["A:1"]})");
        QTRY_COMPARE(page.resultTree()->topLevelItemCount(), 1);
        for (int i = 0; i < 51; ++i)
            r.cam->pushMessageChannelEvent(30, QString(R"({"Time": "t%1", "Result": ["A:1"], "TriggerInput": {"TS": 1}})")
                                                   .arg(i).toStdString());
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 50);
        QTRY_COMPARE(page.resultTree()->topLevelItem(0)->text(0), QString("t50"));
        QCOMPARE(page.resultTree()->topLevelItemCount(), 50);
        QCOMPARE(page.resultTree()->topLevelItem(49)->text(0), QString("t1")); // "first" and "t0" dropped
        QCOMPARE(page.resultTree()->columnCount(), 2);
    }

    void unreadableTableOneColumn()
    {
        Reader r;
        QVERIFY(r.ok());
        r.cam->setBlock(Corvan::GenICam::Sim::kBlockRunLogTable, {'{', 'x'});
        CTuneLogForm page(r.device);
        QCOMPARE(page.resultTree()->columnCount(), 1);
        Relay relay(&page);
        r.cam->pushMessageChannelEvent(30, R"({"Time": "t", "Result": ["Gain:4"]})");
        QTRY_COMPARE(page.resultTree()->topLevelItemCount(), 1);
        QCOMPARE(page.resultTree()->topLevelItem(0)->child(0)->child(0)->text(0), QString("Gain"));
    }

    // The reader's own reports, with its own run-log table: what each tuning
    // command set, how it went out, the codes it read.
    void readerTuningReports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("setNames"); // what the command changed from the factory state
        QTest::newRow("AutoTune") << "AutoTune" << QStringList{"Exposure time"};
        QTest::newRow("AutoLight") << "AutoLight" << QStringList{"Exposure time"};
        QTest::newRow("CodeTrain") << "CodeTrain" << QStringList{};
    }
    void readerTuningReports()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, setNames);
        Reader r("SimReader-G3.json", "127.0.61.4");
        QVERIFY(r.ok());
        r.cam->setCommandDurationMs(10);
        r.cam->setTuneScoreIntervalMs(1);
        CTuneLogForm page(r.device);
        QCOMPARE(page.resultTree()->columnCount(), 2); // the reader's table was read
        Relay relay(&page);
        page.show();
        QVERIFY(r.device->setParamCmdValue(command.toLatin1().constData()));
        // The report is the run's last event: once it heads the list (with its output and
        // the codes read), every score event of the run has come, and they gave no rows.
        QTRY_VERIFY_WITH_TIMEOUT(page.resultTree()->topLevelItemCount() > 0
                                     && page.resultTree()->topLevelItem(0)->childCount() >= 2,
                                 20000);
        QTest::qWait(50);
        QCOMPARE(page.resultTree()->topLevelItemCount(), 1);
        QCOMPARE(page.triggerTree()->topLevelItemCount(), 0);
        QTreeWidgetItem* top = page.resultTree()->topLevelItem(0);
        QVERIFY(top->text(0).contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
        QTreeWidgetItem* output = top->child(0);
        QCOMPARE(output->text(0), QString("Result Output"));
        QList<QStringList> rows;
        for (int i = 0; i < output->childCount(); ++i)
            rows << rowTexts(output->child(i));
        // Code training sets the decode counts to the codes it reads in view, which
        // changes them only when the scene holds more than one of a kind.
        if (command == "CodeTrain")
            while (!rows.isEmpty() && (rows.first().value(0) == "Bar code count"
                                       || rows.first().value(0) == "DecodeNum"))
                rows.removeFirst();
        QCOMPARE(rows.size(), setNames.size() + 4);
        for (int i = 0; i < setNames.size(); ++i) {
            QCOMPARE(rows[i].value(0), setNames[i]);
            bool number = false;
            rows[i].value(1).toDouble(&number);
            QVERIFY2(number, qPrintable(rows[i].value(1)));
        }
        QCOMPARE(rows.mid(setNames.size()), (QList<QStringList>{{"Time taken", "10ms"}, {"Result output", "OK"},
                                                                {"Connect method", "TCP"}, {"Destination", ""}}));
        // The codes the run read, each from the reader's scene with its score.
        QStringList scene;
        for (const auto& c : r.cam->sceneCodes())
            scene << QString::fromStdString(c.text);
        QCOMPARE(top->child(1)->text(0), QString("Read Code 1"));
        for (int i = 1; i < top->childCount(); ++i) {
            const QStringList data = rowTexts(top->child(i)->child(0));
            QCOMPARE(data.value(0), QString("Code data"));
            QVERIFY2(scene.contains(data.value(1)), qPrintable(data.value(1)));
            QCOMPARE(rowTexts(top->child(i)->child(1)).value(0), QString("Code score"));
        }
        if (command == "AutoTune")
            testsupport::saveScreen(&page, "tunelog_reader");
    }

    // One trigger-input report per software trigger: the trigger type as mode,
    // whether a grabbing stream took it as the state.
    void readerTriggerReports()
    {
        Reader r("SimReader-G3.json", "127.0.61.5");
        QVERIFY(r.ok());
        CTuneLogForm page(r.device);
        Relay relay(&page);
        QVERIFY(r.set("TriggerType", "SoftTrigger"));
        QVERIFY(r.device->setParamCmdValue("TriggerSoftware"));
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 1);
        QStringList row = rowTexts(page.triggerTree()->topLevelItem(0));
        QVERIFY(!row.takeFirst().isEmpty());
        QCOMPARE(row, (QStringList{"SoftTrigger", "Software", "NotGrabbing"}));
        r.cam->setImageSize(320, 240);
        QVERIFY(r.device->startStream());
        QVERIFY(r.device->setParamCmdValue("TriggerSoftware"));
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 2);
        row = rowTexts(page.triggerTree()->topLevelItem(0));
        row.removeFirst();
        QCOMPARE(row, (QStringList{"SoftTrigger", "Software", "Accepted"}));
        QCOMPARE(page.resultTree()->topLevelItemCount(), 0);
        page.show();
        // Grabbed once the page has settled: a scroll area just shown keeps a scroll bar
        // until its pending events are handled.
        QCoreApplication::processEvents();
        testsupport::saveScreen(&page, "tunelog_triggers");
    }

    // The trigger list keeps its four columns in sight on the narrow page, mode, format
    // and state whole; the time too where the page is wide enough, else it gives way from
    // its date (its tool tip whole). An empty camera log shows no scroll bar.
    void triggerColumnsInSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("timeWhole");
        QTest::newRow("page as built") << 356 << false;
        QTest::newRow("settings area") << 420 << true;
    }
    void triggerColumnsInSight()
    {
        QFETCH(int, width);
        QFETCH(bool, timeWhole);
        Reader r("SimReader-G3.json", "127.0.61.51");
        QVERIFY(r.ok());
        CTuneLogForm page(r.device);
        Relay relay(&page);
        QVERIFY(r.set("TriggerType", "SoftTrigger"));
        QVERIFY(r.device->setParamCmdValue("TriggerSoftware"));
        QTRY_COMPARE(page.triggerTree()->topLevelItemCount(), 1);
        page.resize(width, 735);
        page.show();
        QCoreApplication::processEvents();
        testsupport::saveScreen(&page, QStringLiteral("tunelog_columns_%1").arg(width));
        QTreeWidget* tree = page.triggerTree();
        QHeaderView* header = tree->header();
        const int room = tree->viewport()->width();
        QTreeWidgetItem* row = tree->topLevelItem(0);
        QCOMPARE(row->text(3), QString("NotGrabbing"));
        for (int c = 0; c < 4; ++c) {
            const int caption = header->sectionSizeHint(c);
            const int cells = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c);
            const QString what = QStringLiteral("column '%1' at %2 + %3 px, caption %4, cells %5, list %6 px")
                                     .arg(header->model()->headerData(c, Qt::Horizontal).toString())
                                     .arg(tree->columnViewportPosition(c))
                                     .arg(tree->columnWidth(c))
                                     .arg(caption)
                                     .arg(cells)
                                     .arg(room);
            QVERIFY2(tree->columnViewportPosition(c) + tree->columnWidth(c) <= room, qPrintable(what));
            QVERIFY2(tree->columnWidth(c) >= caption, qPrintable(what));
            if (c > 0 || timeWhole)
                QVERIFY2(tree->columnWidth(c) >= cells, qPrintable(what));
        }
        for (int c = 0; c < 4; ++c)
            QCOMPARE(row->toolTip(c), row->text(c));
        QVERIFY(!tree->horizontalScrollBar()->isVisible());
        // Nothing logged yet: no scroll bar beside or in the camera log.
        QCOMPARE(page.resultTree()->topLevelItemCount(), 0);
        auto* area = page.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        QVERIFY(area);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QVERIFY(!page.resultTree()->verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestTuneLog)
#include "tst_tunelog.moc"
