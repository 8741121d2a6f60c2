// The saved-state bookkeeping of parameter writes over a fake feature store.
#include "LogicProcessor/Acquisition/ConfigSaveTracker.h"

#include <QtTest>

#include <map>
#include <string>

namespace {
// One step: write `feature` (or run it as a command) with `value`, or "save"/"unsave".
struct Step {
    const char* op; // "write", "cmd", "save", "unsave", "unreadable"
    const char* feature;
    const char* value;
};

// Features missing from the map read as failures. DeviceRunningMode and NoSuchFeature are left out
// of the starting values, so the first read of either returns false.
struct Store {
    std::map<std::string, std::string> values{{"ExposureTime", "100"}, {"Gain", "1"}, {"GainSelector", "All"},
                                              {"ConfigIndex", "0"}, {"ImageUrl", ""}};
    // Counts failed reads as well, because the reader increments it before the lookup.
    int reads = 0;
    // The returned function captures this store by pointer, so the store must stay in place and
    // outlive the tracker. The tests declare it before the tracker for that reason.
    CConfigSaveTracker::ReadFn reader()
    {
        return [this](const std::string& f, std::string& text) {
            ++reads;
            const auto it = values.find(f);
            if (it == values.end())
                return false;
            text = it->second;
            return true;
        };
    }
};

void run(CConfigSaveTracker& tracker, Store& store, const Step& s)
{
    const std::string op = s.op;
    if (op == "save") {
        tracker.setSaved(true);
    } else if (op == "unsave") {
        tracker.setSaved(false);
    } else if (op == "unreadable") {
        store.values.erase(s.feature);
    } else {
        // The tracker is told while the store still holds the old value. With the two steps
        // swapped, writing 200 over 100 would let it read 200 as the starting value and miss the
        // change.
        tracker.noteBeforeWrite(s.feature, op == "cmd");
        // A command carries no value, so the store stays as it was and the tracker has only the
        // flag to go by.
        if (op == "write")
            store.values[s.feature] = s.value;
    }
}
} // namespace

// QtTest needs the vector registered as a metatype to carry it in a data column. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<Step>)

class TestConfigSave : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<bool>("saved");
        using V = std::vector<Step>;
        QTest::newRow("nothing written") << V{} << true;
        QTest::newRow("same value again") << V{{"write", "ExposureTime", "100"}} << true;
        QTest::newRow("changed") << V{{"write", "ExposureTime", "200"}} << false;
        // The comparison is with the value before the first write, 100, and not with the previous
        // one, 300.
        QTest::newRow("changed and put back")
            << V{{"write", "ExposureTime", "200"}, {"write", "ExposureTime", "300"}, {"write", "ExposureTime", "100"}}
            << true;
        QTest::newRow("one of two still changed")
            << V{{"write", "ExposureTime", "200"}, {"write", "Gain", "2"}, {"write", "ExposureTime", "100"}} << false;
        QTest::newRow("save point takes the running values")
            << V{{"write", "ExposureTime", "200"}, {"save", "", ""}} << true;
        // The save point made 200 the reference, so going back to 100 is now a change.
        QTest::newRow("change after the save point")
            << V{{"write", "ExposureTime", "200"}, {"save", "", ""}, {"write", "ExposureTime", "100"}} << false;
        QTest::newRow("selector") << V{{"write", "GainSelector", "Digital"}} << true;
        QTest::newRow("index and image address")
            << V{{"write", "ConfigIndex", "3"}, {"write", "ImageUrl", "ftp://127.0.0.1/a.bmp"}} << true;
        // This feature cannot be read before the write either, yet the state stays saved, unlike
        // NoSuchFeature below: the name alone exempts it.
        QTest::newRow("running mode") << V{{"write", "DeviceRunningMode", "Setting"}} << true;
        QTest::newRow("trigger command") << V{{"cmd", "TriggerSoftware", ""}} << true;
        QTest::newRow("save command") << V{{"cmd", "UserSetSave", ""}} << true;
        QTest::newRow("training command") << V{{"cmd", "AutoLight", ""}} << false;
        QTest::newRow("command then save point") << V{{"cmd", "AutoTune", ""}, {"save", "", ""}} << true;
        QTest::newRow("unsaved by hand") << V{{"unsave", "", ""}} << false;
        QTest::newRow("feature unreadable before the write")
            << V{{"write", "NoSuchFeature", "1"}} << false;
        // Writing 1 over 1 changes nothing, so the false result can come only from the value being
        // gone when isSaved is asked.
        QTest::newRow("feature unreadable when asked")
            << V{{"write", "Gain", "1"}, {"unreadable", "Gain", ""}} << false;
    }
    void rules()
    {
        QFETCH(std::vector<Step>, steps);
        QFETCH(bool, saved);
        Store store;
        CConfigSaveTracker tracker(store.reader());
        for (const Step& s : steps)
            run(tracker, store, s);
        QCOMPARE(tracker.isSaved(), saved);
    }

    // The first value is read once per feature and save point, not at every write.
    void readsOncePerFeature()
    {
        Store store;
        CConfigSaveTracker tracker(store.reader());
        for (int i = 0; i < 5; ++i)
            run(tracker, store, {"write", "Gain", i % 2 ? "2" : "1"});
        // Checked before isSaved is called, so the count covers the writes alone.
        QCOMPARE(store.reads, 1);
        tracker.setSaved(true);
        run(tracker, store, {"write", "Gain", "3"});
        QCOMPARE(store.reads, 2);
        QVERIFY(!tracker.isSaved());
    }
};

QTEST_GUILESS_MAIN(TestConfigSave)
#include "tst_configsave.moc"
