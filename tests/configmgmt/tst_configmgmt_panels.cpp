// The management and switching panels on a simulated SimReader-G3: rows follow the
// model and the hub, the write log shows what reached the camera.
#include "MgmtFixture.h"

#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

using namespace mgmttest;

namespace {

// One simulated reader with both panels on it. Members are destroyed in reverse order, so host
// goes first and takes its child forms along while model and reader still exist. The raw form
// pointers stay null until make() succeeds that far.
struct Panels {
    Reader reader;
    std::shared_ptr<CMultiCfgManager> model;
    QWidget host;
    CConfigModifyForm* manage = nullptr;
    CConfigChangeForm* change = nullptr;
    // Stops with false at the first step that fails, so a test must wrap the call in QVERIFY
    // before it touches manage or change.
    bool make(int configs, const char* serial = "CM0101", const char* ip = "127.0.38.11")
    {
        if (!reader.open(serial, ip, "SimReader-G3.json") || !modelLoaded(reader.device))
            return false;
        model = reader.device->getMultiCfgManager();
        // At most one of the two loops does work: a reader that starts with 4 configurations gets
        // two adds for configs = 6, or two removals for configs = 2.
        while (model->getMultiConfigTotalNum() < configs)
            if (!model->addNewConfig())
                return false;
        // Removing from the end, index total - 1, leaves the indexes of the remaining
        // configurations alone.
        while (model->getMultiConfigTotalNum() > configs)
            if (!model->removeOneControlConfig(model->getMultiConfigTotalNum() - 1))
                return false;
        manage = new CConfigModifyForm(&host);
        change = new CConfigChangeForm(&host);
        manage->initUI(reader.device);
        change->initUI(reader.device);
        std::vector<SMultiCfgInfo> records;
        model->getAllMultiConfig(records);
        // Both panels get the same records in the same order, so row i means the same
        // configuration in each. The tests rely on this when they compare rows across panels.
        for (const SMultiCfgInfo& r : records) {
            manage->addConfigLabel(r);
            change->addConfigLabel(r);
        }
        // Drops what the setup wrote, so the log a test reads holds only its own writes.
        reader.sim->clearWriteLog();
        return true;
    }
    // Serial numbers in row order, counted from 1. Comparing the whole list checks the order and
    // the numbering at once.
    QList<int> serials() const
    {
        QList<int> out;
        for (CConfigModifyLabel* row : manage->rows())
            out << row->serialNumber();
        return out;
    }
    QList<int> changeSerials() const
    {
        QList<int> out;
        for (CConfigChangeLabel* row : change->rows())
            out << row->serialNumber();
        return out;
    }
    // Looked up by object name. findChild gives null when the name is not there, and the callers
    // use the result unchecked.
    QToolButton* addButton() const { return manage->findChild<QToolButton*>("btn_addNew"); }
    QCheckBox* mainBox() const { return change->findChild<QCheckBox*>("check_multiCfgEnable"); }
};

// The button's text doubles as the row's mark: "Enabled" on the current configuration, "Enable" on
// the others.
QString enableText(CConfigModifyLabel* row) { return row->findChild<QToolButton*>("btn_cfgEnabl")->text(); }

} // namespace

class TestConfigMgmtPanels : public QObject {
    Q_OBJECT
private slots:
    void addUpToEightThenDeleteReopens()
    {
        Panels t;
        QVERIFY(t.make(6));
        Answers answers;
        QVERIFY(t.addButton()->isEnabled());
        t.addButton()->click();
        // The sixth row plus two clicks makes eight, where the button switches itself off. The
        // limit shows only there: no message box may have come up.
        t.addButton()->click();
        QCOMPARE(t.manage->rows().size(), 8);
        QCOMPARE(t.change->rows().size(), 8); // through the hub
        QVERIFY(!t.addButton()->isEnabled());
        QVERIFY(answers.boxes.isEmpty());

        // Deleting row 2 renumbers the rows behind it, in both panels.
        const int current = t.model->getCurrentConfigIndex();
        // The enabled row cannot be deleted, so the click on index 1 would prove nothing if that
        // were the current configuration.
        QVERIFY(current != 1);
        t.manage->rows().at(1)->findChild<QToolButton*>("btn_cfgDelete")->click();
        QCOMPARE(t.manage->rows().size(), 7);
        QVERIFY(t.addButton()->isEnabled());
        // Without the second row, the old 3 shows 2 and so on up to the old 8, which shows 7. A
        // gap would mean the rows kept their old numbers.
        QCOMPARE(t.serials(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(t.changeSerials(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        // The icon carries its number in a property of its own, apart from serialNumber(), so it
        // is checked separately.
        QCOMPARE(t.manage->rows().at(1)->findChild<QLabel*>("serial_icon")->property("Serial").toInt(), 2);
        // Rows count from 1 and the camera from 0: deleting row 2 has to select ConfigIndex=1.
        QVERIFY(linesOf(t.reader, {"ConfigIndex=", "ConfigDelete"}).contains("ConfigIndex=1"));
    }

    void enabledRowCannotBeDeletedAndMarksMove()
    {
        Panels t;
        QVERIFY(t.make(3));
        Answers answers;
        const int current = t.model->getCurrentConfigIndex();
        // The index goes straight into rows().at(), which needs it in range.
        QVERIFY(current >= 0);
        CConfigModifyLabel* enabledRow = t.manage->rows().at(current);
        QCOMPARE(enableText(enabledRow), QStringLiteral("Enabled"));
        // click() does nothing on a disabled button. The next step therefore raises the clicked
        // signal itself, which is the way to reach the row's own check.
        QVERIFY(!enabledRow->findChild<QToolButton*>("btn_cfgDelete")->isEnabled());
        // Asked directly, the row still refuses and the camera hears nothing.
        QMetaObject::invokeMethod(enabledRow->findChild<QToolButton*>("btn_cfgDelete"), "clicked");
        QVERIFY(t.reader.writes().filter("ConfigDelete").isEmpty());

        // Wraps round, so it differs from current in each case: 0 gives 1, 1 gives 2, 2 gives 0.
        const int other = (current + 1) % 3;
        t.manage->rows().at(other)->findChild<QToolButton*>("btn_cfgEnabl")->click();
        QCOMPARE(t.model->getCurrentConfigIndex(), other);
        // The mark has to leave the old row as well as reach the new one, so all three rows are
        // checked.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(enableText(t.manage->rows().at(i)), i == other ? QStringLiteral("Enabled") : QStringLiteral("Enable"));
        QCOMPARE(t.serials(), QList<int>({1, 2, 3}));
        Q_UNUSED(answers);
    }

    void renameRules_data()
    {
        // refused makes the camera reject the name; written says that the input is worth a write
        // at all. Only written without refused may leave a ConfigName line in the log.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("written");
        QTest::newRow("new name") << "Station B" << false << true;
        QTest::newRow("empty") << "" << false << false;
        // The current name is not known until the panels exist, so "=" stands for it and is
        // replaced in the test body.
        QTest::newRow("unchanged") << "=" << false << false;
        QTest::newRow("refused") << "Station C" << true << true;
    }
    void renameRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(bool, written);
        Panels t;
        QVERIFY(t.make(2));
        CConfigModifyLabel* row = t.manage->rows().at(1);
        auto* edit = row->findChild<QLineEdit*>("lineEdit_cfgName");
        auto* label = row->findChild<QLabel*>("label_name");
        const QString before = label->text();
        if (typed == "=")
            typed = before;
        if (refused)
            t.reader.sim->setFeatureWriteRefused("ConfigName", true);
        // Page 0 of the stack holds the editor and page 1 the label. Each way out of the edit,
        // refused or not, must end on page 1.
        row->on_btn_nameModify_clicked();
        QCOMPARE(row->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);
        edit->setText(typed);
        // setText() does not emit editingFinished, so the end of typing is signalled by hand.
        emit edit->editingFinished();
        QCOMPARE(row->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 1);
        QCOMPARE(!linesOf(t.reader, {"ConfigName="}).isEmpty(), written && !refused);
        if (written && !refused) {
            QCOMPARE(label->text(), typed);
            QCOMPARE(t.change->rows().at(1)->configNameText(), typed); // through the hub
        } else {
            // Empty, unchanged and refused input all leave the old name on the label. After a
            // refusal the editor must also drop the rejected text.
            QCOMPARE(label->text(), before);
            if (refused)
                QCOMPARE(edit->text(), before);
        }
    }

    void mainSwitchOnWithOneSelectedRow()
    {
        Panels t;
        QVERIFY(t.make(3));
        t.change->setExpandState(true);
        Answers answers; // OK
        // Clears the ticks first, so that exactly one row is selected whatever the model had
        // stored.
        for (CConfigChangeLabel* row : t.change->rows())
            row->setSwitchState(false);
        t.change->rows().at(0)->findChild<QCheckBox*>("check_select")->setChecked(true);
        t.mainBox()->click();
        QVERIFY(!t.mainBox()->isChecked());
        QVERIFY(answers.boxes.last().contains("The selected multi configuration group must be greater than 1!"));
        // The refusal comes before any write: neither the list nor the main switch reaches the
        // camera.
        QVERIFY(linesOf(t.reader, {"ConfigSwitchEnable", "ConfigMainSwitchEnable"}).isEmpty());
    }

    void mainSwitchOnWritesTheListFirst()
    {
        Panels t;
        QVERIFY(t.make(3));
        Answers answers;
        for (int i : {0, 2})
            t.change->rows().at(i)->findChild<QCheckBox*>("check_select")->setChecked(true);
        t.mainBox()->click();
        QVERIFY(t.mainBox()->isChecked());
        const QStringList lines = linesOf(t.reader, {"ConfigSwitchEnable", "ConfigMainSwitchEnable"});
        // The list is a bit mask with bit i for row i: rows 0 and 2 give 1 + 4 = 5. Comparing the
        // whole list also fixes the order, mask before main switch.
        QCOMPARE(lines, QStringList({"ConfigSwitchEnable=5", "ConfigMainSwitchEnable=true"}));
        for (CConfigChangeLabel* row : t.change->rows()) {
            // isHidden() reads the widget's own flag. The host is never shown, so isVisible()
            // would be false for every child.
            QVERIFY(row->findChild<QCheckBox*>("check_select")->isHidden());
            QVERIFY(!row->findChild<QLabel*>("label_state")->isHidden());
        }
        QCOMPARE(t.change->rows().at(2)->findChild<QLabel*>("label_state")->text(), QStringLiteral("Enabled"));
        QCOMPARE(t.change->rows().at(1)->findChild<QLabel*>("label_state")->text(), QStringLiteral("Disabled"));
        // Off again: no question, editable rows.
        const int asked = answers.boxes.size();
        t.mainBox()->click();
        QCOMPARE(answers.boxes.size(), asked);
        QVERIFY(!t.change->rows().at(0)->findChild<QCheckBox*>("check_select")->isHidden());
        // The log still holds the earlier "true" line, hence last().
        QCOMPARE(linesOf(t.reader, {"ConfigMainSwitchEnable"}).last(), QStringLiteral("ConfigMainSwitchEnable=false"));
    }

    void cancelRestoresTheSavedList()
    {
        Panels t;
        QVERIFY(t.make(3));
        QVERIFY(t.model->startSwitchMultiConfig({0, 1}));
        t.change->restoreConfig(); // rows from the saved list
        // Starting the switching in the setup may write too; those lines must not count against
        // the cancel.
        t.reader.sim->clearWriteLog();
        Answers answers;
        answers.ok = false;
        t.change->rows().at(2)->findChild<QCheckBox*>("check_select")->setChecked(true);
        t.mainBox()->click();
        // The saved list is {0, 1}, so declining the question takes the new tick off row 2. The
        // main switch still goes on, without the list being written again.
        QVERIFY(!t.change->rows().at(2)->isSelected());
        QCOMPARE(linesOf(t.reader, {"ConfigSwitchEnable", "ConfigMainSwitchEnable"}),
                 QStringList({"ConfigMainSwitchEnable=true"}));
    }

    void rowToggleReachesOnlyItsDevice()
    {
        Panels t;
        QVERIFY(t.make(2));
        Panels other;
        // A second reader and pair of panels in the same process, with its own serial and address.
        // Both pairs share the one signal hub, so a row has to tell by the device whether an
        // announcement concerns it.
        QVERIFY(other.make(2, "CM0102", "127.0.38.12"));
        QList<QList<QVariant>> announced;
        // Declared after the list the lambda fills, so it is destroyed first and the connection
        // ends before the list does.
        QObject context;
        QObject::connect(IConfigSignalTransmit::getInstance(), &IConfigSignalTransmit::sigSwitchMultiConfig, &context,
                         [&](CRvDevicePtr d, int i, bool on) { announced << QList<QVariant>{d == t.reader.device, i, on}; });
        // Setting a row by setSwitchState() makes no announcement: the recorder is already
        // connected, yet only the tick below may appear in it.
        for (CConfigChangeLabel* row : other.change->rows())
            row->setSwitchState(false);
        t.change->rows().at(1)->findChild<QCheckBox*>("check_select")->setChecked(true);
        QCOMPARE(announced, QList<QList<QVariant>>({{true, 1, true}}));
        QCOMPARE(t.change->rows().at(1)->findChild<QLabel*>("label_state")->text(), QStringLiteral("Enabled"));
        QVERIFY(!other.change->rows().at(1)->isSelected());
        // The overview's announcement sets the row without a second announcement.
        emit IConfigSignalTransmit::getInstance()->sigSwitchMultiConfig(t.reader.device, 0, true);
        QVERIFY(t.change->rows().at(0)->isSelected());
        // One entry from the tick and one from the emit above. A third would mean that the row
        // answered the announcement with its own.
        QCOMPARE(announced.size(), 2);
    }
};

QTEST_MAIN(TestConfigMgmtPanels)
#include "tst_configmgmt_panels.moc"
