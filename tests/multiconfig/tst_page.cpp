// The multi-configuration page and its per-device forms with simulated readers.
#include "MultiCfgFixture.h"

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitMultiConfig/MultiControl.h"
#include "UnitMultiConfig/CommonConfigForm.h"
#include "UnitMultiConfig/ConfigBase.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "UnitMultiConfig/ConfigSetting.h"
#include "UnitMultiConfig/ConfigShowForm.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

using namespace mctest;

namespace {

// Titles in the order of the columns, which the tests expect to match the order of the model's
// configurations.
QStringList columnTitles(CConfigManagerForm* form)
{
    QStringList out;
    for (CConfigGroup* g : form->showForm()->groups())
        out << g->title();
    return out;
}

}  // namespace

// Two ways lead a device to the page here. A page that already exists when a reader connects hears
// of it by itself, and the test waits. A page made later is handed the connected message directly
// through OnUpdateReceive. From then on model operations and hub signals drive the form, and the
// tests read back its columns and groups.
class TestMultiPage : public QObject {
    Q_OBJECT

private slots:
    // Keeps the models of this program from writing their trace file into the working directory.
    void initTestCase() { CMultiCfgManager::setTraceFileEnabled(false); }

    void aFormPerConnectedDevice()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("PG0001", "127.0.0.71");
        const QString b = readers.addGigE("PG0002", "127.0.0.72");
        CConfigSetting page;
        page.resize(1100, 640);
        page.show();
        // Index 0 is the empty page, shown while no device with a form is selected.
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);
        CRvDevicePtr da = readers.connect(a);
        QVERIFY(da);
        // The connected message arrives through the event loop, so the form is not there as soon
        // as connect returns.
        QTRY_VERIFY(page.formOf(da));
        QCOMPARE(page.stackedWidget()->currentWidget(), page.formOf(da));
        CRvDevicePtr db = readers.connect(b);
        QVERIFY(db);
        QTRY_VERIFY(page.formOf(db));
        QCOMPARE(page.stackedWidget()->currentWidget(), page.formOf(db));  // the new device comes forward
        page.selectDevice(da);
        QCOMPARE(page.stackedWidget()->currentWidget(), page.formOf(da));

        // Disconnecting another device leaves the shown form in place.
        QPointer<CConfigManagerForm> formB = page.formOf(db);
        QVERIFY(db->closeDevice(true));
        // The pointer turns null when the widget is destroyed, so this waits for the form's real
        // end and not just for its removal from the stack.
        QTRY_VERIFY(!formB);
        QCOMPARE(page.stackedWidget()->currentWidget(), page.formOf(da));
        QCOMPARE(page.formCount(), 1);
        // Disconnecting the selected device shows the empty page.
        QPointer<CConfigManagerForm> formA = page.formOf(da);
        QVERIFY(da->closeDevice(true));
        QTRY_VERIFY(!formA);
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);
        // The two pages that the stack has without any form; a form left behind would make it
        // three.
        QCOMPARE(page.stackedWidget()->count(), 2);

        // An update of a device without a form is dropped.
        page.OnUpdateReceive(paramUpdate(b, "Gamma", PARAM_TYPE_FLOAT));
        QCOMPARE(page.formCount(), 0);
        // Selecting a device without a form is allowed and leads to the empty page.
        page.selectDevice(db);
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);
    }

    void sixteenFormsAtMostAndReconnectReplaces()
    {
        CConfigSetting page;
        QList<CRvDevicePtr> devices;
        // Plain device objects that were never opened: the page only needs them to tell its
        // entries apart. 17 is one more than the page takes.
        for (int i = 0; i < 17; ++i)
            devices << std::make_shared<CRvDevice>();
        LogCapture log;
        for (const CRvDevicePtr& d : devices)
            page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, d)));
        QCOMPARE(page.formCount(), 16);
        // A hidden page builds no form until one is shown or asked for.
        QCOMPARE(page.stackedWidget()->count(), 2);
        // Of the 17 messages only the last is turned away, so the warning appears once.
        QCOMPARE(LogCapture::countContaining(log.take(), "[WARN]MAX FORW NUM"), 1);
        QVERIFY(!page.formOf(devices[16]));
        page.selectDevice(devices[16]);
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);
        // A null device is treated like one without a form.
        page.selectDevice(CRvDevicePtr());
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);

        // A second "connected" for a device with a form replaces the form.
        QPointer<CConfigManagerForm> earlier = page.formOf(devices[3]);
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, devices[3])));
        // Checked without waiting: the replaced form must already be destroyed when
        // OnUpdateReceive returns. Asking for it beforehand had built it, so the pointer was not
        // null to begin with.
        QVERIFY(!earlier);
        QVERIFY(page.formOf(devices[3]));
        QCOMPARE(page.formCount(), 16);
        QCOMPARE(page.stackedWidget()->count(), 3);  // the replaced form went; its new one was asked for
        // A form whose device was not connected has no model: empty groups and overview.
        QCOMPARE(page.formOf(devices[3])->showCount(), 0);
        QVERIFY(page.formOf(devices[3])->curCfgGroup()->groups().isEmpty());
        // Going offline removes the entry as well, so the count drops from 16 to 15.
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CLOSED_OFFLINE, devices[3])));
        QCOMPARE(page.formCount(), 15);
    }

    void modulesLayoutTitlesAndScreens()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("PG0101", "127.0.0.73");
        const QString b = readers.addGigE("PG0102", "127.0.0.74");
        CRvDevicePtr da = readers.connect(a), db = readers.connect(b);
        QVERIFY(da && db);
        AppStyle style;
        QVERIFY(style.ok);
        auto model = da->getMultiCfgManager();
        // One configuration is there on connecting; three more make the four columns expected
        // below.
        QVERIFY(model->addNewConfig() && model->addNewConfig() && model->addNewConfig());
        QVERIFY(model->renameConfigName(1, "Night shift"));
        CConfigSetting page;
        page.resize(1100, 680);
        // The other device goes first, so that the one under test is the last to come forward and
        // is on view when the page is shown.
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, db)));
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, da)));
        CConfigManagerForm* form = page.formOf(da);
        QVERIFY(form);
        page.show();
        // isVisible is true only if the parents are shown too, so the visibility checks below need
        // the page on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(form->showCount(), 4);
        QCOMPARE(columnTitles(form), (QStringList{"Config1", "Night shift", "Config3", "Config4"}));
        QCOMPARE(form->curCfgGroup()->title(), QString("Current Setting Configuration"));
        QCOMPARE(form->saveCfgGroup()->title(), QString("Saved Running Configuration"));
        QVERIFY(!form->curCfgGroup()->groups().isEmpty());

        // What the form must look like in one module: its title, the page of its own stack,
        // whether the current configuration is shown, how many columns fit a page, and which page
        // each column shows.
        struct Module {
            EN_CONFIG_FORM_MODULE module;
            const char* title;
            int stackPage;
            bool current;
            int pageSize;
            int columnPage;
        };
        // The first two modules differ in the form's stack page but share the column layout. The
        // switching module hides the current configuration and fits four columns instead of three.
        // It comes last, so it is the module the form is left in for the check after the loop.
        const Module modules[] = {
            {EN_MODULE_SAVE_PARAM, "Saving Configuration Parameters", 0, true, 3, 0},
            {EN_MODULE_MULTI_MANAGE, "Multi Configuration Management", 1, true, 3, 0},
            {EN_MODULE_SWITCH_SETTING, "Multiple Configuration Switching Settings", 1, false, 4, 1},
        };
        for (const Module& m : modules) {
            // The signal names the device as well as the module, because every form hears it and
            // must pick out its own.
            emit IConfigSignalTransmit::getInstance()->sigFormModuleChange(da, m.module);
            QCOMPARE(form->titleLabel()->text(), QString(m.title));
            QCOMPARE(form->stackedWidget()->currentIndex(), m.stackPage);
            QCOMPARE(form->curCfgGroup()->isVisible(), m.current);
            QVERIFY(!form->commonForm()->isVisible());
            QCOMPARE(form->showForm()->pageSize(), m.pageSize);
            for (CConfigGroup* g : form->showForm()->groups())
                QCOMPARE(g->stackedWidget()->currentIndex(), m.columnPage);
            // Lets pending layout and paint events run, so the saved picture shows the module just
            // chosen.
            QApplication::processEvents();
            testsupport::saveScreen(&page, QString("multiconfig_page_module%1").arg(int(m.module)));
        }
        // Another device's module change leaves this form alone.
        emit IConfigSignalTransmit::getInstance()->sigFormModuleChange(db, EN_MODULE_SAVE_PARAM);
        // The form keeps the module from the end of the loop, while the form of the device named
        // in the signal takes the new one.
        QCOMPARE(form->module(), int(EN_MODULE_SWITCH_SETTING));
        QCOMPARE(page.formOf(db)->module(), int(EN_MODULE_SAVE_PARAM));
    }

    void hubSignalsKeepTheFormInStep()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("PG0201", "127.0.0.75");
        CRvDevicePtr da = readers.connect(a);
        QVERIFY(da);
        auto model = da->getMultiCfgManager();
        QVERIFY(model->addNewConfig() && model->addNewConfig());
        CConfigSetting page;
        // The page is never shown in this test; asking for the form is enough to have it built.
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, da)));
        CConfigManagerForm* form = page.formOf(da);
        QCOMPARE(form->showCount(), 3);

        // These calls run on the GUI thread, and the form has followed by the time they return, so
        // the checks don't wait.
        QVERIFY(model->addNewConfig());
        QCOMPARE(form->showCount(), 4);
        QVERIFY(model->renameConfigName(3, "Late"));
        QCOMPARE(columnTitles(form).value(3), QString("Late"));
        QVERIFY(model->removeOneControlConfig(1));
        QCOMPARE(form->showCount(), 3);
        // Removing index 1 shifts the rest down: "Late" goes from position 3 to 2, which is the
        // column the next save addresses.
        QCOMPARE(columnTitles(form), (QStringList{"Config1", "Config3", "Late"}));

        // A stored configuration's new values reach its column; the current one also both groups.
        auto gamma = [](CConfigGroup* g) {
            // The first control of that name wins. Without one the result is NaN, which equals no
            // number, so a missing control fails the comparison.
            for (CConfigBase* b : g->groups())
                if (CMultiBaseControl* c = b->control("Gamma"))
                    return c->paramNode().number();
            return qQNaN();
        };
        QVERIFY(da->setParamDoubleValue("Gamma", 2.25));
        // Stores the running Gamma of 2.25 in configuration 2, which isn't the current one, so its
        // column must change.
        QVERIFY(model->saveOneMultiConfig(2));
        QCOMPARE(gamma(form->showForm()->groups()[2]), 2.25);
        // The reader's running values follow into its enabled configuration: the saved
        // group, read again with every change, shows that.
        QCOMPARE(gamma(form->saveCfgGroup()), 2.25);
        // Now the current configuration itself is saved: column 0, the saved group and the current
        // group must all show 2.25.
        QVERIFY(model->saveOneMultiConfig(0));
        QCOMPARE(gamma(form->showForm()->groups()[0]), 2.25);
        QCOMPARE(gamma(form->saveCfgGroup()), 2.25);
        QCOMPARE(gamma(form->curCfgGroup()), 2.25);

        // A restore of the saved user set rebuilds the overview.
        QVERIFY(model->saveMutilConfig());
        // Added after the user set was saved with three configurations, so the restore has
        // something to undo: four columns go back to three.
        QVERIFY(model->addNewConfig());
        QCOMPARE(form->showCount(), 4);
        // A true result doesn't mean the form is up to date yet. The restore's effect arrives
        // later through the event loop, so the column count is waited for.
        QVERIFY(model->restoreMutilConfig());
        QTRY_COMPARE_WITH_TIMEOUT(form->showCount(), 3, 10000);
        QCOMPARE(columnTitles(form), (QStringList{"Config1", "Config3", "Late"}));
        QVERIFY(model->restoreMutilConfigFactory());
        QTRY_COMPARE_WITH_TIMEOUT(form->showCount(), 1, 10000);
    }

    void formFilledWhenFirstShownShowsTheModelThen()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("PG0401", "127.0.0.77");
        CRvDevicePtr da = readers.connect(a);
        QVERIFY(da);
        AppStyle style;
        QVERIFY(style.ok);
        auto model = da->getMultiCfgManager();
        CConfigSetting page;
        page.resize(1100, 680);
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, da)));
        CConfigManagerForm* form = page.formOf(da);
        QVERIFY(form);
        // Asking for the form creates it but reads nothing from the model yet. The changes that
        // follow rely on this: they must be picked up at the first showing, not one by one.
        QVERIFY(!form->isFilled());
        // Changes while nobody looks: the form reads them when it is shown.
        QVERIFY(model->addNewConfig() && model->addNewConfig() && model->addNewConfig());
        QVERIFY(model->renameConfigName(2, "Late shift"));
        QVERIFY(da->setParamDoubleValue("Gamma", 2.25));
        QVERIFY(model->saveOneMultiConfig(0));
        // Changed on the reader by another client, so this value doesn't pass through the device
        // object as the Gamma above does.
        QVERIFY(readers.camera(a)->setValueFromOtherClient("LineDebounceTime", "4321"));
        // None of the changes above may have filled the hidden form.
        QVERIFY(!form->isFilled());
        // Picks the module with three columns a page before the showing, so the four columns take
        // two pages.
        emit IConfigSignalTransmit::getInstance()->sigFormModuleChange(da, EN_MODULE_MULTI_MANAGE);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(form->isFilled());
        QCOMPARE(form->showCount(), 4);
        QCOMPARE(columnTitles(form), (QStringList{"Config1", "Config2", "Late shift", "Config4"}));
        // Three columns a page, the last page shown: only the shown columns made their editors.
        const QVector<CConfigGroup*> columns = form->showForm()->groups();
        // The editors are built some time after the showing, hence the wait. value(0) gives null
        // for a column without groups, so an early attempt fails quietly instead of reading past
        // the end.
        QTRY_VERIFY(columns[3]->groups().value(0) && columns[3]->groups()[0]->isBuilt());
        // Columns off the page and the hidden saved column have not even made their groups.
        QVERIFY(!columns[0]->hasGroups() && !columns[0]->isVisible());
        QVERIFY(!form->saveCfgGroup()->hasGroups() && !form->saveCfgGroup()->isVisible());
        // The current configuration is on view in this module, so its groups do exist, unlike
        // those of the saved column.
        QVERIFY(form->curCfgGroup()->hasGroups());
        // Looks a control up through groups(), which makes the groups of a column that has none
        // yet. The hasGroups checks above must therefore come before its first use on column 0.
        auto find = [](CConfigGroup* g, const char* name) -> CMultiBaseControl* {
            for (CConfigBase* b : g->groups())
                if (CMultiBaseControl* c = b->control(name))
                    return c;
            return nullptr;
        };
        // Column 0 is off the page, yet asking for its groups yields the value saved before the
        // form was filled.
        QCOMPARE(find(columns[0], "Gamma")->paramNode().number(), 2.25);
        QTRY_COMPARE(find(form->curCfgGroup(), "LineDebounceTime")->valueLabel()->text(), QString("4321"));
        QTest::qWait(50);
        testsupport::saveScreen(&page, "multiconfig_page_filled_late");
    }

    void liveColumnFollowsUpdatesOfItsDevice()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("PG0301", "127.0.0.76");
        CRvDevicePtr da = readers.connect(a);
        QVERIFY(da);
        CConfigSetting page;
        page.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, da)));
        CConfigManagerForm* form = page.formOf(da);
        // Reads the text on the label, not the value behind it, and looks the control up anew on
        // every call, so no pointer is kept while the form updates. An empty string means there is
        // no such control.
        auto live = [form] {
            for (CConfigBase* b : form->curCfgGroup()->groups())
                if (CMultiBaseControl* c = b->control("LineDebounceTime"))
                    return c->valueLabel()->text();
            return QString();
        };
        // The value the simulated reader starts with; it differs from the one written next, so the
        // change can be seen.
        QCOMPARE(live(), QString("10"));
        QVERIFY(readers.camera(a)->setValueFromOtherClient("LineDebounceTime", "4321"));
        // The change has to travel from the reader through the device's update to the label, so it
        // is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(live(), QString("4321"), 5000);
        // Setting the texts again must leave the title as it was, not empty it or add to it.
        page.retranslateUi();
        QCOMPARE(form->curCfgGroup()->title(), QString("Current Setting Configuration"));
    }
};

QTEST_MAIN(TestMultiPage)
#include "tst_page.moc"
