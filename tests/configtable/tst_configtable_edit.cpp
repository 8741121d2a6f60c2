// Editing a cell writes into its own configuration, framed by selector writes;
// parameter updates move the selected configuration's editor and the enabling
// rules follow "MainSwitchEnable" and "WorkMode".
#include "TableFixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSpinBox>

using namespace cttest;

namespace {

// Member order matters: members are destroyed in reverse, so the forwarder detaches before the
// table it points to goes, and the reader outlives both.
struct Live {
    Reader reader;
    MyTableWidget table;
    std::unique_ptr<Forwarder> forwarder;
    // Opens the reader, loads and builds the table, then connects it to the device messages. It
    // stops with false at the first step that fails, leaving the forwarder unset.
    bool make(const char* serial = "CT0101", const char* ip = "127.0.37.11")
    {
        if (!reader.open(serial, ip))
            return false;
        table.setDevice(reader.device);
        if (!table.loadAllData())
            return false;
        table.init();
        MyTableWidget* target = &table;
        // Attached after the load, so this forwarder passes on nothing that was raised while the
        // table was being filled.
        forwarder = std::make_unique<Forwarder>([target](CRvMessagePtr m) { target->OnUpdateReceive(m); });
        // Drops the selector and guard writes of the load, so a test's log starts empty.
        reader.sim->clearWriteLog();
        return true;
    }
    // Every cell's enabled state, by parameter, in one configuration.
    QStringList disabledIn(const QString& config)
    {
        // Names come out in allParamList order, which lets the tests compare the result directly
        // with codeChildren.
        QStringList out;
        for (const QString& name : table.allParamList()) {
            // containerOf makes a cell that is out of view, so the answer covers the whole column
            // and not just the visible rows. A parameter without a cell is skipped.
            QWidget* cell = containerOf(table, name, config);
            if (cell && !cell->isEnabled())
                out << name;
        }
        return out;
    }
};

// Makes a user edit of `param` in `config` ("value" is the editor's new value).
void edit(MyTableWidget& table, const QString& param, const QString& config, const QVariant& value)
{
    // The editor's type decides how "value" is read. setValue from code doesn't emit
    // editingFinished, so the helper emits it to stand for the user leaving the field.
    if (auto* spin = editorOf<QSpinBox>(table, param, config)) {
        spin->setValue(value.toInt());
        emit spin->editingFinished();
    } else if (auto* real = editorOf<QDoubleSpinBox>(table, param, config)) {
        real->setValue(value.toDouble());
        emit real->editingFinished();
    } else if (auto* combo = editorOf<QComboBox>(table, param, config)) {
        // For a combo, "value" is an index and not the entry's text. Pick one that differs from
        // the current index, because Qt reports no index change otherwise.
        combo->setCurrentIndex(value.toInt());
    } else {
        // QFAIL returns from this helper alone; the calling test runs on, already marked as
        // failed.
        QFAIL("no editor");
    }
}

// "BarCode" before "MatrixCode" is also their row order, and the list comparisons below depend on
// it.
QStringList codeChildren(const MyTableWidget& table)
{
    return table.groupParamMap().value("BarCode") + table.groupParamMap().value("MatrixCode");
}

} // namespace

// Two directions are tested, each from a fresh Live. Edits go from the editor to the camera and
// are checked in the write log. Changes by another client come back as device messages through the
// forwarder and are checked in the editors. Such foreign changes don't appear in writes(), so a
// line found there comes from this side. After the load the selector stands at Config1.
class TestConfigTableEdit : public QObject {
    Q_OBJECT
private slots:
    void editWritesIntoItsConfiguration_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("integer") << "ConfigExposureTime" << QVariant(3333) << "ConfigExposureTime=3333";
        QTest::newRow("float") << "Gammas" << QVariant(2.5) << "Gammas=2.5";
        // Indexes count from 0, so index 3 writes "Mode4".
        QTest::newRow("enumeration") << "ConfigLightMode" << QVariant(3) << "ConfigLightMode=Mode4";
        // A boolean is edited in a combo too, with "true" at index 0.
        QTest::newRow("boolean") << "ConfigFlipEnable" << QVariant(0) << "ConfigFlipEnable=true";
        QTest::newRow("code child") << "DecodeNum" << QVariant(7) << "DecodeNum=7";
    }
    void editWritesIntoItsConfiguration()
    {
        QFETCH(QString, param);
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        Live t;
        QVERIFY(t.make());
        // The selector is put on a configuration other than the edited one, so the log can show
        // both the switch to Config3 and the return to Config4.
        QVERIFY(t.reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config4")));
        t.reader.sim->clearWriteLog();
        QWidget* cell = containerOf(t.table, param, "Config3");
        const bool shadedBefore = isShaded(cell);

        edit(t.table, param, "Config3", value);
        QCOMPARE(t.reader.writes(), QStringList({"ConfigSelector=Config3", written, "ConfigSelector=Config4"}));
        // Shading marks the cell once its write has been accepted; the refused write further down
        // leaves its cell unshaded.
        QVERIFY(isShaded(cell));
        Q_UNUSED(shadedBefore);
        // The value landed in Config3 only.
        QVERIFY(t.reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config3")));
        // The camera's value depends on the selected configuration, hence the selection above.
        // section('=', 1) takes the text after the first "=", so "Gammas=2.5" gives "2.5".
        QCOMPARE(t.reader.value(param.toLatin1().constData()), written.section('=', 1));
    }

    void refusedWriteRestoresTheSelector()
    {
        Live t;
        QVERIFY(t.make());
        // Just the value is refused; selecting Config2 still works, so there is a selector to put
        // back.
        t.reader.sim->setFeatureWriteRefused("ConfigExposureTime", true);
        QWidget* cell = containerOf(t.table, "ConfigExposureTime", "Config2");
        QVERIFY(!isShaded(cell)); // row 0

        edit(t.table, "ConfigExposureTime", "Config2", 2222);
        QCOMPARE(t.reader.writes(), QStringList({"ConfigSelector=Config2", "ConfigSelector=Config1"}));
        QCOMPARE(t.reader.value("ConfigSelector"), QStringLiteral("Config1"));
        QVERIFY(!isShaded(cell));
        // The editor keeps the typed 2222 and doesn't fall back to the loaded 2000.
        QCOMPARE(editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config2")->value(), 2222);
    }

    // Without a successful selection the value would land in whichever configuration is still
    // selected, so the edit has to end there. The empty log also shows that no selector write
    // follows to restore it.
    void refusedSelectionWritesNothingElse()
    {
        Live t;
        QVERIFY(t.make());
        t.reader.sim->setEnumEntryRefused("ConfigSelector", "Config2", true);
        edit(t.table, "ConfigExposureTime", "Config2", 2222);
        QVERIFY2(t.reader.writes().isEmpty(), qPrintable(t.reader.writes().join(", ")));
    }

    void mainSwitchAndPreviewRules()
    {
        Live t;
        QVERIFY(t.make());
        QVERIFY(t.reader.device->setParamEnumValue("WorkMode", QStringLiteral("Vision")));
        const QStringList all = t.table.allParamList();
        // Cells start as the camera reports them: only the read-only one is disabled.
        QCOMPARE(t.disabledIn("Config2"), QStringList({"CodeQualityOKGrade"}));

        // Main switch on: every cell of every configuration disabled.
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "true"));
        // The update arrives asynchronously, so the test polls one configuration and then compares
        // another at once: a single message has to cover all columns.
        QTRY_VERIFY_WITH_TIMEOUT(t.disabledIn("Config1").size() == all.size(), 5000);
        QCOMPARE(t.disabledIn("Config4"), t.disabledIn("Config1"));

        // Off again in "Vision": all enabled.
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "false"));
        // The empty list takes in "CodeQualityOKGrade" as well, which started out disabled. The
        // rule sets the cells anew and doesn't return to the state read at load.
        QTRY_VERIFY_WITH_TIMEOUT(t.disabledIn("Config1").isEmpty(), 5000);

        // "Preview": only the code children, in every configuration.
        QVERIFY(t.reader.sim->setValueFromOtherClient("WorkMode", "Preview"));
        QStringList codes = codeChildren(t.table);
        QTRY_COMPARE_WITH_TIMEOUT(t.disabledIn("Config1"), codes, 5000);
        QCOMPARE(t.disabledIn("Config3"), codes);

        // Main switch on and off in "Preview": the code children stay disabled.
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "true"));
        QTRY_VERIFY_WITH_TIMEOUT(t.disabledIn("Config1").size() == all.size(), 5000);
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "false"));
        QTRY_COMPARE_WITH_TIMEOUT(t.disabledIn("Config2"), codes, 5000);
        // The table follows the main switch but must not write it itself.
        QVERIFY(t.reader.writes().filter("MainSwitchEnable").isEmpty());
    }

    void updateMovesOnlyTheSelectedConfiguration()
    {
        Live t;
        QVERIFY(t.make());
        // An update is shown in the column of the selected configuration, so this selection
        // decides which editor has to move.
        QVERIFY(t.reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config2")));
        t.reader.sim->clearWriteLog();
        QVERIFY(t.reader.sim->setValueFromOtherClient("ConfigExposureTime", "2468"));
        QTRY_COMPARE_WITH_TIMEOUT(editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config2")->value(), 2468, 5000);
        QCOMPARE(editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config1")->value(), 1000);
        QCOMPARE(editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config3")->value(), 3000);
        QVERIFY(t.reader.sim->setValueFromOtherClient("ConfigLightMode", "Mode7"));
        QTRY_COMPARE_WITH_TIMEOUT(editorOf<QComboBox>(t.table, "ConfigLightMode", "Config2")->currentData().toString(),
                                  QStringLiteral("Mode7"), 5000);
        // Runs pending events first, so that a write set off by the changed editors would be in
        // the log before it is checked.
        QCoreApplication::processEvents();
        // Showing an update writes nothing; the stored record keeps the loaded value.
        QVERIFY2(t.reader.writes().isEmpty(), qPrintable(t.reader.writes().join(", ")));
        configParamPtr record;
        t.table.findParam("ConfigExposureTime", "Config2", record);
        QCOMPARE(record->info.intValue, int64_t(2000));
    }

    void cellsMadeOutOfViewShowWhatTheGridWould()
    {
        Live t;
        QVERIFY(t.make());
        // A view of a few rows: the other cells are made when they come into view.
        t.table.resize(700, 60);
        t.table.init();
        const int configs = t.table.configNameList().size();
        // Fewer than half of the cells may exist now, otherwise the view was not small enough to
        // test late creation.
        QVERIFY(t.table.cellWidgetCount() < t.table.rowCountOfParams() * configs / 2);
        QList<configParamPtr> outOfView; // integer cells of Config2 not made
        for (const QString& name : t.table.allParamList()) {
            configParamPtr r;
            t.table.findParam(name, "Config2", r);
            if (r && !r->editor && r->info.type == PARAM_TYPE_INT && r->info.writable)
                outOfView << r;
        }
        // Two are needed because asking for a cell makes it: one serves the value update, the
        // other the main switch.
        QVERIFY(outOfView.size() >= 2);
        const configParamPtr late = outOfView[0], later = outOfView[1];
        const QString name = QString::fromLocal8Bit(late->info.name);
        const int64_t loaded = late->info.intValue;
        // Gives a value that differs from the loaded one and stays in range: with a minimum of 1,
        // a loaded 5 becomes 1 and a loaded 1 becomes 2.
        const int64_t fresh = loaded == late->info.intMin ? loaded + 1 : late->info.intMin;

        // An update of the selected configuration while the cell is not made yet.
        std::atomic<int> seen{0};
        Forwarder probe([&](CRvMessagePtr m) {
            if (m && m->getType() == EN_MSG_PARAM_UPDATE && m->getParamItem() && m->getParamItem()->name == name)
                ++seen;
        });
        QVERIFY(t.reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config2")));
        QVERIFY(t.reader.sim->setValueFromOtherClient(name.toLatin1().constData(), std::to_string(fresh)));
        QTRY_VERIFY_WITH_TIMEOUT(seen > 0, 5000);
        // "seen" proves just that the message came in; the wait gives the event loop time to run
        // work the table may have queued for it.
        QTest::qWait(50);
        QVERIFY(!late->editor);
        QCOMPARE(late->info.intValue, loaded);
        // editorOf makes the cell at this point. It shows the fresh value although the record
        // still holds the loaded one, so the shown value can't come from the record.
        auto* box = editorOf<QSpinBox>(t.table, name, "Config2");
        QVERIFY(box);
        QCOMPARE(box->value(), int(fresh));
        QCOMPARE(late->info.intValue, loaded); // the record keeps its loaded value

        // The main switch turned on before a cell is made: the cell comes disabled.
        QVERIFY(!later->editor);
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "true"));
        // Waits on another cell as the sign that the switch was handled. Asking for "later" here
        // would make it and spoil the check below.
        QTRY_VERIFY_WITH_TIMEOUT(!containerOf(t.table, "ConfigExposureTime", "Config1")->isEnabled(), 5000);
        QVERIFY(!later->editor);
        QWidget* cell = t.table.ensureCellWidget(later);
        QVERIFY(cell && !cell->isEnabled());
        QCOMPARE(cell->whatsThis(), QStringLiteral("Config2"));
        // Configurations start at column 2, so Config2 is column 3.
        QCOMPARE(t.table.cellWidget(later->row, 3), cell);

        // Scrolled into view: the last row's cells are made without being asked for.
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        t.table.verticalScrollBar()->setValue(t.table.verticalScrollBar()->maximum());
        const int lastRow = t.table.rowCountOfParams() - 1;
        // cellWidget merely looks a cell up, unlike ensureCellWidget, so a hit proves that
        // scrolling made it.
        for (int c = 0; c < configs; ++c)
            QVERIFY2(t.table.cellWidget(lastRow, 2 + c), qPrintable(QString::number(c)));
        QVERIFY2(t.reader.writes().filter(name).isEmpty(), qPrintable(t.reader.writes().join(", ")));
    }

    void otherDeviceIsIgnored()
    {
        Live t;
        QVERIFY(t.make());
        Reader other;
        QVERIFY(other.open("CT0102", "127.0.37.12"));
        std::atomic<int> fromOther{0};
        CRvDevicePtr otherDevice = other.device;
        Forwarder probe([&](CRvMessagePtr m) {
            if (m && m->getDevice() == otherDevice && m->getType() == EN_MSG_PARAM_UPDATE)
                ++fromOther;
        });
        QVERIFY(other.sim->setValueFromOtherClient("ConfigExposureTime", "4321"));
        QVERIFY(other.sim->setValueFromOtherClient("MainSwitchEnable", "true"));
        // Waits for one update per changed feature. Without this the checks below would pass
        // simply because nothing had arrived yet.
        QTRY_VERIFY_WITH_TIMEOUT(fromOther >= 2, 5000);
        QCoreApplication::processEvents();
        // Had the table taken the foreign messages, this would show 4321 and the whole column
        // would be disabled.
        QCOMPARE(editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config1")->value(), 1000);
        QCOMPARE(t.disabledIn("Config1"), QStringList({"CodeQualityOKGrade"}));
    }
};

QTEST_MAIN(TestConfigTableEdit)
#include "tst_configtable_edit.moc"
