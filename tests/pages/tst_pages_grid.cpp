// Grid-layout groups, the communication status view with the peers of the page's
// own reader, and one list and one grid page end to end.
#include "PagesFixture.h"

#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Controls/ControlWithDepend.h"
#include "UnitDeviceList/CommunicationStatusDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

using pagetest::Generations;
using Positions = CGroupConfigWithGridLayout::Positions;

namespace {
// Looks up the row widget by its object name, the parameter name plus "_wg", and asks the grid for
// its cell. A row that was not built, or is not in this grid, gives {-1, -1}; without that check
// the zeroed outputs would pass for cell (0, 0).
QPair<int, int> cellOf(CGroupConfigWithGridLayout& group, const QString& name)
{
    QWidget* row = group.findChild<QWidget*>(name + "_wg");
    const int index = row ? group.grid()->indexOf(row) : -1;
    if (index < 0)
        return {-1, -1};
    int r = 0, c = 0, rs = 0, cs = 0;
    group.grid()->getItemPosition(index, &r, &c, &rs, &cs);
    return {r, c};
}
// Reads the peers in the order the tree shows them, so a comparison with its result checks the
// sorting as well as the texts.
QStringList peerRows(CommunicationStatusDialog& view)
{
    QStringList out;
    for (int i = 0; i < view.topItem()->childCount(); ++i)
        out << view.topItem()->child(i)->text(0);
    return out;
}
} // namespace

// Tests that need readers create their own Generations, so parameter values, peers and write logs
// do not carry over from one test to the next. The first two status view tests work on the dialog
// alone and connect no reader.
class TestPagesGrid : public QObject {
    Q_OBJECT
private slots:
    void positionsAndFiller();
    void selectorEntries();
    void radiosCombosAndAngleButton();
    void triggerCommandGroupFollowsSource_data();
    void triggerCommandGroupFollowsSource();
    void statusView_data();
    void statusView();
    void statusDuplicatesAndRemoval();
    void peersOfOwnReaderEndToEnd();
    void peersAnnouncedWhenChannelOpens();
    void listPageEndToEnd();
    void gridPageEndToEnd();
};

void TestPagesGrid::peersAnnouncedWhenChannelOpens()
{
    Generations gens;
    Corvan::GenICam::Sim::SCameraSpec spec;
    spec.description = "SimReader-G2.json";
    spec.interfaceType = Corvan::GenICam::eInterfaceGigE;
    spec.serialNumber = "SIMPEER01";
    spec.ipAddress = "127.0.32.20";
    spec.gateway = "127.0.0.1";
    spec.interfaceIp = "127.0.0.1";
    // The peer belongs to the reader's description before the reader is added, so the test never
    // calls connectPeer: connecting the device alone has to bring the event.
    spec.peers.push_back(Corvan::GenICam::Sim::SPeer{2, "127.0.41.1", 502});
    const QString key = gens.readers.add(spec);
    QVERIFY(!key.isEmpty());
    // The three readers of the fixture are already connected. Emptying the tap here leaves the
    // next event to the fourth reader, which the device comparison below then confirms.
    gens.tap.clear();
    const CRvDevicePtr device = gens.readers.connect(key);
    QVERIFY(device);
    CRvMessagePtr e = gens.tap.waitForEvent();
    QVERIFY(e);
    QCOMPARE(e->getDevice(), device);
    SMsgChannelEvent event;
    QVERIFY(e->parseMsgChannelEvent(event));
    QCOMPARE(event.evtID, 2);
    QCOMPARE(event.evtContent.value("actionID"), QStringLiteral("0"));
    QCOMPARE(event.evtContent.value("IP"), QStringLiteral("127.0.41.1"));
    QCOMPARE(event.evtContent.value("Port"), QStringLiteral("502"));
}

void TestPagesGrid::positionsAndFiller()
{
    Generations gens;
    CGroupConfigWithGridLayout group;
    group.setDevice(gens.devices[3]);
    // The names are given in another order than their cells. Entries come back sorted by row, then
    // column: TriggerSource (0, 0), OcrEnable (0, 1), GainRaw (1, 0), TarLuma (3, 1). Row 2 has no
    // entry and must stay a gap, so TarLuma keeps row 3 instead of moving up.
    group.setGroup("AcquisitionControl", {"GainRaw", "OcrEnable", "TriggerSource", "TarLuma"},
                   Positions{{"OcrEnable", {0, 1}}, {"TriggerSource", {0, 0}}, {"GainRaw", {1, 0}}, {"TarLuma", {3, 1}}});
    QCOMPARE(group.entries(), (QStringList{"TriggerSource", "OcrEnable", "GainRaw", "TarLuma"}));
    QCOMPARE(cellOf(group, "TriggerSource"), qMakePair(0, 0));
    QCOMPARE(cellOf(group, "OcrEnable"), qMakePair(0, 1));
    QCOMPARE(cellOf(group, "GainRaw"), qMakePair(1, 0));
    QCOMPARE(cellOf(group, "TarLuma"), qMakePair(3, 1));
    // Two empty filler labels in the row after the highest.
    int fillers = 0;
    for (int i = 0; i < group.grid()->count(); ++i) {
        auto* label = qobject_cast<QLabel*>(group.grid()->itemAt(i)->widget());
        int r = 0, c = 0, rs = 0, cs = 0;
        group.grid()->getItemPosition(i, &r, &c, &rs, &cs);
        // A filler is told from an ordinary label by its maximum height of 0. The highest row in
        // use is 3, so fillers are expected in row 3 + 1 = 4. Grid items that are not labels give
        // a null pointer in the cast and are passed over.
        if (label && label->maximumHeight() == 0 && r == 4)
            ++fillers;
    }
    QCOMPARE(fillers, 2);
    // Sliders are lock controls; the rest only with ":Lock".
    QCOMPARE(group.lockControls().size(), std::size_t(2));
}

void TestPagesGrid::selectorEntries()
{
    Generations gens;
    CGroupConfigWithGridLayout group;
    group.setDevice(gens.devices[3]);
    // An entry reads parameter&selector&&selector entry, with an optional ":Lock" at the end. The
    // four cover a bound control ahead of any caption, a selector entry that does not exist, a
    // "config" caption, and a locked control below that caption. The keys of Positions repeat the
    // whole entry, suffix included.
    group.setGroup("CommunicationControl",
                   {"CommEnable&CommSelector&&TCPServer", "CommPort&CommSelector&&NoSuchEntry",
                    "config&CommSelector&&TCPClient", "CommEnable&CommSelector&&TCPClient:Lock"},
                   Positions{{"CommEnable&CommSelector&&TCPServer", {0, 0}}, {"CommPort&CommSelector&&NoSuchEntry", {0, 1}},
                             {"config&CommSelector&&TCPClient", {1, 0}}, {"CommEnable&CommSelector&&TCPClient:Lock", {2, 0}}});
    // Only the parameter name is left of each entry, so CommEnable appears twice. The entry that
    // got no row is still listed here, which is why the missing row has to be checked separately.
    QCOMPARE(group.entries(), (QStringList{"CommEnable", "CommPort", "config", "CommEnable"}));
    QVERIFY(!group.findChild<QWidget*>("CommPort_wg")); // the selector does not offer the entry
    // Four entries give two controls: CommPort is dropped, and the caption is counted in
    // captionControls() instead.
    QCOMPARE(group.controls().size(), std::size_t(2));
    auto* before = qobject_cast<CCheckBoxControlWithDepend*>(group.controls()[0]);
    auto* after = qobject_cast<CCheckBoxControlWithDepend*>(group.controls()[1]);
    QVERIFY(before && after);
    const QString name = gens.devices[3]->translateName("CommEnable");
    // With no caption above it, the control has to name its selector entry itself, in the form
    // "name(entry)". Below a caption that addition would only repeat the caption's text.
    QCOMPARE(before->getDisplayName(), name + "(" + gens.devices[3]->translateChildName("CommSelector", "TCPServer") + ")");
    QCOMPARE(after->getDisplayName(), name); // after the first caption: plain name
    QCOMPARE(group.lockControls().size(), std::size_t(1));
    QCOMPARE(group.captionControls().size(), std::size_t(1));
    QVERIFY(group.findChild<QLabel*>("CommSelector_TCPClient_icon"));
    group.show();
    auto* caption = group.findChild<QLabel*>("config");
    QCOMPARE(caption->text(), gens.devices[3]->translateChildName("CommSelector", "TCPClient") + " Config");
    // The selector moved to each control's entry while reading, ending at the entry of
    // the rows right under it.
    QCOMPARE(gens.writes(3), (QStringList{"CommSelector=TCPClient", "CommSelector=TCPServer"}));
}

void TestPagesGrid::radiosCombosAndAngleButton()
{
    Generations gens;
    CGroupConfigWithGridLayout group;
    group.setDevice(gens.devices[3]);
    // TransferHeader gets its tool button through the ":KB_Special" suffix,
    // CodeAngleFilterSelector gets one without a suffix, and TransferTail shows that a plain entry
    // has none. The suffix is not part of the row's object name, hence "TransferHeader_wg" below.
    group.setGroup("G", {"TimeSyncMode", "TriggerSource", "CodeAngleFilterSelector", "TransferHeader:KB_Special", "TransferTail"},
                   Positions{{"TimeSyncMode", {0, 0}}, {"TriggerSource", {0, 1}}, {"CodeAngleFilterSelector", {1, 0}},
                             {"TransferHeader:KB_Special", {2, 0}}, {"TransferTail", {2, 1}}});
    QWidget* radioRow = group.findChild<QWidget*>("TimeSyncMode_wg");
    const auto radios = radioRow->findChildren<QRadioButton*>();
    QCOMPARE(radios.size(), 2);
    QVERIFY(radios[0]->isChecked()); // the first until the camera is read
    QVERIFY(group.findChild<QWidget*>("TriggerSource_wg")->findChild<QComboBox*>());
    QVERIFY(group.findChild<QWidget*>("CodeAngleFilterSelector_wg")->findChild<QToolButton*>("btnKeyboard"));
    QVERIFY(group.findChild<QWidget*>("TransferHeader_wg")->findChild<QToolButton*>("btnKeyboard"));
    QVERIFY(!group.findChild<QWidget*>("TransferTail_wg")->findChild<QToolButton*>("btnKeyboard"));
    // With a selector binding the angle selector gets no tool button.
    CGroupConfigWithGridLayout bound;
    bound.setDevice(gens.devices[3]);
    bound.setGroup("G", {"CodeAngleFilterSelector&RegularExpSelector&&Rule1"},
                   Positions{{"CodeAngleFilterSelector&RegularExpSelector&&Rule1", {0, 0}}});
    QVERIFY(!bound.findChild<QToolButton*>("btnKeyboard"));
    group.show();
    QVERIFY(!testsupport::saveScreen(&group, "pages_grid_group").isEmpty());
}

void TestPagesGrid::triggerCommandGroupFollowsSource_data()
{
    QTest::addColumn<int>("generation");
    // True where the group's visibility must follow TriggerSource; false where the group has to
    // stay visible whatever the source is.
    QTest::addColumn<bool>("ruled");
    QTest::newRow("generation 1 follows") << 1 << true;
    QTest::newRow("generation 3 never") << 3 << false;
}

void TestPagesGrid::triggerCommandGroupFollowsSource()
{
    QFETCH(int, generation);
    QFETCH(bool, ruled);
    Generations gens;
    QWidget host;
    // The host owns the group and, being declared after gens, is destroyed before the readers. The
    // group reports itself visible only while the host is shown, so host.show() has to come before
    // the first visibility check.
    auto* group = new CGroupConfigWithGridLayout(&host);
    group->setDevice(gens.devices[generation]);
    group->setGroup("TransCmdTriggerCtl", {"TransCmdTriggerEnable"}, Positions{{"TransCmdTriggerEnable", {0, 0}}});
    host.show();
    QVERIFY(group->isVisible());
    // Any parameter message runs the rule.
    QVERIFY(gens.cams[generation]->setValueFromOtherClient("GainRaw", "2"));
    CRvMessagePtr m = gens.tap.waitFor("GainRaw");
    QVERIFY(m);
    group->updateParam(m);
    // In generation 1 ruled is true, so the group must disappear; in generation 3 it must remain.
    // Switching the source to "Software" afterwards has to bring the hidden group back, and leaves
    // the other one as it was.
    QTRY_COMPARE(group->isVisible(), !ruled); // "TriggerSource" is "Line0"
    QVERIFY(gens.cams[generation]->setValueFromOtherClient("TriggerSource", "Software"));
    m = gens.tap.waitFor("TriggerSource");
    group->updateParam(m);
    QTRY_VERIFY(group->isVisible());
}

void TestPagesGrid::statusView_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("1") << 1 << "TCP Communication connection equipments" << "TCP connect to ";
    QTest::newRow("2") << 2 << "Serial Communication connection equipments" << "Serial connect to ";
    QTest::newRow("3") << 3 << "PLC Communication connection equipments" << "PLC connect to ";
    QTest::newRow("4") << 4 << "FTP Communication connection equipments" << "FTP connect to ";
    QTest::newRow("5") << 5 << "NetBuilding Communication connection equipments" << "NetBuilding connect to ";
    QTest::newRow("6") << 6 << "TCP Communication connection equipments" << "TCP connect to ";
    QTest::newRow("7") << 7 << "TCP Communication connection equipments" << "TCP connect to ";
    // A kind outside 1 to 7 gets an empty title, and its prefix lacks the leading word but keeps
    // the space before "connect".
    QTest::newRow("other") << 9 << "" << " connect to ";
}

void TestPagesGrid::statusView()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, prefix);
    CommunicationStatusDialog view(kind);
    QCOMPARE(view.topItem()->text(0), title);
    QCOMPARE(view.findChild<QLabel*>("label_Hint")->text(), QStringLiteral("Communication Status Display"));
    view.addConnection("9.0.0.1:502");
    view.addConnection("10.0.0.2:502");
    QCOMPARE(peerRows(view), (QStringList{prefix + "10.0.0.2:502", prefix + "9.0.0.1:502"})); // byte order
}

void TestPagesGrid::statusDuplicatesAndRemoval()
{
    CommunicationStatusDialog view(1);
    view.addConnection("127.0.0.5:5000");
    view.addConnection("127.0.0.5:5000");
    QCOMPARE(view.topItem()->childCount(), 1);
    // Removing a peer that was never added must leave the others alone. The single removal further
    // down empties the list, which also shows that the second, equal add left nothing behind.
    view.removeConnection("127.0.0.9:1");
    QCOMPARE(view.topItem()->childCount(), 1);
    view.removeConnection("127.0.0.5:5000");
    QCOMPARE(view.topItem()->childCount(), 0);
    // The first argument is the page's channel kind, the second the event's ID. The two are
    // numbered differently: kind 1 takes events 0 and 1, while kind 3 takes 2 and 14 but not 1.
    QVERIFY(CBaseSettingWithGridLayout::eventBelongsTo(1, 0) && CBaseSettingWithGridLayout::eventBelongsTo(1, 1));
    QVERIFY(!CBaseSettingWithGridLayout::eventBelongsTo(1, 2));
    QVERIFY(CBaseSettingWithGridLayout::eventBelongsTo(3, 2) && CBaseSettingWithGridLayout::eventBelongsTo(3, 14));
    QVERIFY(!CBaseSettingWithGridLayout::eventBelongsTo(3, 9) && !CBaseSettingWithGridLayout::eventBelongsTo(3, 1));
    QVERIFY(!CBaseSettingWithGridLayout::eventBelongsTo(2, 0));
}

void TestPagesGrid::peersOfOwnReaderEndToEnd()
{
    Generations gens;
    pagetest::GridPage page(gens.devices[3], 1, "Conf/EthernetTConfig.ui");
    pagetest::GridPage plc(gens.devices[3], 3, "Conf/PLCConfig.ui");
    QVERIFY(page.statusView());
    // Takes exactly count events from the tap and hands each to both pages, so each page has to
    // pick out its own. The count must match the peer changes made since the last call, as one
    // event is awaited for each. Processing events at the end lets queued updates arrive.
    auto forward = [&](int count) {
        for (int i = 0; i < count; ++i) {
            CRvMessagePtr e = gens.tap.waitForEvent();
            QVERIFY(e);
            emit page.updateParamSig(e);
            emit plc.updateParamSig(e);
        }
        QCoreApplication::processEvents();
    };
    Corvan::GenICam::Sim::SPeer tcp{1, "127.0.40.7", 5001};
    Corvan::GenICam::Sim::SPeer plcPeer{4, "127.0.40.8", 502};
    gens.cams[3]->connectPeer(tcp);
    gens.cams[3]->connectPeer(plcPeer);
    // ID 0 is one that a page of kind 1 accepts, so only the reader it comes from can keep this
    // peer out of the Ethernet page's list.
    gens.cams[1]->connectPeer(Corvan::GenICam::Sim::SPeer{0, "127.0.40.9", 5002}); // another reader's peer
    forward(3);
    QTRY_COMPARE(peerRows(*page.statusView()), QStringList{"TCP connect to 127.0.40.7:5001"});
    QTRY_COMPARE(peerRows(*plc.statusView()), QStringList{"PLC connect to 127.0.40.8:502"});
    // A disconnection is announced by an event of its own, so one more is forwarded before the row
    // can go. Connecting the same peer again must then bring the row back.
    gens.cams[3]->disconnectPeer(tcp);
    forward(1);
    QTRY_COMPARE(page.statusView()->topItem()->childCount(), 0);
    gens.cams[3]->connectPeer(tcp);
    forward(1);
    page.show();
    QTRY_COMPARE(page.statusView()->topItem()->childCount(), 1);
    QVERIFY(!testsupport::saveScreen(&page, "pages_grid_ethernet_with_peers").isEmpty());
}

void TestPagesGrid::listPageEndToEnd()
{
    Generations gens;
    pagetest::ListPage page(gens.devices[3], "Conf/AutoOptimizeConfig.ui");
    page.show();
    auto* row = page.findChild<QWidget*>("FocusMeterMode_wg");
    QVERIFY(row);
    auto* combo = row->findChild<QComboBox*>();
    // Cleared once the page is built and shown, so that the comparison below sees the combo box's
    // write alone.
    gens.cams[3]->clearWriteLog();
    combo->setCurrentIndex(1);
    QCOMPARE(gens.writes(3), QStringList{"FocusMeterMode=Manual"});
    QVERIFY(gens.cams[3]->setValueFromOtherClient("FocusMeterMode", "Auto"));
    CRvMessagePtr m = gens.tap.waitFor("FocusMeterMode");
    QVERIFY(m);
    emit page.updateParamSig(m);
    QTRY_COMPARE(combo->currentIndex(), 0);
    // Still one write: the other client's change is not logged as a write, and moving the combo
    // box to follow it must not send the value back to the reader.
    QCOMPARE(gens.writes(3).size(), 1);
}

void TestPagesGrid::gridPageEndToEnd()
{
    Generations gens;
    pagetest::GridPage page(gens.devices[3], 2, "Conf/SerialConfig.ui");
    page.show();
    auto* box = page.findChild<QWidget*>("UartEnable_wg")->findChild<QCheckBox*>();
    gens.cams[3]->clearWriteLog();
    // The click toggles the box, so the expected "true" relies on UartEnable being off in the
    // simulated reader at the start.
    box->click();
    QCOMPARE(gens.writes(3), QStringList{"UartEnable=true"});
    auto* edit = page.findChild<QWidget*>("UartResultFormat_wg")->findChild<QLineEdit*>();
    QVERIFY(gens.cams[3]->setValueFromOtherClient("UartResultFormat", "<CodeType>"));
    CRvMessagePtr m = gens.tap.waitFor("UartResultFormat");
    QVERIFY(m);
    emit page.updateParamSig(m);
    QTRY_COMPARE(edit->text(), QStringLiteral("<CodeType>")); // through the group's queued update
    // The count is still the one from the click: text that arrives from the reader must not be
    // written back by the edit field.
    QCOMPARE(gens.writes(3).size(), 1);
}

QTEST_MAIN(TestPagesGrid)
#include "tst_pages_grid.moc"
