// Parameter groups, configuration columns and the paged overview on simulated readers.
#include "MultiCfgFixture.h"

#include "Screens.h"
#include "SimReaders.h"

#include "UnitMultiConfig/MultiControl.h"
#include "UnitMultiConfig/ConfigBase.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigShowForm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

using namespace mctest;

namespace {

// The type has to be set before isFloat() is asked, because the answer decides which value field
// is filled. An integer is passed as a double too, which holds numbers such as 70000 exactly.
SMultiCfgParamNode node(const char* name, const char* type, int id, double value = 0)
{
    SMultiCfgParamNode n;
    n.name = name;
    n.type = type;
    n.nodeId = uint8_t(id);
    if (n.isFloat())
        n.value.floatValue = value;
    else
        n.value.intValue = int64_t(value);
    return n;
}

// Simulated readers with open devices; each gets `configs` configurations.
struct Readers {
    // Declared first and therefore destroyed last: the device pointers below are released before
    // the simulated readers they came from.
    testsupport::SimReaders readers;
    QStringList keys;
    QList<CRvDevicePtr> devices;

    // Stops at the first reader that does not connect or refuses a configuration. keys and devices
    // are filled together, and only after full success, so the same index means the same reader in
    // both.
    bool open(int count, int configs)
    {
        for (int i = 0; i < count; ++i) {
            const QString key = readers.addGigE(qPrintable(QString("CO%1").arg(i)), qPrintable(QString("127.0.0.%1").arg(61 + i)));
            CRvDevicePtr d = readers.connect(key);
            if (!d)
                return false;
            // With the device's own update thread stopped, a test sends its parameter updates by
            // hand through paramUpdate().
            d->stopParamUpdateThread();
            // Counting starts at 1 because a fresh reader already has one configuration: open(2,
            // 3) adds two to each reader, and open(1, 1) adds none.
            for (int c = 1; c < configs; ++c)
                if (!d->getMultiCfgManager()->addNewConfig())
                    return false;
            keys << key;
            devices << d;
        }
        return true;
    }
    std::shared_ptr<CMultiCfgManager> model(int i) { return devices[i]->getMultiCfgManager(); }
    // Records of the first device's configuration 0.
    bool firstConfiguration(SMultiCfgParamList& list, SMultiCfgInfo& info)
    {
        std::vector<SMultiCfgInfo> infos;
        model(0)->getAllMultiConfig(infos);
        if (infos.empty() || !model(0)->getMultiConfigByIndex(list, 0))
            return false;
        info = infos[0];
        return true;
    }
    Corvan::GenICam::Sim::CSimulatedCameraPtr sim(int i) { return readers.camera(keys[i]); }
};

// One column per configuration of the device, in mode 1 with the configure page.
QList<CConfigGroup*> columnsOf(Readers& r, int i, QWidget* host)
{
    // Parameter lists and infos are parallel: entry c of both describes configuration c. The
    // columns are children of host, which deletes them, so callers declare host after the Readers
    // object to have the columns go before the devices.
    std::vector<SMultiCfgParamList> lists;
    std::vector<SMultiCfgInfo> infos;
    r.model(i)->getAllMultiConfigParam(lists);
    r.model(i)->getAllMultiConfig(infos);
    QList<CConfigGroup*> out;
    auto* layout = host->layout() ? host->layout() : new QHBoxLayout(host);
    for (std::size_t c = 0; c < lists.size(); ++c) {
        auto* column = new CConfigGroup(host);
        // The device has to be set before init(), since the rows depend on what its camera offers;
        // a column without a device gets no rows at all.
        column->setDevice(r.devices[i]);
        column->init(lists[c], infos[c], false);
        column->setMode(1);
        column->showConfigurePage();
        layout->addWidget(column);
        out << column;
    }
    return out;
}

// Gives one letter per column: C or U for ticked or unticked, in lower case when the box is
// disabled. "cUU" therefore means that the first of three boxes is ticked and locked while the
// other two can be clicked.
QString checks(const QList<CConfigGroup*>& columns, bool configure)
{
    QString out;
    for (CConfigGroup* c : columns) {
        QCheckBox* box = configure ? c->configureCheckBox() : c->switchCheckBox();
        out += box->isChecked() ? (box->isEnabled() ? "C" : "c") : (box->isEnabled() ? "U" : "u");
    }
    return out;
}

}  // namespace

// Each test opens its own simulated readers as locals, so configurations and values do not carry
// over from one test to the next. The signal hub and the device manager are shared by the whole
// process, which is why several tests use two readers to show that one does not disturb the other.
class TestMultiColumns : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the setting holds for the whole run.
    void initTestCase() { CMultiCfgManager::setTraceFileEnabled(false); }

    void groupRowsInNodeOrderSkippingWhatTheCameraLacks()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgGroup group;
        group.groupName = "Trigger";
        group.groupId = 2;
        // The ids are deliberately out of order: 3, 1, 2, 0 and so on have to come out as 0, 1, 2,
        // 3. paramNames() keeps all eight nodes in that order, while rowNames() lists just the
        // four that got a control.
        group.params = {node("Gamma", "Float", 3, 1.5),          node("LineDebounceTime", "Integer", 1, 70000),
                        node("TriggerType", "Enumeration", 2),   node("NoSuchFeature", "Integer", 0),
                        node("ExposureTime", "Integer", 4),      node("DeviceUserID", "String", 5),
                        node("CodeRegionMatchEnable", "Boolean", 6, 1), node("GainRaw", "float", 7)};
        CConfigBase base;
        base.setDevice(r.devices[0]);
        base.init(group, false);
        QCOMPARE(base.paramNames(), (QStringList{"NoSuchFeature", "LineDebounceTime", "TriggerType", "Gamma",
                                                 "ExposureTime", "DeviceUserID", "CodeRegionMatchEnable", "GainRaw"}));
        QCOMPARE(base.rowNames(), (QStringList{"LineDebounceTime", "TriggerType", "Gamma", "CodeRegionMatchEnable"}));
        QVERIFY(qobject_cast<CIntControl*>(base.control("LineDebounceTime")));
        QVERIFY(qobject_cast<CDoubleControl*>(base.control("Gamma")));
        QVERIFY(qobject_cast<CEnumControl*>(base.control("TriggerType")));
        QVERIFY(qobject_cast<CBoolControl*>(base.control("CodeRegionMatchEnable")));
        QVERIFY(!base.groupFrame()->isHidden());
        // This comparison alone would also hold if translateName() handed its argument back
        // unchanged; the next check rules that out.
        QCOMPARE(base.findChild<QLabel*>("label_groupName")->toolTip(), r.devices[0]->translateName("Trigger"));
        QVERIFY(base.findChild<QLabel*>("label_groupName")->toolTip() != "Trigger");  // the package names the group
        QCOMPARE(base.control("LineDebounceTime")->valueLabel()->text(), QString("70000"));
        // A second init builds no further rows.
        base.init(group, false);
        QCOMPARE(base.rowNames().size(), 4);
    }

    void headerlessGroupAndCollapse()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgGroup group;
        group.params = {node("Gamma", "Float", 1, 1)};
        CConfigBase nameless;
        nameless.setDevice(r.devices[0]);
        nameless.init(group, false);
        // isHidden() is used because the widget has not been shown: isVisible() would be false for
        // each child here, whether the frame was hidden on purpose or not. Without a name the
        // header goes, but the row stays.
        QVERIFY(nameless.groupFrame()->isHidden());
        QCOMPARE(nameless.rowNames(), QStringList{"Gamma"});

        group.groupName = "Exposure";
        CConfigBase base;
        base.setDevice(r.devices[0]);
        base.init(group, false);
        base.show();
        // isVisible() below is true only when the whole chain of parents is on screen, so the
        // group must be shown before its collapsing can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(&base));
        QCOMPARE(base.iconLabel()->property("Expand").toInt(), 1);
        QTest::mouseClick(base.collapseLabel(), Qt::LeftButton);
        QVERIFY(!base.paramsFrame()->isVisible());
        QCOMPARE(base.collapseLabel()->text(), QString("Click to expand"));
        QCOMPARE(base.iconLabel()->property("Expand").toInt(), 0);
        // Folding was done through the text and unfolding is done through the icon, so both labels
        // are shown to work as the toggle.
        QTest::mouseClick(base.iconLabel(), Qt::LeftButton);
        QVERIFY(base.paramsFrame()->isVisible());
        QCOMPARE(base.collapseLabel()->text(), QString("Click to collapse"));
    }

    void onlyTheLiveGroupOfTheOwnDeviceTakesUpdates()
    {
        Readers r;
        QVERIFY(r.open(2, 1));
        SMultiCfgGroup group;
        group.groupName = "Exposure";
        group.params = {node("Gamma", "Float", 1, 1)};
        CConfigBase live, stored, otherDevice;
        live.setDevice(r.devices[0]);
        // The last argument of init() and the mode set the three groups apart: true with mode 0
        // for the live ones, false with mode 1 for stored values. The third group is live too but
        // belongs to the second reader.
        live.init(group, true);
        live.setMode(0);
        stored.setDevice(r.devices[0]);
        stored.init(group, false);
        stored.setMode(1);
        otherDevice.setDevice(r.devices[1]);
        otherDevice.init(group, true);
        otherDevice.setMode(0);
        // The value is changed in the reader before the message is made. paramUpdate() puts no
        // value into its item, so the 2.5 expected below has to come from the reader itself.
        QVERIFY(r.sim(0)->setValueFromOtherClient("Gamma", "2.5"));
        const CRvMessagePtr message = paramUpdate(r.keys[0], "Gamma", PARAM_TYPE_FLOAT);
        // All three groups get the same message, which carries the first reader's key. The
        // filtering is therefore the groups' own work, and the two that must ignore it keep the
        // 1.0 they were given in init().
        for (CConfigBase* b : {&live, &stored, &otherDevice})
            b->dispatchMessage(message);
        auto value = [](CConfigBase& b) { return static_cast<CDoubleControl*>(b.control("Gamma"))->spinBox()->value(); };
        QCOMPARE(value(live), 2.5);
        QCOMPARE(value(stored), 1.0);
        QCOMPARE(value(otherDevice), 1.0);
    }

    void columnGroupsByIdAndCheckBoxes()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        list.index = 0;
        // Groups are added as 2, 0, 1 and must appear sorted by groupId. Each name is made from
        // the id, so the order can be read off the names.
        for (int id : {2, 0, 1}) {
            SMultiCfgGroup g;
            g.groupId = uint8_t(id);
            g.groupName = "G" + std::to_string(id);
            g.params = {node("Gamma", "Float", 1, id)};
            list.groups.push_back(g);
        }
        SMultiCfgInfo info;
        info.nameNode.value = "Tag";
        info.params = {node("cfgIsConfigured", "Integer", 2, 1)};  // no cfgSwitchEnable
        CConfigGroup column;
        column.setDevice(r.devices[0]);
        // Ticked beforehand so that init() has something to undo: an info without cfgSwitchEnable
        // must clear the box, and a box that started unticked would prove nothing.
        column.switchCheckBox()->setChecked(true);
        column.init(list, info, false);
        QStringList order;
        for (CConfigBase* b : column.groups())
            order << b->groupName();
        QCOMPARE(order, (QStringList{"G0", "G1", "G2"}));
        QCOMPARE(column.title(), QString("Tag"));
        QVERIFY(!column.switchCheckBox()->isChecked());
        QVERIFY(column.configureCheckBox()->isChecked() && !column.configureCheckBox()->isEnabled());  // current
        // Neither showConfigurePage() nor showSwitchPage() has been called, so this is the page
        // that init() itself leaves.
        QCOMPARE(column.stackedWidget()->currentIndex(), 2);
    }

    void groupsMakeTheirEditorsAsTheyComeIntoView()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        list.index = 0;
        // Eight groups of four rows do not fit into a column 320 pixels high, so the last ones
        // start outside the visible part.
        for (int id = 0; id < 8; ++id) {
            SMultiCfgGroup g;
            g.groupId = uint8_t(id);
            g.groupName = "G" + std::to_string(id);
            g.params = {node("Gamma", "Float", 1, 1), node("LineDebounceTime", "Integer", 2, 10),
                        node("TriggerType", "Enumeration", 3), node("CodeRegionMatchEnable", "Boolean", 4, 0)};
            list.groups.push_back(g);
        }
        SMultiCfgInfo info;
        info.nameNode.value = "Tall";
        CConfigGroup column;
        column.setDevice(r.devices[0]);
        column.init(list, info, false);
        // The mode is set while no group has an editor yet. The column has to remember it and pass
        // it on to groups built later, which the check after scrolling relies on.
        column.setMode(1);
        column.resize(300, 320);
        QVERIFY(std::none_of(column.groups().begin(), column.groups().end(), [](CConfigBase* b) { return b->isBuilt(); }));
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const QVector<CConfigBase*> groups = column.groups();
        QVERIFY(groups.first()->isBuilt());
        QVERIFY(!groups.last()->isBuilt());
        // Scrolled to the end: the last group comes with its editors, in the column's mode.
        auto* bar = column.findChild<QScrollArea*>("scrollArea")->verticalScrollBar();
        // Guards the test itself: without a scroll range the last group would already be in view
        // and the step below would show nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Building may wait for the event loop, so the check is repeated while events are
        // processed, until it holds or the time runs out.
        QTRY_VERIFY(groups.last()->isBuilt());
        QCOMPARE(groups.last()->rowNames(), (QStringList{"Gamma", "LineDebounceTime", "TriggerType", "CodeRegionMatchEnable"}));
        QCOMPARE(groups.last()->control("Gamma")->stack()->currentIndex(), 0); // mode 1: the editor
        QCOMPARE(groups.last()->control("Gamma")->paramNode().number(), 1.0);
        QCoreApplication::processEvents();
        testsupport::saveScreen(&column, "multiconfig_column_scrolled");
    }

    void configureAndSwitchActOnTheOwnDevicesColumnsOnly()
    {
        Readers r;
        QVERIFY(r.open(2, 3));
        // Declared after the readers so that the hosts, and the columns in them, are destroyed
        // while the devices still exist.
        QWidget hostA, hostB;
        const QList<CConfigGroup*> a = columnsOf(r, 0, &hostA);
        const QList<CConfigGroup*> b = columnsOf(r, 1, &hostB);
        QCOMPARE(checks(a, true), QString("cUU"));
        QCOMPARE(checks(b, true), QString("cUU"));
        // Emptied here so that the count after the click covers just what the click wrote, not the
        // writes made while the configurations were added.
        r.sim(0)->clearWriteLog();
        a[2]->configureCheckBox()->click();
        QVERIFY(r.sim(0)->writeLog().size() >= 2);
        QCOMPARE(r.model(0)->getCurrentConfigIndex(), 2);
        QCOMPARE(checks(a, true), QString("UUc"));
        QCOMPARE(checks(b, true), QString("cUU"));

        // A refused switch leaves the box ticked and usable.
        r.sim(0)->setFeatureWriteRefused("ConfigLoad", true);
        a[0]->configureCheckBox()->click();
        // "CUc" shows both halves: box 0 took the click but stays enabled, so the user can try
        // again, while box 2 remains ticked and locked because configuration 2 is still the
        // current one.
        QCOMPARE(checks(a, true), QString("CUc"));
        QCOMPARE(r.model(0)->getCurrentConfigIndex(), 2);

        for (CConfigGroup* c : a + b)
            c->showSwitchPage(true);
        // The recorders are created after the configuration switches above, so their lists hold
        // nothing but the events of the tick that follows.
        HubRecorder hubA(r.devices[0]), hubB(r.devices[1]);
        const QString before = checks(b, false);
        a[0]->switchCheckBox()->click();
        QCOMPARE(hubA.events, QStringList{"tick 0 off"});
        QVERIFY(hubB.events.isEmpty());
        QCOMPARE(checks(a, false).left(1), QString("U"));
        QCOMPARE(checks(b, false), before);
        // Another listener's tick reaches the column of that index.
        emit IConfigSignalTransmit::getInstance()->sigSwitchMultiConfig(r.devices[0], 1, true);
        // The column is checked straight after the signal without running the event loop, so the
        // hub has to deliver it directly. mid(1, 1) picks the letter of column 1 alone.
        QCOMPARE(checks(a, false).mid(1, 1), QString("C"));
    }

    void configurationEditsReachTheStore_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<double>("value");
        QTest::newRow("float") << "Gamma" << 1.75;
        // Cut to 16 bits, 70000 would become 4464 (70000 - 65536), so a narrowed value anywhere
        // between editor and store fails the comparison.
        QTest::newRow("integer beyond 16 bits") << "LineDebounceTime" << 70000.0;
    }
    void configurationEditsReachTheStore()
    {
        QFETCH(QString, feature);
        QFETCH(double, value);
        Readers r;
        QVERIFY(r.open(1, 2));
        QWidget host;
        const QList<CConfigGroup*> columns = columnsOf(r, 0, &host);
        CMultiBaseControl* editor = nullptr;
        // Keeps the first control found. control() gives null for a group without the feature, so
        // the search simply goes on to the next group.
        for (CConfigBase* b : columns[1]->groups())
            editor = editor ? editor : b->control(feature);
        QVERIFY(editor);
        // setValue() does not emit editingFinished, which a user's edit would end with, so the
        // test emits it by hand. The kind of spin box follows the feature: a double box for Gamma,
        // an integer box for LineDebounceTime.
        if (auto* s = qobject_cast<QDoubleSpinBox*>(editor->editWidget())) {
            s->setValue(value);
            emit s->editingFinished();
        } else if (auto* s = qobject_cast<QSpinBox*>(editor->editWidget())) {
            s->setValue(int(value));
            emit s->editingFinished();
        }
        SMultiCfgData store;
        QVERIFY(readerStore(*r.devices[0], store));
        // NaN remains when the feature is not in the stored list, and the comparison below then
        // fails.
        double stored = qQNaN();
        for (const SMultiCfgGroup& g : store.paramLists[1].groups)
            for (const SMultiCfgParamNode& n : g.params)
                if (n.name == feature.toStdString())
                    stored = n.number();
        QCOMPARE(stored, value);
        QCOMPARE(modelValue(*r.model(0), 1, feature.toStdString()), value);
        // The edited value has been checked on both sides; this last comparison makes sure that
        // nothing else in the model and the store has come apart.
        QCOMPARE(differenceToReader(*r.model(0), *r.devices[0]), QString());
    }

    void aColumnWithoutModelWritesNothing()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        SMultiCfgGroup g;
        g.groupName = "Exposure";
        g.params = {node("Gamma", "Float", 1, 1)};
        list.groups = {g};
        CConfigGroup column;  // no device: no model
        column.init(list, SMultiCfgInfo(), false);
        QVERIFY(column.groups().size() == 1);
        QVERIFY(!column.groups()[0]->control("Gamma"));  // the camera cannot be asked: no row
        // There is no editor to operate, so the slot is called directly. The open reader serves as
        // the witness: its block must still be empty afterwards.
        column.onValueChanged("Gamma", 2.0);
        QVERIFY(r.sim(0)->lastWrittenBlock(0x70002).empty());
    }

    // lastPage counts from 0 and is (columns - 1) / pageSize, or 0 without columns. Six columns at
    // three to a page give 5 / 3 = 1, an exactly full second page with no empty third one.
    void overviewPaging_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("lastPage");
        QTest::newRow("none, 3") << 0 << 3 << 0;
        QTest::newRow("three, 3") << 3 << 3 << 0;
        QTest::newRow("five, 3") << 5 << 3 << 1;
        QTest::newRow("six, 3") << 6 << 3 << 1;
        QTest::newRow("none, 4") << 0 << 4 << 0;
        QTest::newRow("three, 4") << 3 << 4 << 0;
        QTest::newRow("five, 4") << 5 << 4 << 1;
        QTest::newRow("six, 4") << 6 << 4 << 1;
    }
    void overviewPaging()
    {
        QFETCH(int, columns);
        QFETCH(int, pageSize);
        QFETCH(int, lastPage);
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        SMultiCfgInfo info;
        QVERIFY(r.firstConfiguration(list, info));
        // Declared before the form, so the style sheet outlives it.
        AppStyle style;
        QVERIFY(style.ok);
        CConfigShowForm form;
        form.initUI(r.devices[0]);
        form.setPageSize(pageSize);
        for (int i = 0; i < columns; ++i)
            form.addConfigGroup(list, info);
        form.resize(900, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        auto visible = [&form] {
            int n = 0;
            for (CConfigGroup* g : form.groups())
                n += g->isVisible() ? 1 : 0;
            return n;
        };
        auto expectPage = [&](int page) {
            QCOMPARE(form.currentPage(), page);
            // A column on the shown page has its groups; one never shown has not made them.
            for (CConfigGroup* g : form.groups())
                if (g->isVisible())
                    QVERIFY(g->hasGroups() && !g->groups().isEmpty() && g->groups()[0]->isBuilt());
            QCOMPARE(form.pageLabel()->text(), QString::number(page + 1));
            // Five columns at three to a page leave min(3, 5 - 3) = 2 on page 1, with one filler.
            // Without columns the result is 0 and the page consists of fillers alone, so the
            // layout always holds pageSize items.
            const int onPage = std::max(0, std::min(pageSize, columns - page * pageSize));
            QCOMPARE(visible(), onPage);
            QCOMPARE(form.fillerCount(), pageSize - onPage);
            QCOMPARE(form.columnLayout()->count(), pageSize);
            // The columns share the page; the fillers of a page not full take no share.
            for (int i = 0; i < pageSize; ++i)
                QCOMPARE(form.columnLayout()->stretch(i), i < onPage ? 1 : 0);
        };
        expectPage(lastPage);
        // The form was first shown on its last page, so the columns before it have not been on
        // screen. This has to be checked before paging back, which makes them build their groups.
        for (int i = 0; i < lastPage * pageSize; ++i)
            QVERIFY(!form.groups()[i]->hasGroups());
        QCOMPARE(form.lastPageButton()->isEnabled(), lastPage > 0);
        QVERIFY(!form.nextPageButton()->isEnabled());
        // lastPageButton leads back towards page 0, not to the end. Both loops end because the
        // button is disabled once its end is reached.
        while (form.lastPageButton()->isEnabled())
            form.lastPageButton()->click();
        expectPage(0);
        QCOMPARE(form.nextPageButton()->isEnabled(), lastPage > 0);
        while (form.nextPageButton()->isEnabled())
            form.nextPageButton()->click();
        expectPage(lastPage);
        form.retranslateUi();
        QCOMPARE(form.pageLabel()->text(), QString::number(lastPage + 1));
        if (columns == 5 && pageSize == 4) {
            // The lone column of the last page takes the page but for the fillers' own width.
            QTRY_VERIFY(form.columnLayout()->geometry().width() > 800);
            // One column in four places leaves three fillers, and the bound allows 3 * 20 + 12 =
            // 72 pixels beside the column: in a layout 880 wide it must be at least 808.
            QVERIFY(form.groups()[4]->width() >= form.columnLayout()->geometry().width() - 3 * 20 - 12);
            testsupport::saveScreen(&form, "multiconfig_overview_page2");
        }
    }

    void aColumnOffThePageShowsTheNewestValuesWhenPagedTo()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        SMultiCfgInfo info;
        QVERIFY(r.firstConfiguration(list, info));
        CConfigShowForm form;
        form.initUI(r.devices[0]);
        form.setPageSize(3);
        // Four columns at three to a page put column 3 alone on the shown page, so columns 0 to 2
        // have not been visible yet.
        for (int i = 0; i < 4; ++i) {
            list.index = uint8_t(i);
            form.addConfigGroup(list, info);
        }
        form.resize(900, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        CConfigGroup* first = form.groups()[0];
        QVERIFY(!first->isVisible() && !first->hasGroups());
        // New stored values reach the column before it has made its editors.
        SMultiCfgParamList changed = list;
        // list still carries index 3 from the loop above, so the copy has to be given the index of
        // the column it is meant for.
        changed.index = 0;
        int found = 0;
        for (SMultiCfgGroup& g : changed.groups)
            for (SMultiCfgParamNode& n : g.params)
                if (n.name == "Gamma" && n.isFloat()) {
                    n.value.floatValue = 2.75;
                    ++found;
                }
        // Exactly one Gamma must have been changed; otherwise the editor found below might not be
        // the one that holds 2.75.
        QCOMPARE(found, 1);
        form.updateConfigGroup(0, changed);
        form.lastPageButton()->click();
        QVERIFY(first->isVisible() && first->hasGroups());
        CMultiBaseControl* gamma = nullptr;
        for (CConfigBase* b : first->groups())
            if (!gamma)
                gamma = b->control("Gamma");
        QVERIFY(gamma);
        // The node and the spin box are checked separately, since a late editor could hold the new
        // value and still display the old one.
        QCOMPARE(gamma->paramNode().number(), 2.75);
        QCOMPARE(qobject_cast<QDoubleSpinBox*>(gamma->editWidget())->value(), 2.75);
        QCOMPARE(gamma->stack()->currentIndex(), 0);  // mode 1: the editor
    }

    void removalRenumbersAndShowsTheLastPage()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        SMultiCfgParamList list;
        SMultiCfgInfo info;
        QVERIFY(r.firstConfiguration(list, info));
        CConfigShowForm form;
        form.initUI(r.devices[0]);
        for (int i = 0; i < 5; ++i) {
            list.index = uint8_t(i);
            form.addConfigGroup(list, info);
            form.setConfigGroupName(i, QString("C%1").arg(i));
        }
        form.lastPageButton()->click();
        QCOMPARE(form.currentPage(), 0);
        // Removing from page 0 moves the form on: the page size is still the form's initial three,
        // so the four remaining columns end on page 1, and the check below expects that page.
        // Later columns each move down one index but keep their titles.
        form.removeConfigGroup(1);
        form.removeConfigGroup(7);  // outside: nothing
        QStringList indices;
        for (CConfigGroup* g : form.groups())
            indices << QString("%1:%2").arg(g->title()).arg(g->configIndex());
        QCOMPARE(indices, (QStringList{"C0:0", "C2:1", "C3:2", "C4:3"}));
        QCOMPARE(form.currentPage(), 1);
        form.setPageSize(4);
        QCOMPARE(form.currentPage(), 0);
        QVERIFY(!form.lastPageButton()->isEnabled() && !form.nextPageButton()->isEnabled());
        form.setPageSize(9);
        // A page size of 9 is not accepted and the earlier 4 stays in force.
        QCOMPARE(form.pageSize(), 4);
        while (!form.groups().isEmpty())
            form.removeConfigGroup(0);
        // An empty form still counts as one page: the label reads 1 and fillers take all four
        // places.
        QCOMPARE(form.pageLabel()->text(), QString("1"));
        QCOMPARE(form.fillerCount(), 4);
        QVERIFY(!form.lastPageButton()->isEnabled() && !form.nextPageButton()->isEnabled());
    }

    void overviewPassesMessagesOfItsConnectedDeviceOnly()
    {
        Readers r;
        QVERIFY(r.open(1, 1));
        CConfigShowForm form;
        QSignalSpy relayed(&form, &CConfigShowForm::update_recieve);
        // The same kind of message is sent before and after initUI(), so the device set there is
        // the only difference between being dropped and being relayed once.
        form.dispatchMessage(paramUpdate(r.keys[0], "Gamma", PARAM_TYPE_FLOAT));  // no device yet
        QCOMPARE(relayed.count(), 0);
        form.initUI(r.devices[0]);
        form.dispatchMessage(paramUpdate(r.keys[0], "Gamma", PARAM_TYPE_FLOAT));
        QCOMPARE(relayed.count(), 1);
    }
};

// The tests show widgets, so they need the QApplication this macro creates. The include after it
// brings in the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestMultiColumns)
#include "tst_columns.moc"
