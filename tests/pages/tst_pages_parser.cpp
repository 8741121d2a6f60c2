// Page base: parsing of page description files (generation and model sections,
// precedence, "GroupOrder"), file failures, group creation and folding, lock
// refresh, automatic-function re-reads and a repeated start-up.
#include "PagesFixture.h"
#include "UnitCentralWidget/Framework/PageDescription.h"

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

using pagetest::Generations;
using pagetest::GridPage;
using pagetest::ListPage;

namespace {
// Writes `text` as a description file in the scratch program folder; returns its path.
QString writeFile(const QString& name, const QByteArray& text)
{
    QFile f("Conf/" + name);
    // An existing file of the same name is replaced; Sections.ui, Auto.ui and Lock.ui are each
    // written by more than one test.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return "Conf/" + name;
}

// Each generation section names a different group, so the group that appears tells which section
// was read. The model section "B ..." stands before "A ..." in the text, but a Qt JSON object
// orders its keys, so "A ..." comes first. "Undefined" is ordered without a definition, and
// "NotOrdered" is defined without a place in the order.
const QByteArray kSections = R"({
 "V1.2": {"GroupOrder": ["G12"], "General": {"G12": ["OcrEnable"]}},
 "V1.3": {"GroupOrder": ["G13"], "General": {"G13": ["TriggerSource"]}},
 "V1.4": {"GroupOrder": ["G14", "Undefined"],
          "General": {"G14": ["OcrEnable", "TriggerSource"], "NotOrdered": ["GainRaw"]},
          "B SRG3-CR later": {"x": {"G14": ["ExposureTime"]}},
          "A SRG3-CR first": {"x": {"G14": ["TriggerSource", "FocusMeterMode"]}}}
})";
} // namespace

// Writes small description files to the scratch folder, builds list and grid pages from them, and
// compares both the parsed maps and the widgets made. The section is chosen by device generation,
// a matching model section then overrides single groups, and "GroupOrder" decides what is shown.
// Later tests use finished pages to check folding, the refresh timer, re-reads and start-up
// without a connected device. A LogCapture is created before the page it observes, since parsing
// already happens while the page is constructed.
class TestPagesParser : public QObject {
    Q_OBJECT
private slots:
    void sectionForVersion_data();
    void sectionForVersion();
    void generationSections_data();
    void generationSections();
    void modelSectionReplaces();
    void gridModelSectionAndPositions();
    void cellPositionBounds_data();
    void cellPositionBounds();
    void fileFailures_data();
    void fileFailures();
    void listPageFolding();
    void lockTimerAndRefresh();
    void autoFunctionsReread();
    void withoutConnectedDevice();
    void secondInitPageAddsNothing();
};

void TestPagesParser::sectionForVersion_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("section");
    QTest::newRow("1") << 1 << "V1.2";
    QTest::newRow("2") << 2 << "V1.3";
    QTest::newRow("3") << 3 << "V1.4";
    // Code 99 shares section "V1.4" with code 3, so the mapping is not one section for each code.
    QTest::newRow("99") << 99 << "V1.4";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("4") << 4 << "";
}

void TestPagesParser::sectionForVersion()
{
    QFETCH(int, code);
    QFETCH(QString, section);
    // Called on the class itself: the choice of section needs neither a page nor a device.
    QCOMPARE(CBaseSetting::sectionForVersion(code), section);
}

void TestPagesParser::generationSections_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("gen 1 reads V1.2") << 1 << QStringList{"G12"};
    QTest::newRow("gen 2 reads V1.3") << 2 << QStringList{"G13"};
    QTest::newRow("gen 3 reads V1.4") << 3 << QStringList{"G14"};
}

// Builds a page for the device of each generation from the same file, so a different result can
// only come from the choice of section.
void TestPagesParser::generationSections()
{
    QFETCH(int, generation);
    QFETCH(QStringList, groups);
    Generations gens;
    const QString path = writeFile("Sections.ui", kSections);
    LogCapture log;
    ListPage page(gens.devices[generation], path);
    QStringList made;
    for (CGroupConfig* g : page.groups())
        made << g->groupName();
    QCOMPARE(made, groups);
    // "Undefined" is ordered but defined nowhere; "NotOrdered" is defined but never shown: no error.
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] Parse"), 0);
    // A file with only "V1.4" leaves generations 1 and 2 empty.
    ListPage only14(gens.devices[generation], writeFile("Only14.ui", R"({"V1.4": {"GroupOrder": ["G"], "General": {"G": ["TriggerSource"]}}})"));
    // Generations 1 and 2 do not fall back to a section of another generation: without their own
    // they show no group.
    QCOMPARE(only14.groupCount(), generation == 3 ? 1 : 0);
}

void TestPagesParser::modelSectionReplaces()
{
    Generations gens;
    ListPage page(gens.devices[3], writeFile("Sections.ui", kSections));
    // The first model section by name replaces the "General" list; the later one is not read.
    QCOMPARE(page.groupMap().value("G14"), (QStringList{"TriggerSource", "FocusMeterMode"}));
    // The model section lists only "G14", so this "General" list survives: the replacement works
    // group by group, not for the section as a whole.
    QCOMPARE(page.groupMap().value("NotOrdered"), QStringList{"GainRaw"});
    // The order is kept as written, including the name without a definition; that name is dropped
    // only when groups are made, hence a count of 1 below.
    QCOMPARE(page.groupOrder(), (QStringList{"G14", "Undefined"}));
    QCOMPARE(page.groupCount(), 1);
    // keys() comes sorted by name, which is why FocusMeterMode leads here although the file lists
    // TriggerSource first.
    QCOMPARE(page.groups()[0]->controls().keys(), (QStringList{"FocusMeterMode", "TriggerSource"}));
    // Generation 2 has another identification: "General" only.
    ListPage g2(gens.devices[2], writeFile("G2.ui", R"({"V1.3": {"GroupOrder": ["G"], "General": {"G": ["TriggerSource"]},
        "SRG3-CR": {"x": {"G": ["GainRaw"]}}}})"));
    QCOMPARE(g2.groupMap().value("G"), QStringList{"TriggerSource"});
}

void TestPagesParser::gridModelSectionAndPositions()
{
    Generations gens;
    // In a grid file an entry is an object with a cell position, and the model section holds its
    // groups directly, without the extra level the list files have. The "General" entry GainRaw
    // has no "y", but this group is replaced as a whole.
    const QString path = writeFile("Grid.ui", R"({"V1.4": {"GroupOrder": ["G"],
        "General": {"G": {"OcrEnable": {"x": 0, "y": 0}, "GainRaw": {"x": 1}}},
        "SRG3-CR": {"G": {"TriggerSource": {"x": 2, "y": 1}, "FocusMeterMode": {"x": "1", "y": 0.5}}}}})");
    GridPage page(gens.devices[3], 1, path);
    const QVector<SGridEntry> entries = page.gridMap().value("G");
    // Two entries and not four: the model's cells replace the "General" ones instead of being
    // added to them.
    QCOMPARE(entries.size(), 2);
    // Entries follow the sorted keys of the JSON object, so FocusMeterMode is first although the
    // file names it second.
    QCOMPARE(entries[0].entry, QStringLiteral("FocusMeterMode"));
    QCOMPARE(entries[0].x, 0); // not a whole number: 0
    // Here the file has 0.5: a fraction is not rounded but gives 0, just as the quoted "1" does
    // for x.
    QCOMPARE(entries[0].y, 0);
    QCOMPARE(entries[1].entry, QStringLiteral("TriggerSource"));
    QCOMPARE(entries[1].x, 2);
    QCOMPARE(entries[1].y, 1);
    QCOMPARE(page.gridGroups().size(), std::size_t(1));
    QVERIFY(page.statusView());
}

// Probes both ends of the int range and one step past each: 2147483647 is taken as it is,
// 2147483648 gives 0.
void TestPagesParser::cellPositionBounds_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole") << QByteArray("7") << 7;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    QTest::newRow("largest int") << QByteArray("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not be an int expression.
    QTest::newRow("smallest int") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("past int") << QByteArray("2147483648") << 0;
    QTest::newRow("below int") << QByteArray("-2147483649") << 0;
    QTest::newRow("huge") << QByteArray("1e97") << 0;
    QTest::newRow("huge negative") << QByteArray("-1e300") << 0;
    // What counts is the value and not the spelling: 4.0 is whole and gives 4, while 0.5 gives 0.
    QTest::newRow("whole as fraction") << QByteArray("4.0") << 4;
    QTest::newRow("fraction") << QByteArray("0.5") << 0;
}

// Parsed on its own: a value outside int is no position (and converting it would be undefined).
void TestPagesParser::cellPositionBounds()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    SPageDescription d;
    QVERIFY(PageDescription::parse(R"({"V1.4": {"General": {"G": {"E": {"x": )" + value + R"(, "y": 1}}}}})", 3,
                                   QString(), d));
    const QVector<SGridEntry> entries = d.grid.value("G");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].x, expected);
    // The valid y must come through even when x is refused, so a bad coordinate costs neither the
    // entry nor its other coordinate.
    QCOMPARE(entries[0].y, 1);
}

void TestPagesParser::fileFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty name: missing file
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("missing") << "Missing.ui" << QByteArray() << QStringList{"[ERROR] Read Missing.ui the failed."};
    QTest::newRow("empty") << "Empty.ui" << QByteArray("")
                           << QStringList{"[ERROR] Parse data process config file content the failed."};
    // Broken text logs two lines, the JSON error and then the general one; the empty file above
    // expects the general line.
    QTest::newRow("invalid") << "Invalid.ui" << QByteArray("{ not json")
                             << QStringList{"[ERROR] Parse json the error.",
                                            "[ERROR] Parse data process config file content the failed."};
}

void TestPagesParser::fileFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, logged);
    Generations gens;
    QString path = "Conf/" + name;
    // The "missing" row must reach the pages without a file on disk, so nothing is written for it.
    if (name != "Missing.ui")
        path = writeFile(name, content);
    LogCapture log;
    ListPage page(gens.devices[3], path);
    GridPage grid(gens.devices[3], 1, path);
    QCOMPARE(page.groupCount(), 0);
    QVERIFY(grid.gridGroups().empty());
    const QStringList lines = log.take();
    // The list page and the grid page each read the same file, so every expected line appears
    // twice.
    for (const QString& text : logged)
        QCOMPARE(LogCapture::countContaining(lines, text), 2);
}

void TestPagesParser::listPageFolding()
{
    Generations gens;
    ListPage page(gens.devices[3], writeFile("Three.ui", R"({"V1.4": {"GroupOrder": ["A", "B", "C"],
        "General": {"A": ["OcrEnable"], "B": ["TriggerSource"], "C": ["GainRaw"]}}})"));
    QCOMPARE(page.groupCount(), 3);
    // On start-up the first group is open and the others are folded.
    QVERIFY(page.groups()[0]->isExpanded());
    QVERIFY(!page.groups()[1]->isExpanded());
    QVERIFY(!page.groups()[2]->isExpanded());
    // sigVisible of one group folds the others.
    page.groups()[1]->setExpand(true);
    // Emitted by hand in place of a user's click: the page listens to this signal and folds every
    // group but the sender.
    emit page.groups()[1]->sigVisible(page.groups()[1], true);
    QVERIFY(!page.groups()[0]->isExpanded());
    QVERIFY(page.groups()[1]->isExpanded());
}

void TestPagesParser::lockTimerAndRefresh()
{
    Generations gens;
    ListPage none(gens.devices[3], writeFile("NoLock.ui", R"({"V1.4": {"GroupOrder": ["A"], "General": {"A": ["OcrEnable", "TriggerSource"]}}})"));
    none.show();
    // A page without lock controls leaves its timer off even while shown, so it causes no periodic
    // reads.
    QVERIFY(!none.lockTimer().isActive());
    ListPage page(gens.devices[3], writeFile("Lock.ui", R"({"V1.4": {"GroupOrder": ["A", "B"],
        "General": {"A": ["OcrEnable", "TarLuma"], "B": ["TriggerSource:Lock", "FocusPosition"]}}})"));
    page.show();
    QVERIFY(page.lockTimer().isActive());
    QCOMPARE(page.lockTimer().interval(), 1000);
    auto* tarLuma = page.groups()[0]->findChild<QWidget*>("TarLuma_wg")->findChild<QSpinBox*>();
    auto* focus = page.groups()[1]->findChild<QWidget*>("FocusPosition_wg")->findChild<QSpinBox*>();
    QVERIFY(tarLuma && focus);
    QVERIFY(gens.cams[3]->setValueFromOtherClient("TarLuma", "77"));
    QVERIFY(gens.cams[3]->setValueFromOtherClient("FocusPosition", "321"));
    // The timer's slot is called directly, so the test does not have to wait for the 1000 ms
    // interval.
    page.onExistLockParamUpdate(); // one tick refreshes the lock controls of every group
    QCOMPARE(tarLuma->value(), 77);
    QCOMPARE(focus->value(), 321);
    page.hide();
    // Hiding the page stops the timer, so a page out of sight does not keep polling the device.
    QVERIFY(!page.lockTimer().isActive());
}

void TestPagesParser::autoFunctionsReread()
{
    Generations gens;
    ListPage page(gens.devices[3], writeFile("Auto.ui", R"({"V1.4": {"GroupOrder": ["A"], "General": {"A": ["OcrEnable"]}}})"));
    page.show();
    auto* box = page.findChild<QWidget*>("OcrEnable_wg")->findChild<QCheckBox*>();
    QVERIFY(!box->isChecked());
    QVERIFY(gens.cams[3]->setValueFromOtherClient("OcrEnable", "true"));
    page.onEventUpdataProperty("AutoFocus");
    // Still unchecked although the camera already holds "true": neither the change itself nor
    // "AutoFocus" refreshed the box, so the tick seen after "AutoLight" comes from that re-read.
    QVERIFY(!box->isChecked());
    page.onEventUpdataProperty("AutoLight");
    QVERIFY(box->isChecked());
}

void TestPagesParser::withoutConnectedDevice()
{
    Generations gens;
    const QString path = writeFile("Auto.ui", R"({"V1.4": {"GroupOrder": ["A"], "General": {"A": ["OcrEnable"]}}})");
    // Closed before the pages exist, so they are constructed on a device that is present but not
    // connected. They must come up empty and still survive retranslateUi, as must the page with a
    // null device.
    gens.devices[3]->closeDevice(true);
    ListPage page(gens.devices[3], path);
    GridPage grid(gens.devices[3], 3, path);
    page.retranslateUi();
    grid.retranslateUi();
    QCOMPARE(page.groupCount(), 0);
    // With a connected device a grid page has its status view, as gridModelSectionAndPositions
    // checks; here it must be absent.
    QVERIFY(!grid.statusView());
    ListPage noDevice(nullptr, path);
    noDevice.retranslateUi();
    QCOMPARE(noDevice.groupCount(), 0);
}

void TestPagesParser::secondInitPageAddsNothing()
{
    Generations gens;
    const QString path = writeFile("Lock.ui", R"({"V1.4": {"GroupOrder": ["A", "B"],
        "General": {"A": ["OcrEnable"], "B": ["TriggerSource"]}}})");
    ListPage page(gens.devices[3], path);
    // The page already has its groups from construction, so this is the repeated call. It must not
    // append to the group order or create more widgets.
    page.initPage(path, page.pageLayout());
    QCOMPARE(page.groupCount(), 2);
    QCOMPARE(page.groupOrder().size(), 2);
    // Counts the widgets themselves and not the page's own list, so a duplicate group left behind
    // as a child would be found.
    QCOMPARE(page.findChildren<CGroupConfig*>().size(), 2);
    GridPage grid(gens.devices[3], 1, writeFile("GridTwice.ui", R"({"V1.4": {"GroupOrder": ["A"],
        "General": {"A": {"OcrEnable": {"x": 0, "y": 0}}}}})"));
    grid.initPage("Conf/GridTwice.ui", grid.pageLayout());
    QCOMPARE(grid.gridGroups().size(), std::size_t(1));
    QCOMPARE(grid.findChildren<CommunicationStatusDialog*>().size(), 1);
    // Updates are handled once: the queued connection is unique.
    auto* box = page.findChild<QWidget*>("OcrEnable_wg")->findChild<QCheckBox*>();
    int toggles = 0;
    connect(box, &QCheckBox::toggled, [&toggles] { ++toggles; });
    CRvMessagePtr m = nullptr;
    gens.tap.clear();
    QVERIFY(gens.cams[3]->setValueFromOtherClient("OcrEnable", "true"));
    m = gens.tap.waitFor("OcrEnable");
    QVERIFY(m);
    // The handler is connected through the queue, so nothing has changed when emit returns; the
    // check below runs the event loop until the box has followed.
    emit page.updateParamSig(m);
    QTRY_COMPARE(toggles, 1);
    // Runs whatever is still queued before the count is read once more.
    QCoreApplication::processEvents();
    QCOMPARE(toggles, 1);
    // Setting the box from a camera message must not be taken for user input: no write of
    // OcrEnable goes back to the device.
    QVERIFY(gens.writes(3).filter("OcrEnable").isEmpty());
}

QTEST_MAIN(TestPagesParser)
#include "tst_pages_parser.moc"
