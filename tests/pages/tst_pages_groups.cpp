// List-form parameter groups: entry suffixes and control kinds, nested
// categories, skipped entries, repeated names, update routing, folding.
#include "PagesFixture.h"

#include "LogCapture.h"

#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Dialogs/UndisplayCharKeyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using pagetest::Generations;

// Builds CGroupConfig panels from lists of entry strings on devices of the Generations fixture and
// checks the rows, controls and nested groups that come out. A group gets its device before its
// entries, because setGroup builds nothing without one. For updates, a value is changed through
// gens.cams, the resulting message is awaited at gens.tap and then handed to group.updateParam by
// hand, so the test decides what the group sees and when. The last two tests go through a whole
// ListPage read from a description file instead.
class TestPagesGroups : public QObject {
    Q_OBJECT
private slots:
    // Runs before the tests because QSignalSpy stores signal arguments by meta type;
    // commandRequestsReachThePage spies on signPushButtonClicked and reads its second argument.
    void initTestCase() { qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr"); }
    void entryKinds_data();
    void entryKinds();
    void nestedCategories();
    void skippedAndDiscarded();
    void repeatedName();
    void updateRouting();
    void foldingAndHeaderless();
    void commandRequestsReachThePage();
    void membersOfAPageAreBounded();
};

// Each row gives an entry as a description file would spell it, the bare name left after its
// suffixes, the control class, whether it counts as a lock control, and the keyboard variant. The
// string rows share one parameter, so only the suffix can cause their differences.
void TestPagesGroups::entryKinds_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("keyboardKind"); // -1: no keyboard button
    QTest::newRow("lock suffix") << "FocusPosition:Lock" << "FocusPosition" << "CSliderIntControl" << true << -1;
    // Carries no ":Lock", yet a lock control is expected: for a float the kind of the parameter
    // decides, not the suffix.
    QTest::newRow("float always lock") << "GainRaw" << "GainRaw" << "CSliderDoubleControl" << true << -1;
    QTest::newRow("hex integer") << "TestHexInt" << "TestHexInt" << "CLineEditControl" << false << -1;
    QTest::newRow("ip integer locked") << "NTPServerIPAddress:Lock" << "NTPServerIPAddress" << "CLineEditControl" << true << -1;
    QTest::newRow("enum") << "TriggerSource" << "TriggerSource" << "CComboBoxControl" << false << -1;
    QTest::newRow("bool") << "OcrEnable" << "OcrEnable" << "CCheckBoxControl" << false << -1;
    QTest::newRow("command") << "ResultStatisticsReset" << "ResultStatisticsReset" << "CPushButtonControl" << false << -1;
    QTest::newRow("string default keyboard") << "CmdTriggerString" << "CmdTriggerString" << "CLineEditControl" << false << 0;
    QTest::newRow("string KB_Format") << "CmdTriggerString:KB_Format" << "CmdTriggerString" << "CLineEditControl" << false << 2;
    QTest::newRow("string KB_Result") << "CmdTriggerString:KB_Result" << "CmdTriggerString" << "CLineEditControl" << false << 1;
    QTest::newRow("string NOKeyboard") << "CmdTriggerString:NOKeyboard" << "CmdTriggerString" << "CLineEditControl" << false << -1;
    // With both suffixes, ":Lock" wins and ":NOKeyboard" has no effect, so the keyboard button
    // stays with the default layout (kind 0), unlike the row above.
    QTest::newRow("lock found before NOKeyboard") << "CmdTriggerString:NOKeyboard:Lock" << "CmdTriggerString"
                                                  << "CLineEditControl" << true << 0;
}

// Builds a group of one entry and looks at it from three sides: the control's class, its place
// among the lock controls, and the row widget with its optional keyboard button.
void TestPagesGroups::entryKinds()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(bool, lock);
    QFETCH(int, keyboardKind);
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    group.setGroup("AcquisitionControl", {entry});
    QVERIFY(group.hasControls());
    // Entries are kept without their suffixes; the lookups below, by control key and by row name,
    // rely on the bare name.
    QCOMPARE(group.entries(), QStringList{name});
    CBaseControl* c = group.controls().value(name);
    QVERIFY(c);
    QCOMPARE(QString(c->metaObject()->className()), control);
    // Held in a local so that begin() and end() come from the same container even if the call
    // returns a copy.
    const auto locks = group.lockControls();
    QCOMPARE(std::find(locks.begin(), locks.end(), c) != locks.end(), lock);
    QWidget* row = group.findChild<QWidget*>(name + "_wg");
    QVERIFY(row);
    // The group is not shown yet, so its layout may not have given the row its final size; a
    // maximum height of 35 is accepted as well.
    QCOMPARE(row->height() == 35 || row->maximumHeight() == 35, true);
    auto* button = row->findChild<QToolButton*>("btnKeyboard");
    QCOMPARE(button != nullptr, keyboardKind >= 0);
    if (button) {
        auto* edit = qobject_cast<CLineEditControl*>(c);
        QVERIFY(edit && edit->keyboardDialog());
        const int keys = edit->keyboardDialog()->findChildren<QToolButton*>().size();
        // The number of tool buttons tells the keyboards apart: kind 0 has 6, kind 1 has 11 and
        // kind 2 has 14. "CmdTriggerString:KB_Result" is kind 1, so 11 are expected.
        QCOMPARE(keys, keyboardKind == 0 ? 6 : keyboardKind == 1 ? 11 : 14);
    }
    group.show();
    QVERIFY(c->isShown());
    // Building and showing a row must read from the device without writing the parameter back to
    // it.
    QVERIFY(gens.writes(3).filter(name + "=").isEmpty());
}

void TestPagesGroups::nestedCategories()
{
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    // One plain parameter and two categories: each category becomes a nested group in entry order,
    // so index 0 below is TimeSyncControl.
    group.setGroup("TestControl", {"OcrEnable", "TimeSyncControl", "TestNested"});
    QCOMPARE(group.nestedGroups().size(), std::size_t(2));
    CGroupConfig* timeSync = group.nestedGroups()[0];
    QCOMPARE(timeSync->groupName(), QStringLiteral("TimeSyncControl"));
    QVERIFY(timeSync->controls().contains("NTPSynInterval"));
    // Nested lock controls count for the parent, each once.
    const auto locks = group.lockControls();
    QVERIFY(std::find(locks.begin(), locks.end(), timeSync->controls().value("NTPSynInterval")) != locks.end());
    // Asking again must give the same number; a call that appended the nested controls to a stored
    // list would grow it each time.
    QCOMPARE(group.lockControls().size(), locks.size());
    // A group holding only a category reports no controls.
    CGroupConfig onlyCategory;
    onlyCategory.setDevice(gens.devices[3]);
    onlyCategory.setGroup("TestControl", {"TestNested"});
    QVERIFY(!onlyCategory.hasControls());
}

void TestPagesGroups::skippedAndDiscarded()
{
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    // The usable entry stands last on purpose: the two skipped ones before it must neither leave
    // an empty row nor end the building of the list.
    group.setGroup("TestControl", {"TestNotImplementedBool", "NoSuchFeature", "OcrEnable"});
    QVERIFY(!group.findChild<QWidget*>("TestNotImplementedBool_wg"));
    QVERIFY(!group.findChild<QWidget*>("NoSuchFeature_wg"));
    QCOMPARE(group.controls().keys(), QStringList{"OcrEnable"});
    CGroupConfig none;
    none.setDevice(gens.devices[3]);
    none.setGroup("TestControl", {"TestNotImplementedBool"});
    QVERIFY(!none.hasControls());
    // Not built without a device.
    CGroupConfig noDevice;
    noDevice.setGroup("TestControl", {"OcrEnable"});
    QVERIFY(!noDevice.isBuilt());
}

// Naming a parameter twice gives two row widgets, but controls() is keyed by name and holds one
// item. An update therefore has to reach both rows by another way than that map.
void TestPagesGroups::repeatedName()
{
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    group.setGroup("DeviceControl", {"OcrEnable", "OcrEnable"});
    const auto rows = group.findChildren<QWidget*>("OcrEnable_wg");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(group.controls().size(), 1);
    group.show();
    QVERIFY(gens.cams[3]->setValueFromOtherClient("OcrEnable", "true"));
    CRvMessagePtr m = gens.tap.waitFor("OcrEnable");
    QVERIFY(m);
    group.updateParam(m);
    for (QWidget* row : rows)
        QVERIFY(row->findChild<QCheckBox*>()->isChecked()); // both rows follow
}

void TestPagesGroups::updateRouting()
{
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    group.setGroup("UserSetControl", {"TarLuma", "TimeSyncControl"});
    group.show();
    auto* spin = group.findChild<QWidget*>("TarLuma_wg")->findChild<QSpinBox*>();
    auto* nestedSpin = group.findChild<QWidget*>("NTPSynInterval_wg")->findChild<QDoubleSpinBox*>();
    // A nested parameter is no entry of the parent: ignored.
    const double shown = nestedSpin->value();
    // The camera is set to 90 next; if the box showed 90 already, the later check that it did not
    // change would prove nothing.
    QVERIFY(shown != 90.0);
    QVERIFY(gens.cams[3]->setValueFromOtherClient("NTPSynInterval", "90"));
    CRvMessagePtr m = gens.tap.waitFor("NTPSynInterval");
    QVERIFY(m);
    group.updateParam(m);
    QCOMPARE(nestedSpin->value(), shown);
    QVERIFY(!group.isHidden());
    // "UserSetSave" reaches the controls: the group recomputes its visibility from them.
    group.hide();
    // Drops messages collected so far, so the wait below can only be met by the one this command
    // causes.
    gens.tap.clear();
    QVERIFY(gens.devices[3]->setParamCmdValue("UserSetSave"));
    m = gens.tap.waitFor("UserSetSave");
    QVERIFY(m);
    group.updateParam(m);
    QVERIFY(!group.isHidden());
    // An entry's own update is followed.
    QVERIFY(gens.cams[3]->setValueFromOtherClient("TarLuma", "99"));
    m = gens.tap.waitFor("TarLuma");
    QVERIFY(m);
    group.updateParam(m);
    QCOMPARE(spin->value(), 99);
    // A message of another device is ignored.
    QVERIFY(gens.cams[1]->setValueFromOtherClient("TarLuma", "11"));
    m = gens.tap.waitFor("TarLuma");
    // Both devices have a TarLuma, so the sender is checked first: the message must be of device 1
    // for the unchanged 99 below to show filtering by device and not by name.
    QVERIFY(m && m->getDevice() == gens.devices[1]);
    group.updateParam(m);
    QCOMPARE(spin->value(), 99);
}

void TestPagesGroups::foldingAndHeaderless()
{
    Generations gens;
    CGroupConfig group;
    group.setDevice(gens.devices[3]);
    group.setGroup("AcquisitionControl", {"TriggerSource"});
    group.show();
    auto* title = group.findChild<QLabel*>("label_groupName");
    auto* hint = group.findChild<QLabel*>("label_groupName_2");
    QCOMPARE(title->text(), gens.devices[3]->translateName("AcquisitionControl"));
    QVERIFY(group.findChild<QLabel*>("AcquisitionControl_icon"));
    // Folding is driven by real clicks: one on the title folds the frame, one on the hint text
    // unfolds it, and the hint names what the next click does.
    QTest::mouseClick(title, Qt::LeftButton);
    QVERIFY(group.paramsFrame()->isHidden());
    QCOMPARE(hint->text(), QStringLiteral("Click to expand"));
    QCOMPARE(group.findChild<QLabel*>("label_icon")->property("Expand").toInt(), 0);
    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(!group.paramsFrame()->isHidden());
    QCOMPARE(hint->text(), QStringLiteral("Click to collapse"));
    group.hideTitleBar();
    // Without its title bar a group can no longer be folded: the same click that folded it above
    // now leaves the frame open.
    QTest::mouseClick(title, Qt::LeftButton);
    QVERIFY(!group.paramsFrame()->isHidden());
    QVERIFY(!testsupport::saveScreen(&group, "pages_list_group").isEmpty());
}

void TestPagesGroups::commandRequestsReachThePage()
{
    Generations gens;
    QFile f("Conf/Cmd.ui");
    f.open(QIODevice::WriteOnly);
    f.write(R"({"V1.4": {"GroupOrder": ["A"], "General": {"A": ["AutoTune", "TriggerSource"]}}})");
    f.close();
    pagetest::ListPage page(gens.devices[3], "Conf/Cmd.ui");
    QSignalSpy spy(&page, &CBaseSetting::signPushButtonClicked);
    page.show();
    page.findChild<QWidget*>("AutoTune_wg")->findChild<QPushButton*>()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("AutoTune"));
    // The click ends as a signal carrying the parameter name; the group itself writes nothing to
    // the device, so whoever receives the signal has to carry the command out.
    QVERIFY(gens.writes(3).filter("AutoTune").isEmpty());
}

// A description naming more than a page builds: the first 256 members (the groups
// among them) make the page, the rest is left out with one log line.
void TestPagesGroups::membersOfAPageAreBounded()
{
    Generations gens;
    QByteArray many;
    // Group A counts as the first member, which leaves room for 255 of its 300 entries: 1 + 255 =
    // 256. The other 45 and the whole of group B fall past the bound.
    for (int i = 0; i < 300; ++i)
        many += QByteArray(i ? "," : "") + "\"OcrEnable\"";
    QFile f("Conf/Many.ui");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"V1.4": {"GroupOrder": ["A", "B"], "General": {"A": [)" + many + R"(], "B": ["TriggerSource"]}}})");
    f.close();
    LogCapture log;
    pagetest::ListPage page(gens.devices[3], "Conf/Many.ui");
    QCOMPARE(page.groupCount(), 1);
    QCOMPARE(page.findChildren<QWidget*>("OcrEnable_wg").size(), 255);
    QVERIFY(!page.findChild<QWidget*>("TriggerSource_wg"));
    QCOMPARE(LogCapture::countContaining(log.take(), "Many.ui: more than 256 members, the rest is left out."), 1);
}

// Widgets need a QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPagesGroups)
#include "tst_pages_groups.moc"
