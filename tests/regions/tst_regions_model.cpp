// Region and auto-tune ROI models against a simulated reader: what reaches the
// camera, in which order, and what is read back.
#include "RegionsFixture.h"

#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"
#include "UIComponent/RegionEdit/RegionRect.h"

#include <QtTest>

using namespace regionstest;

namespace {
// One model of either kind behind the few operations the tests share.
struct AnyModel {
    // Both managers exist in every model, but isRoi picks the one that receives the calls; the
    // other stays without a device.
    CRegionRectManager regions;
    CAutoTuneRoiManager rois;
    bool isRoi = false;

    explicit AnyModel(bool roi) : isRoi(roi) {}
    // Has to come before load(), which returns -1 as long as the manager has no device.
    void setDevice(const CRvDevicePtr& d) { isRoi ? rois.setDevice(d) : regions.setDevice(d); }
    // The factors turn camera pixels into picture pixels: with 0.5, camera 202 becomes 101.
    // Returns 0 on success and fills the records the other calls look up.
    int load(double sx, double sy) { return isRoi ? rois.loadFromDevice(sx, sy) : regions.loadFromDevice(sx, sy); }
    // Returns 1 when the selector was written, 0 when it was not, and -1 without a device.
    int select(const QString& n) { return isRoi ? rois.selectRoi(n) : regions.selectRegion(n); }
    QString current() const { return isRoi ? rois.currentSelector() : regions.currentSelector(); }
    // The two record types differ, and the conditional operator needs one common type, hence the
    // casts to the shared base. Before a load there are no records and the lookup gives null, so
    // the calls that use the result need a loaded model.
    CSelectorRect* record(const QString& n)
    {
        return isRoi ? static_cast<CSelectorRect*>(rois.roi(n)) : static_cast<CSelectorRect*>(regions.region(n));
    }
    // Puts the target rectangle, in picture pixels, into the record; writeRect() then sends it as
    // four edges.
    void setRect(const QString& n, const QRectF& r) { record(n)->setRect(r); }
    // The four edge features belong to whichever entry is selected, so the tests call select() for
    // the same name first.
    int writeRect(const QString& n) { return isRoi ? rois.roi(n)->setRectApy() : regions.region(n)->setRectApy(); }
    void read(const QString& n) { isRoi ? rois.roi(n)->readFromDevice() : regions.region(n)->readFromDevice(); }
    QString nextFree() { return isRoi ? rois.nextFreeRoi() : regions.nextFreeRegion(); }
    int size() const { return isRoi ? rois.regions().size() : regions.regions().size(); }
};

// Gives a test the entry, selector and feature names of the kind it runs on, so one test body can
// build its expected log for both.
Kind kindOf(bool roi) { return roi ? roiKind() : regionKind(); }
} // namespace

// Where a slot has a partner ending in _data, QtTest runs it once per row of that table. Each run
// creates its own reader, so edges and selector start fresh.
class TestRegionsModel : public QObject {
    Q_OBJECT
private slots:
    // Seven moves for each of the two kinds make fourteen rows.
    void edgeWriteOrder_data()
    {
        QTest::addColumn<bool>("roi");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("edges");
        // Every case starts from (100, 100)-(300, 200) on the camera, scale 1.
        struct Case {
            const char* name;
            QRectF target;
            QStringList order;
            const char* edges;
        };
        // The vertical pair goes first, then the horizontal one. Within a pair the near edge (Top
        // or Left) leads, unless its new value lies beyond the old far edge. Top 250 against an
        // old Bottom of 200 makes Bottom=350 go first, and Left 400 against an old Right of 300
        // makes Right=500 go first. A new edge equal to the old far one, such as Top=200, keeps
        // the normal order. Targets are x, y, width and height, so 250 plus 100 gives Bottom 350.
        const QList<Case> cases = {
            {"down past the bottom", {100, 250, 200, 100}, {"Bottom=350", "Top=250", "Left=100", "Right=300"}, "100,250,300,350"},
            {"up", {100, 20, 200, 100}, {"Top=20", "Bottom=120", "Left=100", "Right=300"}, "100,20,300,120"},
            {"top on the old bottom", {100, 200, 200, 100}, {"Top=200", "Bottom=300", "Left=100", "Right=300"}, "100,200,300,300"},
            {"resize in place", {100, 100, 250, 150}, {"Top=100", "Bottom=250", "Left=100", "Right=350"}, "100,100,350,250"},
            {"right past the right edge", {400, 100, 100, 100}, {"Top=100", "Bottom=200", "Right=500", "Left=400"}, "400,100,500,200"},
            {"left on the old right", {300, 100, 100, 100}, {"Top=100", "Bottom=200", "Left=300", "Right=400"}, "300,100,400,200"},
            {"left and up", {10, 10, 50, 50}, {"Top=10", "Bottom=60", "Left=10", "Right=60"}, "10,10,60,60"},
        };
        for (bool roi : {false, true})
            for (const Case& c : cases) {
                QStringList order;
                // The table leaves out the feature prefix, because it differs between regions and
                // ROIs.
                for (const QString& o : c.order)
                    order << kindOf(roi).prefix + o;
                QTest::newRow(qPrintable(QString(roi ? "roi: " : "region: ") + c.name))
                    << roi << c.target << order << QString(c.edges);
            }
    }
    // Checks the order in the log and, separately, the edges the reader ended up with.
    void edgeWriteOrder()
    {
        QFETCH(bool, roi);
        QFETCH(QRectF, target);
        QFETCH(QStringList, order);
        QFETCH(QString, edges);
        Reader r;
        QVERIFY(r.ok());
        const Kind kind = kindOf(roi);
        r.setRect(kind, 1, true, 100, 100, 300, 200);
        AnyModel model(roi);
        model.setDevice(r.device);
        QCOMPARE(model.load(1, 1), 0);
        const QString name = kind.entry + "1";
        // 1 means the selector was really written. Doing this before the log is cleared leaves the
        // four edge lines as the whole expected log.
        QCOMPARE(model.select(name), 1);
        r.clearLog();
        model.setRect(name, target);
        QCOMPARE(model.writeRect(name), 0);
        QCOMPARE(r.log(), order);
        // The reader refuses an inverted pair: a wrong order shows in its values.
        QCOMPARE(r.edges(kind, 1), edges);
    }

    // A table with just the two kinds, reused by other slots that need no further data.
    void halfScale_data()
    {
        QTest::addColumn<bool>("roi");
        QTest::newRow("region") << false;
        QTest::newRow("roi") << true;
    }
    // Sends a rectangle with a fraction through the 0.5 scale and back. The right side is 101 +
    // 200.8 = 301.8, which is 603.6 on the camera and gets cut to 603, not rounded to 604. Read
    // back, the width is (603 - 202) x 0.5 = 200.5.
    void halfScale()
    {
        QFETCH(bool, roi);
        Reader r;
        QVERIFY(r.ok());
        const Kind kind = kindOf(roi);
        // The start rectangle is large enough to contain the target.
        r.setRect(kind, 2, true, 0, 0, 2000, 2000);
        AnyModel model(roi);
        model.setDevice(r.device);
        QCOMPARE(model.load(0.5, 0.5), 0);
        const QString name = kind.entry + "2";
        model.select(name);
        model.setRect(name, QRectF(101, 51, 200.8, 100));
        model.writeRect(name);
        QCOMPARE(r.edges(kind, 2), QString("202,102,603,302"));
        // Replaces the record's own 200.8 by what the camera holds, so the checks below see the
        // loss from the round trip.
        model.read(name);
        QRectF back;
        model.record(name)->getRect(back);
        QCOMPARE(back.x(), 101.0);
        QCOMPARE(back.width(), 200.5);
        QCOMPARE(back.y(), 51.0);
        QCOMPARE(back.height(), 100.0);
    }

    void selectorCache_data() { halfScale_data(); }
    // The model remembers the selected entry and skips a write that would change nothing, so
    // selecting the same entry twice leaves one line in the log.
    void selectorCache()
    {
        QFETCH(bool, roi);
        Reader r;
        QVERIFY(r.ok());
        const Kind kind = kindOf(roi);
        AnyModel model(roi);
        model.setDevice(r.device);
        QCOMPARE(model.load(1, 1), 0);
        r.clearLog();
        QCOMPARE(model.select(kind.entry + "1"), 1);
        QCOMPARE(model.select(kind.entry + "1"), 0);
        QCOMPARE(r.log(), QStringList{kind.selector + "=" + kind.entry + "1"});

        // A refused selector write leaves the cache on the last accepted one, so a retry writes again.
        r.cam->setFeatureWriteRefused(kind.selector.toStdString(), true);
        // A refused write returns 0, the same as a skipped one. To tell them apart a caller has to
        // look at the current selector, which still names the first entry here.
        QCOMPARE(model.select(kind.entry + "2"), 0);
        QCOMPARE(model.current(), kind.entry + "1");
        r.cam->setFeatureWriteRefused(kind.selector.toStdString(), false);
        QCOMPARE(model.select(kind.entry + "2"), 1);
        QCOMPARE(model.current(), kind.entry + "2");
        // The refused attempt leaves no line of its own, so the second selector line comes from
        // the retry.
        QCOMPARE(r.log(), (QStringList{kind.selector + "=" + kind.entry + "1", kind.selector + "=" + kind.entry + "2"}));
    }

    // Each call on the camera reports -1 instead of crashing, both through the managers and on
    // records created on their own. Such records start with a left edge of 0 and disabled.
    void withoutDevice()
    {
        CRegionRectManager regions;
        QCOMPARE(regions.loadFromDevice(1, 1), -1);
        QCOMPARE(regions.selectRegion("Region1"), -1);
        QCOMPARE(regions.setCodeRegionMatchCriterionApy("Center"), -1);
        // The failed load created no records, so the lookup gives null.
        QVERIFY(!regions.region("Region1"));
        CRegionRect lone(regions);
        QCOMPARE(lone.setRectApy(), -1);
        QCOMPARE(lone.setLeftApy(5), -1);
        QCOMPARE(lone.setBottomApy(5), -1);
        QCOMPARE(lone.setCodeRegionUserNameApy("A"), -1);
        QCOMPARE(lone.left(), 0);
        CAutoTuneRoiManager rois;
        QCOMPARE(rois.loadFromDevice(1, 1), -1);
        QCOMPARE(rois.selectRoi("ROI1"), -1);
        QVERIFY(!rois.roi("ROI1"));
        CAutoTuneRoiRect roi;
        QCOMPARE(roi.setRectApy(), -1);
        QCOMPARE(roi.setEnableApy(true), -1);
        QVERIFY(!roi.isEnable());
    }

    // The two setters differ on purpose of this check: an unchanged no-read string is skipped and
    // returns 0, while the user name is written again even when it is the same.
    void stringsAndNames()
    {
        Reader r;
        QVERIFY(r.ok());
        CRegionRectManager model;
        model.setDevice(r.device);
        model.loadFromDevice(1, 1);
        model.selectRegion("Region1");
        r.clearLog();
        CRegionRect* region = model.region("Region1");
        QCOMPARE(region->setCodeRegionNoReadStringApy("none"), 1);
        QCOMPARE(region->setCodeRegionNoReadStringApy("none"), 0);
        QCOMPARE(region->setCodeRegionUserNameApy("Dock"), 1);
        QCOMPARE(region->setCodeRegionUserNameApy("Dock"), 1);
        QCOMPARE(r.log(), (QStringList{"CodeRegionNoReadString=none", "CodeRegionUserName=Dock", "CodeRegionUserName=Dock"}));
    }

    // An empty expected name means that no entry is free.
    void nextFree_data()
    {
        QTest::addColumn<bool>("roi");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("region: 1 and 3 of 4") << false << QList<int>{1, 3} << "Region2";
        QTest::newRow("region: all 4") << false << QList<int>{1, 2, 3, 4} << "";
        QTest::newRow("region: none") << false << QList<int>{} << "Region1";
        QTest::newRow("roi: 1 and 3") << true << QList<int>{1, 3} << "ROI2";
        QTest::newRow("roi: all 10") << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << "";
    }
    // Free means disabled and within the number of entries the model loaded; the lowest such entry
    // is returned.
    void nextFree()
    {
        QFETCH(bool, roi);
        QFETCH(QList<int>, enabled);
        QFETCH(QString, expected);
        Reader r;
        QVERIFY(r.ok());
        const Kind kind = kindOf(roi);
        // Limits the regions to four. The ROIs ignore this value and still offer ten.
        r.set("CodeRegionMatchRegionNum", "4");
        // Regions 5 to 10 are left disabled on the reader too. With the first four in use the
        // answer must still be empty, which shows that entries beyond the count are not offered.
        for (int i = 1; i <= 10; ++i)
            r.setRect(kind, i, enabled.contains(i), 0, 0, 100, 100);
        AnyModel model(roi);
        model.setDevice(r.device);
        model.load(1, 1);
        QCOMPARE(model.nextFree(), expected);
    }

    // The records are kept in text order, so ROI10 comes between ROI1 and ROI2. Code that walks
    // the map must not take the position for the number; index() gives the real one.
    void keyOrderAndLoad()
    {
        Reader r;
        QVERIFY(r.ok());
        CAutoTuneRoiManager rois;
        rois.setDevice(r.device);
        QCOMPARE(rois.loadFromDevice(1, 1), 0);
        QCOMPARE(rois.roiCount(), 10);
        const QStringList keys = rois.regions().keys();
        QCOMPARE(keys.mid(0, 3), (QStringList{"ROI1", "ROI10", "ROI2"}));
        QCOMPARE(rois.roi("ROI7")->index(), 7);
        QVERIFY(rois.roi("ROI1")->isEnable()); // the description enables ROI1
    }

    // Each setter moves one side and lets the opposite one stay, so the size changes: Left from
    // 100 to 150 keeps Right at 300 and shrinks the width from 200 to 150.
    void edgeSettersKeepTheOtherEdge()
    {
        Reader r;
        QVERIFY(r.ok());
        r.setRect(regionKind(), 1, true, 100, 100, 300, 200);
        CRegionRectManager model;
        model.setDevice(r.device);
        model.loadFromDevice(1, 1);
        model.selectRegion("Region1");
        CRegionRect* region = model.region("Region1");
        QCOMPARE(region->setLeftApy(150), 0);
        QCOMPARE(region->left(), 150);
        QCOMPARE(region->right(), 300);
        QCOMPARE(region->setRightApy(250), 0);
        QCOMPARE(region->left(), 150);
        QCOMPARE(region->right(), 250);
        QCOMPARE(region->setTopApy(120), 0);
        QCOMPARE(region->bottom(), 200);
        QCOMPARE(r.edges(regionKind(), 1), QString("150,120,250,200"));
    }

    // A load replaces the records as a whole, but one that fails leaves the earlier ones alone.
    void loadDisconnectedAndReload()
    {
        Reader r;
        QVERIFY(r.ok());
        r.set("CodeRegionMatchRegionNum", "4");
        CRegionRectManager model;
        model.setDevice(r.device);
        QCOMPARE(model.loadFromDevice(1, 1), 0);
        QCOMPARE(model.regions().size(), 4);
        // The count shrinks: no stale region stays behind.
        r.set("CodeRegionMatchRegionNum", "2");
        QCOMPARE(model.loadFromDevice(1, 1), 0);
        QCOMPARE(model.regions().keys(), (QStringList{"Region1", "Region2"}));
        // Region1 is enabled on the reader from the start, so Region2 is the first free one.
        QCOMPARE(model.nextFreeRegion(), QString("Region2"));
        r.device->closeDevice(true);
        // With the device closed the load returns -1 before touching anything, and the two regions
        // from the last good load remain.
        QCOMPARE(model.loadFromDevice(1, 1), -1);
        QCOMPARE(model.regionCount(), 2);
        QCOMPARE(model.regions().size(), 2);
    }

    void disableSelectsFirst_data() { halfScale_data(); }
    // The enable flag applies to the selected entry. Region1 is selected while entry 3 is to be
    // disabled, so the selector must be written first; otherwise the wrong entry would be switched
    // off.
    void disableSelectsFirst()
    {
        QFETCH(bool, roi);
        Reader r;
        QVERIFY(r.ok());
        const Kind kind = kindOf(roi);
        r.setRect(kind, 3, true, 0, 0, 100, 100);
        AnyModel model(roi);
        model.setDevice(r.device);
        model.load(1, 1);
        model.select(kind.entry + "1");
        r.clearLog();
        roi ? model.rois.disableRoi("ROI3") : model.regions.disableRegion("Region3");
        QCOMPARE(r.log(), (QStringList{kind.selector + "=" + kind.entry + "3", kind.prefix + "Enable=false"}));
        QVERIFY(!model.record(kind.entry + "3")->isEnable());
        // Entry 1 was selected when the call began and must come out of it still enabled.
        QCOMPARE(r.entryValue(kind, 1, kind.prefix + "Enable"), QString("true"));
    }

    // Looks the region up by its user name, not by its entry name, and selects its entry before
    // writing the new name.
    void renameTakesTheMatchingRegion()
    {
        Reader r;
        QVERIFY(r.ok());
        CRegionRectManager model;
        model.setDevice(r.device);
        model.loadFromDevice(1, 1);
        model.selectRegion("Region1");
        model.region("Region1")->setCodeRegionUserNameApy("Gate");
        // Moves the selector away, so the rename has to go back to Region1 by itself.
        model.selectRegion("Region3");
        r.clearLog();
        QVERIFY(model.renameRegion("Gate", "Door"));
        // An unknown name gives false and adds nothing to the log, not even a selector line.
        QVERIFY(!model.renameRegion("nobody", "x"));
        QCOMPARE(r.log(), (QStringList{"CodeRegionSelector=Region1", "CodeRegionUserName=Door"}));
    }

    // Restoring gives all ten ROIs the full picture and disables them, whatever they held before.
    void restoreAllCoversTheSensor()
    {
        Reader r;
        QVERIFY(r.ok());
        // Odd entries start enabled and even ones disabled, each with its own corner, so both
        // states have to end up the same.
        for (int i = 1; i <= 10; ++i)
            r.setRect(roiKind(), i, i % 2 == 1, 10 * i, 10 * i, 500, 400);
        CAutoTuneRoiManager model;
        model.setDevice(r.device);
        model.loadFromDevice(0.5, 0.5);
        // The picture is half the sensor (2448 x 2048).
        model.restoreAll(QRectF(0, 0, 1224, 1024));
        // The selector cache follows what the restore wrote (ROI9 sorts last).
        QCOMPARE(model.currentSelector(), QString("ROI9"));
        for (int i = 1; i <= 10; ++i) {
            // The full picture of 1224 x 1024 at scale 0.5 covers 2448 x 2048 sensor pixels. The
            // far edges are the last pixels, 2447 and 2047, one less than the size.
            QCOMPARE(r.edges(roiKind(), i), QString("0,0,2447,2047"));
            QCOMPARE(r.value("AutoTuneRoiEnable"), QString("false"));
        }
    }
};

// Generates main(), which runs the slots above. The .moc include must stay below the class, whose
// definition the generated code needs.
QTEST_MAIN(TestRegionsModel)
#include "tst_regions_model.moc"
