// The switch panel and the user-set and multi-configuration dialog on a simulated
// SimReader-G1: synchronisation behind the progress dialog (success, cancel,
// offline, failure), the panel's switches, "ConfigSave" and user-set loads.
#include "TableFixture.h"

#include "UIComponent/Widgets/StatusLabel.h"
#include "UnitClientSetting/MultiConfigDialog.h"
#include "UnitClientSetting/MultiConfigSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

using namespace cttest;

namespace {

// Shows a modal dialog offscreen and waits until it hides; `during` runs once it shows.
int runUntilHidden(QDialog* dialog, const std::function<void(QDialog*)>& during = {})
{
    // show() returns at once, unlike exec(), so the loop below can run the event loop itself and
    // stop at a time limit.
    dialog->show();
    if (during)
        during(dialog);
    QElapsedTimer t;
    t.start();
    // qWait processes events, which lets the work behind the dialog go on. After 20 s the loop
    // gives up, so a dialog that stays open cannot hang the run. The result is 0 in both cases, so
    // a test has to judge by the state afterwards.
    while (dialog->isVisible() && t.elapsed() < 20000)
        QTest::qWait(5);
    return 0;
}

// Texts of every label of a dialog (the message of a message box).
QString labelTexts(QDialog* dialog)
{
    QStringList out;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        out << l->text();
    return out.join('|');
}

// One test's reader, dialog and record of what was shown. make() comes first and then sync(),
// because panel(), child() and status() dereference the dialog that sync() creates. Destruction
// runs in reverse order: the forwarder goes before the dialog it points into, and the dialog
// before the reader.
struct Opened {
    Reader reader;
    std::unique_ptr<CMultiConfigDialog> dialog;
    std::unique_ptr<Forwarder> forwarder;
    QStringList messages; // texts of the message boxes shown
    // Counted apart from the message boxes, so a test can tell that the synchronisation really
    // reached its progress dialog.
    int progressRuns = 0;

    bool make(const char* description = "SimReader-G1.json")
    {
        return reader.open("CT0201", "127.0.37.21", description);
    }
    // A new dialog on the reader, synchronised; `during` runs while the progress dialog shows.
    bool sync(const std::function<void(QDialog*)>& during = {})
    {
        dialog = std::make_unique<CMultiConfigDialog>();
        CMultiConfigDialog* target = dialog.get();
        forwarder = std::make_unique<Forwarder>([target, this](CRvMessagePtr m) {
            // Null messages and those of other devices stop here and never reach the dialog.
            if (m && m->getDevice() == reader.device)
                target->OnUpdateReceive(m);
        });
        // The forwarder already exists at this point, so updates raised while the device is set or
        // synchronised reach the dialog.
        dialog->setDevice(reader.device);
        // Plays the user while syncCameraData runs. A progress dialog is shown and waited for, so
        // the load behind it can proceed; any other dialog is taken for a message box, recorded by
        // its label texts and answered with 0. The answerer ends with sync(), so it does not cover
        // dialogs opened later.
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            if (qobject_cast<QProgressDialog*>(d)) {
                ++progressRuns;
                return runUntilHidden(d, during);
            }
            messages << labelTexts(d);
            return 0;
        });
        return dialog->syncCameraData();
    }
    CMultiConfigSwitch* panel() const { return dialog->switchPanel(); }
    template <typename T> T* child(const char* name) const { return dialog->findChild<T*>(QLatin1String(name)); }
    QString status() const { return child<CStatusLabel>("statusLabel")->text(); }
};

} // namespace

class TestMultiConfigDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        applySkin();
        // Set before the first dialog is made; a poll every 5 ms keeps the waiting in each
        // synchronisation short.
        CMultiConfigDialog::setProgressPollIntervalMs(5);
    }

    void syncShowsTheLoadedTable()
    {
        Opened t;
        QVERIFY(t.make());
        // Selected before the synchronisation, so the text checked below has to come from the
        // camera's selector.
        QVERIFY(t.reader.device->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet2")));
        QVERIFY(t.sync());
        QCOMPARE(t.progressRuns, 1);
        QVERIFY(t.messages.isEmpty());
        t.dialog->initSwitchUI();
        // Value 2: the third entry's display name, right after the text.
        QCOMPARE(t.child<QLabel>("label")->text(),
                 "current effective userSet is:" + t.reader.device->translateChildName("UserSetSelector", "UserSet2"));
        MyTableWidget* table = t.panel()->table();
        // 100 marks a complete load. The tests for cancelling and for failed reads expect less.
        QCOMPARE(table->getProgress(), 100);
        QVERIFY(editorOf<QSpinBox>(*table, "ConfigExposureTime", "Config4"));
        QCOMPARE(t.panel()->configNameList(), QStringList({"Config1", "Config2", "Config3", "Config4"}));
        auto* current = t.panel()->findChild<QComboBox*>("comboBox_currentConfig");
        QCOMPARE(current->count(), 4);
        QCOMPARE(current->currentData().toString(), QStringLiteral("Config1"));
        // The dialog has not been shown, so isVisible() would be false for every child.
        // isVisibleTo tells whether the box would show together with the dialog.
        QVERIFY(t.panel()->findChild<QCheckBox*>("check_BarCodeMainSwitch")->isVisibleTo(t.dialog.get()));
        t.dialog->resize(1100, 700);
        testsupport::saveScreen(t.dialog.get(), "multiconfig-dialog");
    }

    void cancelStopsTheLoad()
    {
        Opened t;
        QVERIFY(t.make());
        // Turned on beforehand so that the end of the test can show that a cancelled load leaves
        // it on.
        QVERIFY(t.reader.device->setParamBoolValue("MainSwitchEnable", true));
        // 3 ms for each read stretches the load, so that the cancel arrives while it is still
        // running.
        t.reader.sim->setReadDelayMs(3);
        const bool ok = t.sync([&](QDialog* d) {
            // Waiting for some progress makes the click hit a load that has begun and not one
            // still to start. If the wait fails, the macro returns from this lambda only, and the
            // test goes on.
            QTRY_VERIFY_WITH_TIMEOUT(t.panel()->getProgress() > 0, 10000);
            d->findChild<QPushButton*>("cancelBtn")->click();
        });
        t.reader.sim->setReadDelayMs(0);
        QVERIFY(!ok);
        // A load that had run on after the click would reach 100, so a value below 90 shows that
        // it stopped early.
        QVERIFY(t.panel()->getProgress() < 90);
        QVERIFY(t.messages.isEmpty()); // no failure report after a cancel
        QCOMPARE(t.reader.value("MainSwitchEnable"), QStringLiteral("true"));
        QCOMPARE(t.reader.value("ConfigSelector"), QStringLiteral("Config1"));
    }

    void offlineDuringSyncEndsIt()
    {
        Opened t;
        QVERIFY(t.make());
        t.reader.sim->setReadDelayMs(3);
        const bool ok = t.sync([&](QDialog*) {
            QTRY_VERIFY_WITH_TIMEOUT(t.panel()->getProgress() > 0, 10000);
            // The reader drops out once progress is above 0, in the middle of the load. No button
            // is clicked, so the synchronisation has to end by itself and return false.
            t.reader.sim->setOnline(false);
        });
        t.reader.sim->setReadDelayMs(0);
        QVERIFY(!ok);
        QCOMPARE(t.progressRuns, 1);
    }

    // One row breaks a setting of the panel, the other a parameter of the table; a failure in
    // either part must fail the whole synchronisation.
    void failedReadIsReported_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("start strategy") << "StartSwitchStrategy";
        QTest::newRow("table parameter") << "Gammas";
    }
    void failedReadIsReported()
    {
        QFETCH(QString, missing);
        Opened t;
        QVERIFY(t.make());
        t.reader.sim->setFeatureAvailable(missing.toStdString(), false);
        QVERIFY(!t.sync());
        // Exactly one message box for a failed read, whereas a cancelled load shows none.
        QCOMPARE(t.messages.size(), 1);
        QVERIFY2(t.messages.first().contains("Camera Syncing failed!"), qPrintable(t.messages.first()));
        QVERIFY(t.panel()->getProgress() < 100);
    }

    void panelWithoutOptionalFeatures()
    {
        Opened t;
        // The derived description is G1 without two features. It has to be added before make(),
        // which opens the reader by this name.
        QVERIFY(t.reader.addDescription("SimReader-Bare.json",
                                        R"({"extends": "SimReader-G1.json", "remove": ["BarCodeMainEnable", "StopSwitchStrategy"]})"));
        QVERIFY(t.make("SimReader-Bare.json"));
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        CMultiConfigSwitch* panel = t.panel();
        // The matrix switch is expected to be hidden too, although MatrixCodeMainEnable was not
        // removed: the missing BarCodeMainEnable takes both switches and their labels away.
        // isHidden() reads each widget's own flag, so the dialog need not be on screen.
        for (const char* name : {"check_BarCodeMainSwitch", "label_barCodeSwitch", "check_MatrixSwitch",
                                 "label_matrixSwitch", "label_5", "comBox_stopStrategy"})
            QVERIFY2(panel->findChild<QWidget*>(name)->isHidden(), name);
        // Missing optional features do not count as a failed read, so the load still completes.
        QCOMPARE(panel->table()->getProgress(), 100);
    }

    void mainSwitchOnDisablesTheTable()
    {
        Opened t;
        QVERIFY(t.make());
        // Switched on before the synchronisation, so the disabled cells must follow from the
        // loaded value and not from a click.
        QVERIFY(t.reader.device->setParamBoolValue("MainSwitchEnable", true));
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        MyTableWidget* table = t.panel()->table();
        for (const QString& name : table->allParamList())
            QVERIFY2(!containerOf(*table, name, "Config2")->isEnabled(), qPrintable(name));
        QVERIFY(t.panel()->findChild<QCheckBox*>("check_MainSwitch")->isChecked());
    }

    void panelWritesWhatTheUserChooses()
    {
        Opened t;
        QVERIFY(t.make());
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        CMultiConfigSwitch* panel = t.panel();
        // Cleared after loading and after initSwitchUI, so the list compared below holds nothing
        // but the choices made here.
        t.reader.sim->clearWriteLog();
        auto* start = panel->findChild<QComboBox*>("comBox_startStrategy");
        start->setCurrentIndex(1);
        panel->findChild<QComboBox*>("comboBox_currentConfig")->setCurrentIndex(2);
        // Four configurations give the valid indexes 0 to 3. Both 7 and -1 must be dropped, which
        // is why ConfigSelector appears once in the expected list.
        panel->onCurrentConfigChanged(7);
        panel->onCurrentConfigChanged(-1);
        // click() toggles, so what is written depends on the loaded state: the matrix switch was
        // on and writes Disable, the main switch was off and writes true.
        panel->findChild<QCheckBox*>("check_MatrixSwitch")->click();
        panel->findChild<QCheckBox*>("check_MainSwitch")->click();
        // Comparing the whole list checks the order as well, and that no choice is written twice.
        QCOMPARE(t.reader.writes(), QStringList({"StartSwitchStrategy=Condition", "ConfigSelector=Config3",
                                                 "MatrixCodeMainEnable=Disable", "MainSwitchEnable=true"}));
    }

    void reportedValuesAreShownNotWrittenBack()
    {
        Opened t;
        QVERIFY(t.make());
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        CMultiConfigSwitch* panel = t.panel();
        t.reader.sim->clearWriteLog();
        // Changes made as another client do not appear in the write log. An entry there would be
        // the panel sending back a value it had just been told to show.
        QVERIFY(t.reader.sim->setValueFromOtherClient("ConfigSelector", "Config4"));
        QVERIFY(t.reader.sim->setValueFromOtherClient("StopSwitchStrategy", "Timeout"));
        QVERIFY(t.reader.sim->setValueFromOtherClient("BarCodeMainEnable", "Disable"));
        // The updates arrive asynchronously, so each expected state is polled for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChild<QComboBox*>("comboBox_currentConfig")->currentData().toString(),
                                  QStringLiteral("Config4"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChild<QComboBox*>("comBox_stopStrategy")->currentData().toString(),
                                  QStringLiteral("Timeout"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->findChild<QCheckBox*>("check_BarCodeMainSwitch")->isChecked(), 5000);
        QCoreApplication::processEvents();
        QVERIFY2(t.reader.writes().isEmpty(), qPrintable(t.reader.writes().join(", ")));
    }

    void configSaveGoesIntoUserSetOne_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("selector refused") << true;
    }
    void configSaveGoesIntoUserSetOne()
    {
        QFETCH(bool, refused);
        Opened t;
        QVERIFY(t.make());
        // Selecting set 3 first forces the save to move the selector, so UserSetSelector=UserSet1
        // has to show up in the log.
        QVERIFY(t.reader.device->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet3")));
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        t.reader.sim->setEnumEntryRefused("UserSetSelector", "UserSet1", refused);
        t.reader.sim->clearWriteLog();
        t.child<QPushButton>("btn_ConfigSave")->click();
        if (refused) {
            // UserSetSave must not run after a refused selector write: set 3 is still selected and
            // would be overwritten.
            QVERIFY(t.reader.writes().isEmpty());
            QCOMPARE(t.status(), QStringLiteral("Set parameter failed!"));
        } else {
            QCOMPARE(t.reader.writes(), QStringList({"UserSetSelector=UserSet1", "UserSetSave()"}));
            QCOMPARE(t.status(), QStringLiteral("Set parameter succeed!"));
        }
    }

    void userSetLoad_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("loaded") << false;
        QTest::newRow("load refused") << true;
    }
    void userSetLoad()
    {
        QFETCH(bool, refused);
        Opened t;
        QVERIFY(t.make());
        // User set 2 holds Config1's exposure 777.
        CRvDevicePtr d = t.reader.device;
        // Exposure 777 is stored in set 2, then the live value goes to 1000 and the selector back
        // to set 1. When the editor shows 777 later, the number can only have come from loading
        // set 2.
        QVERIFY(d->setParamIntValue("ConfigExposureTime", 777));
        QVERIFY(d->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet2")));
        QVERIFY(d->setParamCmdValue("UserSetSave"));
        QVERIFY(d->setParamIntValue("ConfigExposureTime", 1000));
        QVERIFY(d->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet1")));
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        MyTableWidget* table = t.panel()->table();
        QCOMPARE(editorOf<QSpinBox>(*table, "ConfigExposureTime", "Config1")->value(), 1000);
        // The load command alone is refused, so the selector write still succeeds and heads the
        // list in both rows.
        if (refused)
            t.reader.sim->setFeatureWriteRefused("UserSetLoad", true);
        t.reader.sim->clearWriteLog();

        QPushButton tile;
        // The name of the set travels in the button's whatsThis, so a plain button and a real
        // click are enough to reach the slot.
        tile.setWhatsThis("UserSet2");
        QObject::connect(&tile, &QPushButton::clicked, t.dialog.get(), &CMultiConfigDialog::onBtnUserSetClicked);
        tile.click();
        // The features the click wrote, in order (the model's own read of the stored sets
        // after the save above may still be moving blocks through the registers).
        QStringList writes = t.reader.writes();
        // remove_if merely moves the kept entries to the front; erase then cuts off the rest.
        // After that, indexes 0 and 1 count feature writes alone.
        writes.erase(std::remove_if(writes.begin(), writes.end(), [](const QString& w) { return w.startsWith("reg "); }),
                     writes.end());
        // value(0) gives an empty string when the list is too short, so a missing write fails the
        // comparison instead of reading past the end.
        QCOMPARE(writes.value(0), QStringLiteral("UserSetSelector=UserSet2"));
        if (refused) {
            QCOMPARE(t.status(), QStringLiteral("Set parameter failed!"));
            QCOMPARE(editorOf<QSpinBox>(*table, "ConfigExposureTime", "Config1")->value(), 1000);
            return;
        }
        QCOMPARE(writes.value(1), QStringLiteral("UserSetLoad()"));
        QCOMPARE(t.status(), QStringLiteral("Set parameter succeed!"));
        // The editor has to take the new value from the click itself, since the test does not
        // synchronise again.
        QCOMPARE(editorOf<QSpinBox>(*table, "ConfigExposureTime", "Config1")->value(), 777);
        QCOMPARE(t.reader.value("ConfigSelector"), QStringLiteral("Config1"));
    }

    void userSetLoadUpdateRefreshesTheLine()
    {
        Opened t;
        QVERIFY(t.make());
        // User set 3 is saved while selected, so loading it keeps it selected.
        CRvDevicePtr d = t.reader.device;
        QVERIFY(d->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet3")));
        QVERIFY(d->setParamCmdValue("UserSetSave"));
        // Back to set 1 before the synchronisation, so the line starts with a different set from
        // the one loaded later.
        QVERIFY(d->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet1")));
        QVERIFY(t.sync());
        t.dialog->initSwitchUI();
        auto* line = t.child<QLabel>("label");
        const QString before = line->text();
        QVERIFY(t.reader.sim->setValueFromOtherClient("UserSetSelector", "UserSet3"));
        // That something does not change cannot be polled for, so a fixed wait gives the update
        // time to arrive before the text is compared.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(line->text(), before); // a selector update alone does not refresh it
        QVERIFY(t.reader.device->setParamCmdValue("UserSetLoad"));
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), "current effective userSet is:"
                                                    + t.reader.device->translateChildName("UserSetSelector", "UserSet3"),
                                  5000);
    }

    void maximiseAndRestoreSwapTheButtons()
    {
        Opened t;
        QVERIFY(t.make());
        // No device is set, because the two buttons depend on the window state alone.
        CMultiConfigDialog dialog;
        dialog.show();
        auto* max = dialog.findChild<QPushButton*>("btn_max");
        auto* normal = dialog.findChild<QPushButton*>("btn_normal");
        // One of the two buttons is offered at a time: maximise at first, restore once the window
        // is maximised.
        QVERIFY(!max->isHidden() && normal->isHidden());
        max->click();
        QVERIFY(max->isHidden() && !normal->isHidden());
        normal->click();
        QVERIFY(!max->isHidden() && normal->isHidden());
    }
};

QTEST_MAIN(TestMultiConfigDialog)
#include "tst_multiconfig_dialog.moc"
