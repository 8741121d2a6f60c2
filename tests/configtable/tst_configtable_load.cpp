// Reading every configuration of a simulated SimReader-G1 into the table: rows,
// columns, the guard's write order, the selector written back on every path.
#include "TableFixture.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace cttest;

namespace {

// In the order they are read, which is also the order of their columns.
const QStringList kConfigs = {"Config1", "Config2", "Config3", "Config4"};

// Runs loadAllData on a worker; `during` runs on the GUI thread once the load has
// reached a first category (progress above 0 or past the first configuration).
bool loadWhile(MyTableWidget& table, Reader& reader, const std::function<void()>& during)
{
    // Slows the reads down so that the load lasts long enough for "during" to reach it midway.
    reader.sim->setReadDelayMs(2);
    QFuture<bool> load = QtConcurrent::run([&table] { return table.loadAllData(); });
    QElapsedTimer t;
    t.start();
    // Ends on the first progress, on a load that is already over, or after 10 seconds, so "during"
    // runs in each of these cases. msleep keeps the GUI thread from handling events meanwhile.
    while (table.getProgress() == 0 && !load.isFinished() && t.elapsed() < 10000)
        QThread::msleep(1);
    during();
    // The worker holds a reference to the table, so it must have finished before this function
    // returns.
    load.waitForFinished();
    reader.sim->setReadDelayMs(0);
    return load.result();
}

} // namespace

// These tests work on the table's records and on the camera's write log. None of them calls init
// or attaches a forwarder, so a change at the camera reaches the records just through a load or a
// refresh.
class TestConfigTableLoad : public QObject {
    Q_OBJECT
private slots:
    void loadReadsEveryConfigurationInsideTheGuard()
    {
        Reader reader;
        QVERIFY(reader.open());
        // Selector and main switch start away from what the load sets, so that putting them back
        // is visible in the log.
        QVERIFY(reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config2")));
        QVERIFY(reader.device->setParamBoolValue("MainSwitchEnable", true));
        reader.sim->clearWriteLog();

        MyTableWidget table;
        table.setDevice(reader.device);
        QVERIFY(table.loadAllData());
        QCOMPARE(table.getProgress(), 100);
        QCOMPARE(table.configNameList(), kConfigs);
        QCOMPARE(table.loadedConfigs(), kConfigs);

        // The guard opens with the invalid flag and then turns the main switch off. After the four
        // selections it is undone in reverse: selector, main switch, flag last.
        const QStringList expected = {kInvalidOn,
                                      "MainSwitchEnable=false",
                                      "ConfigSelector=Config1",
                                      "ConfigSelector=Config2",
                                      "ConfigSelector=Config3",
                                      "ConfigSelector=Config4",
                                      "ConfigSelector=Config2",
                                      "MainSwitchEnable=true",
                                      kInvalidOff};
        QCOMPARE(guardLines(reader.writes()), expected);
        QCOMPARE(reader.writes().size(), expected.size()); // reading writes nothing else

        // Each configuration's own values, its column numbered in read order.
        const int exposure[] = {1000, 2000, 3000, 4000};
        for (int k = 0; k < kConfigs.size(); ++k) {
            configParamPtr record;
            table.findParam("ConfigExposureTime", kConfigs[k], record);
            QVERIFY(record);
            QCOMPARE(record->info.intValue, int64_t(exposure[k]));
            // Columns follow the read order from 2 on: Config1 is 2, Config4 is 5.
            QCOMPARE(record->column, k + 2);
            QCOMPARE(record->row, 0);
        }
    }

    void rowsFollowTheCategoryTree()
    {
        Reader reader;
        QVERIFY(reader.open());
        MyTableWidget table;
        table.setDevice(reader.device);
        QVERIFY(table.loadAllData());

        // Excluded names, "ModifyEnable" and the invisible category never become rows.
        const QStringList general = {"ConfigExposureTime", "GainRaws",         "Gammas",     "ConfigTriggerDelay",
                                     "ConfigLightMode",    "ConfigFlipEnable", "ConfigLabel"};
        // Compared as joined text, so the order counts as well as the names.
        QCOMPARE(table.generalParamList().join(","), general.join(","));
        QCOMPARE(table.groupParamMap().keys(), QStringList({"BarCode", "MatrixCode"}));
        QVERIFY(!table.allParamList().contains("ConfigHiddenParam"));
        // A category's child with an excluded name is a row.
        QCOMPARE(table.groupParamMap().value("BarCode").first(), QStringLiteral("BarCodeMainEnable"));
        const int codes = table.groupParamMap().value("BarCode").size() + table.groupParamMap().value("MatrixCode").size();
        QCOMPARE(table.rowCountOfParams(), general.size() + codes);

        // Rows: general first, then the categories in name order.
        configParamPtr first, last;
        table.findParam("BarCodeMainEnable", "Config1", first);
        table.findParam(table.groupParamMap().value("MatrixCode").last(), "Config1", last);
        QVERIFY(first && last);
        // The seven general parameters take rows 0 to 6, so the first code child is in row 7.
        QCOMPARE(first->row, general.size());
        // The last child sits at count - 1, so the rows run on without a gap between general
        // parameters and categories.
        QCOMPARE(last->row, table.rowCountOfParams() - 1);

        // A second load counts the rows from 0 again.
        QVERIFY(table.loadAllData());
        QCOMPARE(table.rowCountOfParams(), general.size() + codes);
        configParamPtr again;
        table.findParam("ConfigExposureTime", "Config4", again);
        QVERIFY(again);
        // If the count ran on from the first load, this row would be the old total instead of 0.
        QCOMPARE(again->row, 0);
    }

    void refusedConfigurationIsLeftOut()
    {
        Reader reader;
        QVERIFY(reader.open());
        // The refusal covers a single entry, so the other three can still be selected and the load
        // as a whole succeeds.
        reader.sim->setEnumEntryRefused("ConfigSelector", "Config2", true);
        reader.sim->clearWriteLog();
        MyTableWidget table;
        table.setDevice(reader.device);
        QVERIFY(table.loadAllData());
        // configNameList keeps the refused name, while loadedConfigs holds just those that were
        // read. Don't use a position in the first list as a column offset.
        QCOMPARE(table.configNameList(), kConfigs);
        QCOMPARE(table.loadedConfigs(), QStringList({"Config1", "Config3", "Config4"}));
        configParamPtr third;
        table.findParam("ConfigExposureTime", "Config3", third);
        QVERIFY(third);
        // With Config2 left out, Config1, Config3 and Config4 take columns 2, 3 and 4; in a full
        // load Config3 would be at 4.
        QCOMPARE(third->column, 3); // the next configuration read gets the next number
        QCOMPARE(reader.value("ConfigSelector"), QStringLiteral("Config1"));
    }

    void noCategoriesJumpsStraightToTheEnd()
    {
        Reader reader;
        // The description has to be written before open, which passes its file name to the
        // simulator. Removing all three groups leaves the load no category to read.
        QVERIFY(reader.addDescription("SimReader-NoCat.json",
                                      R"({"extends": "SimReader-G1.json", "remove": ["BarCode", "MatrixCode", "ConfigHiddenGroup"]})"));
        QVERIFY(reader.open("CT0002", "127.0.37.2", "SimReader-NoCat.json"));
        MyTableWidget table;
        table.setDevice(reader.device);
        QVERIFY(table.loadAllData());
        QVERIFY(table.groupParamMap().isEmpty());
        QCOMPARE(table.getProgress(), 100);
        QCOMPARE(table.rowCountOfParams(), table.generalParamList().size());
    }

    // A load that ends inside the loop: false, progress below 90, the selector and
    // the main switch back as they were, the invalid flag cleared last.
    void endedLoadRestoresTheCamera_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("stop requested") << "stop";
        QTest::newRow("unreadable parameter") << "unreadable";
    }
    void endedLoadRestoresTheCamera()
    {
        QFETCH(QString, cause);
        Reader reader;
        QVERIFY(reader.open());
        QVERIFY(reader.device->setParamBoolValue("MainSwitchEnable", true));
        QVERIFY(reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config3")));
        // A single code parameter that can't be read ends the whole load, unlike a refused
        // configuration, which is skipped.
        if (cause == "unreadable")
            reader.sim->setFeatureAvailable("CODE39Enable", false);
        reader.sim->clearWriteLog();

        MyTableWidget table;
        table.setDevice(reader.device);
        // In the "unreadable" case the callback does nothing and the load ends by itself.
        const bool ok = loadWhile(table, reader, [&] {
            if (cause == "stop")
                table.setStopLoading(true);
        });
        QVERIFY(!ok);
        QVERIFY(table.getProgress() < 90);
        QCOMPARE(reader.value("ConfigSelector"), QStringLiteral("Config3"));
        QCOMPARE(reader.value("MainSwitchEnable"), QStringLiteral("true"));
        const QStringList lines = guardLines(reader.writes());
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(", ")));
        // The first three lines open the guard and the last three undo it. What lies between
        // depends on when the load ended, so it isn't compared.
        QCOMPARE(lines.mid(0, 3), QStringList({kInvalidOn, "MainSwitchEnable=false", "ConfigSelector=Config1"}));
        QCOMPARE(lines.mid(lines.size() - 3),
                 QStringList({"ConfigSelector=Config3", "MainSwitchEnable=true", kInvalidOff}));
    }

    void disconnectEndsTheLoadWithoutWrites()
    {
        Reader reader;
        QVERIFY(reader.open());
        reader.sim->clearWriteLog();
        MyTableWidget table;
        table.setDevice(reader.device);
        const bool ok = loadWhile(table, reader, [&] { reader.sim->setOnline(false); });
        QVERIFY(!ok);
        QVERIFY(table.getProgress() < 90);
        // The device notices the loss with a delay, so its state is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!reader.device->isConnected(), 5000);
        // Nothing was written after the camera went away; the last write was a selection.
        const QStringList lines = guardLines(reader.writes());
        QVERIFY(!lines.isEmpty());
        // A load ended with the camera present closes with the main switch and the invalid flag.
        // Here neither may follow the last selection.
        QVERIFY2(lines.last().startsWith("ConfigSelector="), qPrintable(lines.join(", ")));
    }

    void userSetRefreshReadsValuesInPlace()
    {
        Reader reader;
        QVERIFY(reader.open());
        MyTableWidget table;
        table.setDevice(reader.device);
        // The refresh renews records made by an earlier load, so without one it returns false.
        QVERIFY(!table.switchUserSetData()); // never loaded
        QVERIFY(table.loadAllData());
        // Holding this pointer keeps the old record alive, so the address comparison below can't
        // be fooled by a new record placed in freed memory.
        configParamPtr before;
        table.findParam("ConfigExposureTime", "Config2", before);
        QVERIFY(before);

        // The camera's Config2 value changes behind the table.
        QVERIFY(reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config2")));
        QVERIFY(reader.device->setParamIntValue("ConfigExposureTime", 2500));
        // Leaves the selector on a configuration other than the changed one, so the refresh has to
        // bring it back to Config4.
        QVERIFY(reader.device->setParamEnumValue("ConfigSelector", QStringLiteral("Config4")));
        reader.sim->clearWriteLog();

        QVERIFY(table.switchUserSetData());
        configParamPtr after;
        table.findParam("ConfigExposureTime", "Config2", after);
        QCOMPARE(after.get(), before.get()); // the same record, renewed
        QCOMPARE(after->info.intValue, int64_t(2500));
        // The refresh keeps Config2 in the column the load gave it.
        QCOMPARE(after->column, 3);
        QCOMPARE(reader.value("ConfigSelector"), QStringLiteral("Config4"));
        QCOMPARE(reader.writes().last(), QStringLiteral("ConfigSelector=Config4"));
    }
};

QTEST_MAIN(TestConfigTableLoad)
#include "tst_configtable_load.moc"
