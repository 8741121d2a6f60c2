// The parts the device list panel holds, on their own: the favourites file read into
// lists within bounds, the refresh timing on an injected clock, the information pane's
// field rows, the choice of a row's action strip and the notices about a camera.
#include "PanelFixture.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInfoPane.h"
#include "UnitDeviceList/DeviceListRefresh.h"
#include "UnitDeviceList/DeviceNotices.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// An object of `lists` lists holding `devices` devices in all, spread over them.
QJsonObject favouritesObject(int lists, int devices)
{
    QJsonObject object;
    for (int l = 0; l < lists; ++l) {
        QJsonArray cameras;
        // Device d goes to list d % lists, so no device is dropped or doubled: 4096 devices over 3
        // lists give 1366, 1365 and 1365. With 0 devices the inner loop never runs and each list
        // is inserted empty.
        for (int d = l; d < devices; d += lists)
            cameras.append(QJsonObject{{"key", QStringLiteral("K%1").arg(d)}});
        // Inserting under an existing name would replace that list, so each index needs a name of
        // its own; the zero padding, as in L007, also makes name order equal index order up to
        // 999.
        object.insert(QStringLiteral("L%1").arg(l, 3, 10, QLatin1Char('0')), cameras);
    }
    return object;
}

// The labels of a section's shown rows, top to bottom.
QStringList shownLabels(QTreeWidgetItem* section)
{
    QStringList labels;
    // Hidden rows remain children of the section, so childCount() alone cannot tell what the user
    // sees.
    for (int i = 0; i < section->childCount(); ++i)
        if (!section->child(i)->isHidden())
            labels << section->child(i)->text(0);
    return labels;
}
} // namespace

// QtTest runs each private slot as a test and calls it once per row of the slot of the same name
// ending in _data, where there is one. The class has no members; each test builds the objects it
// works on, so the tests do not depend on their order.
class TestParts : public QObject {
    Q_OBJECT
private slots:
    void favouriteBounds_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("accepted");
        // Both limits are tested at the last accepted value and the first refused one. The list
        // rows carry no devices and the device rows only 3 lists, so just one limit can decide
        // each row. The values come from the constants while the titles spell out numbers, so a
        // changed constant needs new titles.
        QTest::newRow("256 lists") << CDeviceFavourites::kMaxLists << 0 << true;
        QTest::newRow("257 lists") << CDeviceFavourites::kMaxLists + 1 << 0 << false;
        QTest::newRow("4096 devices") << 3 << CDeviceFavourites::kMaxDevices << true;
        QTest::newRow("4097 devices") << 3 << CDeviceFavourites::kMaxDevices + 1 << false;
    }
    void favouriteBounds()
    {
        QFETCH(int, lists);
        QFETCH(int, devices);
        QFETCH(bool, accepted);
        // The leftover entry shows that toLists replaces what the caller passed in: a refusal has
        // to empty the vector, and a success must not append to it.
        QVector<SFavouriteList> out{SFavouriteList{"left over", {}}};
        LogCapture log;
        QCOMPARE(CDeviceFavourites::toLists(favouritesObject(lists, devices), out), accepted);
        QCOMPARE(out.size(), accepted ? lists : 0);
        int read = 0;
        for (const SFavouriteList& list : qAsConst(out))
            read += list.devices.size();
        // Counts over all lists, so a refusal that kept a part of the devices would show here, as
        // would an accepted object that was cut short.
        QCOMPARE(read, accepted ? devices : 0);
        // Refused: one line, under the panel's operation that reads the lists.
        QCOMPARE(LogCapture::taggedLines(log.take(), "CDiscoveryDevicesForm::readCollectRootsByConf"), accepted ? 0 : 1);
    }

    // Lists by ascending name; members missing read empty, others ignored; a list that is no
    // array is an empty list. Written back, a later list of a name replaces an earlier one.
    void favouritesReadAndWritten()
    {
        // "b" is given before "a" so that the ascending order of the result cannot come from the
        // order of writing. The string inside the array of "b" still counts as an entry and reads
        // as a device with empty fields, hence the size of 2 below.
        const QJsonObject object{
            {"b", QJsonArray{QJsonObject{{"key", "K1"}, {"devicename", "one"}, {"ip", "127.0.0.9"}, {"extra", 5}},
                             "not an object"}},
            {"a", "not an array"},
        };
        QVector<SFavouriteList> lists;
        QVERIFY(CDeviceFavourites::toLists(object, lists));
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0].name, QString("a"));
        QVERIFY(lists[0].devices.isEmpty());
        QCOMPARE(lists[1].name, QString("b"));
        QCOMPARE(lists[1].devices.size(), 2);
        const SFavouriteDevice& one = lists[1].devices[0];
        QCOMPARE(one.key, QString("K1"));
        QCOMPARE(one.name, QString("one"));
        QCOMPARE(one.info, SDeviceSortInfo("", "", "", "127.0.0.9"));
        QVERIFY(lists[1].devices[1].key.isEmpty());

        // The vector now holds "a" (empty), "b", "a" (one device). Had the first "a" won, the size
        // checked below would be 0 instead of 1.
        lists.push_back(SFavouriteList{"a", {SFavouriteDevice{"two", "K2", {}}}});
        const QJsonObject written = CDeviceFavourites::toObject(lists);
        QCOMPARE(written.keys(), QStringList({"a", "b"}));
        QCOMPARE(written.value("a").toArray().size(), 1);
        // The device was given no sort info, yet all six keys are written; QJsonObject returns
        // them sorted.
        QCOMPARE(written.value("a").toArray().at(0).toObject().keys(),
                 QStringList({"devicename", "ip", "key", "mac", "model", "sn"}));
    }

    // A file that cannot be read whole or parsed gives nothing, logged under the panel's
    // reading operation; a missing one gives nothing silently.
    void favouritesFileFaults_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("logged");
        QTest::newRow("missing") << QByteArray() << 0;
        QTest::newRow("broken") << QByteArray("{ \"a\": [") << 1;
        // This is valid JSON padded with blanks to 9 bytes over kMaxBytes, so only the size can be
        // the reason for refusing it.
        QTest::newRow("over 1 MB") << "{\"a\": []" + QByteArray(CDeviceFavourites::kMaxBytes, ' ') + "}" << 1;
    }
    void favouritesFileFaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, logged);
        QTemporaryDir dir;
        const QString path = dir.filePath("collect.json");
        if (!content.isEmpty()) {
            // The file object ends with this block, which flushes and closes the file before
            // readObject opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        LogCapture log;
        QVERIFY(CDeviceFavourites::readObject(path).isEmpty());
        QCOMPARE(LogCapture::taggedLines(log.take(), "CDiscoveryDevicesForm::getCollectItemFromConf"), logged);
    }

    // Each step moves the clock by `advance` ms and then does one thing; `due` is what
    // the timer tick answers (-1: not a tick).
    void refreshTiming_data()
    {
        QTest::addColumn<QList<int>>("advance");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("due");
        // With no run recorded yet there is no gap to wait for, so the tick is due without any
        // advance.
        QTest::newRow("first tick runs at once")
            << QList<int>{0} << QStringList{"tick"} << QList<int>{1};
        // The run is at 0, so the tick at 19999 is refused and the one at 20000 is due.
        QTest::newRow("the gap from the last run")
            << QList<int>{0, 19999, 1} << QStringList{"run", "tick", "tick"} << QList<int>{-1, 0, 1};
        // Counted from the first run, the ticks fall at 1999, 2000, 4000 and 22000. The one at
        // 2000 meets the early gap and counts as a run; 4000 is then only 2000 later and refused,
        // which shows the early gap serves once, and 22000 is a full 20000 later.
        QTest::newRow("early after a camera went off line, then the normal gap again")
            << QList<int>{0, 0, 1999, 1, 2000, 18000}
            << QStringList{"run", "early", "tick", "tick", "tick", "tick"} << QList<int>{-1, -1, 0, 1, 0, 1};
        // The second run is at 15000, so the tick at 30000 is too soon although 30000 have passed
        // since the first; 35000 is due.
        QTest::newRow("a run of its own moves the gap")
            << QList<int>{0, 15000, 15000, 5000} << QStringList{"run", "run", "tick", "tick"}
            << QList<int>{-1, -1, 0, 1};
    }
    void refreshTiming()
    {
        QFETCH(QList<int>, advance);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, due);
        CDeviceListRefresh refresh;
        qint64 now = 1000;
        // The lambda holds a reference, so each advance of now is seen at the next call and no
        // real time has to pass.
        refresh.setClock([&now] { return now; });
        for (int i = 0; i < steps.size(); ++i) {
            now += advance[i];
            if (steps[i] == "tick") {
                QCOMPARE(int(refresh.tickDue()), due[i]);
                // A due tick is followed by a refresh, as in the panel's cycle, so the next gap
                // counts from this moment.
                if (due[i])
                    refresh.markRefreshed();
            } else if (steps[i] == "run") {
                refresh.markRefreshed();
            } else {
                // Timer interval and gap must shrink together: with the timer alone, the early
                // tick would come but be refused by the normal gap.
                refresh.armEarly();
                QCOMPARE(refresh.timer()->interval(), CDeviceListRefresh::kEarlyInterval);
                QCOMPARE(refresh.gap(), CDeviceListRefresh::kEarlyInterval);
            }
        }
        // Whatever came before, a due tick leaves the normal pace.
        now += CDeviceListRefresh::kNormalGap;
        QVERIFY(refresh.tickDue());
        QCOMPARE(refresh.timer()->interval(), CDeviceListRefresh::kNormalInterval);
        QCOMPARE(refresh.gap(), CDeviceListRefresh::kNormalGap);
        refresh.timer()->stop();
    }

    // A camera of another kind shows its own fields in its own order; rows are reused by
    // label, those not written since the last fill stay hidden.
    void infoFieldsFollowTheLastFill()
    {
        QTreeWidget tree;
        tree.setColumnCount(2);
        tree.setHeaderHidden(true);
        CDeviceInfoPane pane(&tree);
        QTreeWidgetItem* section = pane.deviceSection();
        QVERIFY(section->isHidden());
        auto fill = [&](const QStringList& labels) {
            // Hiding comes first because writing a field shows its row again; the other way round
            // the new fields would vanish.
            CDeviceInfoPane::hideFields(section);
            for (const QString& label : labels)
                CDeviceInfoPane::updateDeviceInfoItem(section, label, label.toLower() + " value");
        };
        fill({"MAC", "IP Address", "Vendor", "Model", "Version"});
        fill({"Vendor", "Model", "Version", "Manufacture"});
        QCOMPARE(shownLabels(section), QStringList({"Vendor", "Model", "Version", "Manufacture"}));
        // Five rows from the first fill plus Manufacture; MAC and IP Address are hidden but kept
        // for reuse.
        QCOMPARE(section->childCount(), 6);
        fill({"MAC", "Model"});
        QCOMPARE(shownLabels(section), QStringList({"MAC", "Model"}));
        QCOMPARE(section->childCount(), 6);
        pane.updateField("Model", "SimReader-G3");
        // Model was fourth in the first fill and second in the last. Finding it at index 1 needs
        // the rows to stand in the order of the last fill, ahead of the hidden ones.
        QTreeWidgetItem* model = section->child(1);
        QCOMPARE(model->text(1), QString("SimReader-G3"));
        QCOMPARE(model->toolTip(0), QString("Model     SimReader-G3"));
        QCOMPARE(model->toolTip(1), model->toolTip(0));
        // A field row is never made at the top level or under a field row.
        CDeviceInfoPane::updateDeviceInfoItem(model, "Nested", "x");
        QCOMPARE(model->childCount(), 0);

        // The section starts hidden, so it has to be shown and expanded before the picture is
        // taken.
        pane.setSectionsVisible(true);
        tree.expandAll();
        tree.resize(300, 220);
        QVERIFY(!testsupport::saveScreen(&tree, "devicelist_info_pane_fields").isEmpty());
    }

    // One silent-stream notice per camera while it is shown; a closed one lets the next come.
    void silentStreamNoticeOncePerCamera()
    {
        QWidget owner;
        owner.resize(480, 320);
        owner.show();
        CDeviceNotices notices(&owner);
        // A QPointer turns null when its box is deleted, which lets the test wait for the deletion
        // without touching a dangling pointer.
        QPointer<CCommonMessageBox> first = notices.showSilentStream("K1", "SimReader-G1 [127.0.0.5]");
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), &owner);
        QVERIFY(devlist::dialogText(first).contains("SimReader-G1 [127.0.0.5] stopped sending images; it still answers."));
        QVERIFY(!notices.showSilentStream("K1", "SimReader-G1 [127.0.0.5]"));
        QPointer<CCommonMessageBox> other = notices.showSilentStream("K2", "SimReader-G3 [127.0.0.6]");
        QVERIFY(other);
        QPointer<CCommonMessageBox> lost = notices.showLost("SimReader-G3 [127.0.0.6]");
        QVERIFY(lost && devlist::dialogText(lost).contains("SimReader-G3 [127.0.0.6] stopped answering and has been closed."));
        QVERIFY(!testsupport::saveScreen(first, "devicelist_silent_stream_notice").isEmpty());
        first->close();
        // Runs the event loop until the closed box is deleted, so K1 is asked for again only once
        // its first notice is gone.
        QTRY_VERIFY(!first);
        QPointer<CCommonMessageBox> again = notices.showSilentStream("K1", "SimReader-G1 [127.0.0.5]");
        QVERIFY(again);
        for (CCommonMessageBox* box : {again.data(), other.data(), lost.data()})
            box->close();
        QTRY_VERIFY(!again && !other && !lost);
    }

    void stripChoice_data()
    {
        using F = CDiscoveryButtonsForm;
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("validIp");
        QTest::addColumn<bool>("usbReady");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("enabled");
        // The rows set conflicting inputs to pin down which one wins. For GigE a bad address beats
        // connected, being unknown beats another host's claim, and connected beats that claim too.
        // Busy disables the strip only in the two rows for connecting and closing; where the
        // camera is unknown or the driver is missing, the strip stays enabled despite it.
        QTest::newRow("GigE, bad address, even when connected") << 1001 << false << true << true << true << false << 0 << int(F::IpInvalid) << true;
        QTest::newRow("GigE unknown to the manager") << 1001 << true << true << false << false << true << 2 << int(F::Disconnected) << true;
        QTest::newRow("GigE held by another host") << 1001 << true << true << true << false << false << 2 << int(F::AccessControl) << true;
        QTest::newRow("GigE connected, other host's claim ignored") << 1001 << true << true << true << true << false << 2 << int(F::Connected) << true;
        QTest::newRow("GigE connecting") << 1001 << true << true << true << false << true << 0 << int(F::Disconnected) << false;
        QTest::newRow("USB3 without driver") << 1002 << true << false << true << true << true << 0 << int(F::UsbDisconnected) << true;
        QTest::newRow("USB3 closing") << 1002 << true << true << true << true << true << 0 << int(F::Connected) << false;
        // The access value is the same as in the row of the GigE camera held by another host, yet
        // the layout is Disconnected: for USB3 neither address nor claim changes the strip.
        QTest::newRow("USB3, bad address does not apply") << 1002 << false << true << true << false << false << 2 << int(F::Disconnected) << true;
        QTest::newRow("PCIe unknown") << 1004 << true << true << false << false << true << 0 << int(F::Disconnected) << true;
    }
    void stripChoice()
    {
        QFETCH(int, type);
        QFETCH(bool, validIp);
        QFETCH(bool, usbReady);
        QFETCH(bool, known);
        QFETCH(bool, connected);
        QFETCH(bool, busy);
        QFETCH(int, access);
        QFETCH(int, layout);
        QFETCH(bool, enabled);
        // The values are matched by position, and five neighbouring ones are bool, so a swapped
        // pair would still compile.
        const CDeviceRowStrip::SChoice choice =
            CDeviceRowStrip::choose({type, validIp, usbReady, known, connected, busy, access});
        QCOMPARE(choice.layout, layout);
        QCOMPARE(choice.enabled, enabled);
    }
};

// Creates the QApplication that the widget tests need. The moc file is included below because a
// Q_OBJECT class is defined in this source file itself.
QTEST_MAIN(TestParts)
#include "tst_parts.moc"
