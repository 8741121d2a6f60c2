// Favourite device lists: the file, the dialog and the panel's list operations.
#include "PanelFixture.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceList/CollectDeviceDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

using devlist::Panel;

namespace {
// Triggers the "add to list" action of `name` the way the context menu does.
void addToList(CDiscoveryDevicesForm* form, const QString& name)
{
    // The list name travels only as the action's text, since the connection passes no name to the
    // slot. The action may live on the stack: sender and form share a thread, so the slot has
    // finished when trigger() returns.
    QAction action(name, nullptr);
    QObject::connect(&action, &QAction::triggered, form, &CDiscoveryDevicesForm::onActionAddToCollectListTriggerd);
    action.trigger();
}
} // namespace

// Most tests write Conf/collect.json first and then build a Panel, which reads it on construction.
// They then drive the form's slots and compare three things: the list names, the keys under a list
// and the file written back. The dialog tests at the end of the class work on CCollectDeviceDialog
// alone or answer it through a RecordingAnswerer while a panel slot waits for it.
class TestCollect : public QObject {
    Q_OBJECT
private slots:
    void writeIsSortedAndIndented()
    {
        testsupport::SimReaders readers;
        // The input is out of order on purpose: list b stands before a, key before devicename, and
        // there is a field named extra. The expected text below has lists and fields in
        // alphabetical order and no extra, so the writer emits only the six known fields.
        devlist::writeFile("Conf/collect.json", R"({"b": [{"key": "K2", "devicename": "two", "ip": "1", "sn": "S", "mac": "M", "model": "X", "extra": 5}], "a": []})");
        Panel panel(readers);
        QCOMPARE(panel.listNames(), QStringList({"a", "b"}));
        panel.form->writeCollectRootsToConf(QString());
        // The comparison is byte for byte, so indentation, the line break inside an empty array
        // and the final newline are part of the format. A change to any of them fails here even if
        // the JSON still means the same.
        const QByteArray expected = "{\n"
                                    "    \"a\": [\n"
                                    "    ],\n"
                                    "    \"b\": [\n"
                                    "        {\n"
                                    "            \"devicename\": \"two\",\n"
                                    "            \"ip\": \"1\",\n"
                                    "            \"key\": \"K2\",\n"
                                    "            \"mac\": \"M\",\n"
                                    "            \"model\": \"X\",\n"
                                    "            \"sn\": \"S\"\n"
                                    "        }\n"
                                    "    ]\n"
                                    "}\n";
        QCOMPARE(devlist::readFile("Conf/collect.json"), expected);
        // A second panel reads back the same lists.
        Panel again(readers);
        QCOMPARE(again.listNames(), QStringList({"a", "b"}));
        QTreeWidgetItem* row = again.row("K2", again.list("b"));
        // No simulated reader has the key K2, so the row is disabled and shows what the file
        // stored: the name in column 1 and the address in the sort information.
        QVERIFY(row && row->isDisabled());
        QCOMPARE(row->text(1), QString("two"));
        QCOMPARE(SortTreeWidgetItem::sortInfo(row).text(SDeviceSortInfo::Ip), QString("1"));
    }

    void unreadableFilesKeepTheLists_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("logged");
        // Only text that does not parse is logged. An empty object and an array are valid JSON
        // that give no lists; they leave the present lists alone without a log line.
        QTest::newRow("not JSON") << QByteArray("{ broken") << true;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false;
    }
    void unreadableFilesKeepTheLists()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, logged);
        testsupport::SimReaders readers;
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Line", {"K1"}}}));
        Panel panel(readers);
        devlist::writeFile("other.json", content);
        // Capture starts after the panel has read its own file, so the count covers the read of
        // other.json alone.
        LogCapture log;
        panel.form->readCollectRootsByConf("other.json");
        QCOMPARE(panel.listNames(), QStringList({"Line"}));
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] Load CollectItem Conf failed."), logged ? 1 : 0);
    }

    // Beyond a bound (bytes, lists, devices in all): refused before any row is made,
    // the lists kept, one line logged.
    void listsBeyondTheBoundsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray lists = "{";
        // The loop runs up to and including the bound, which gives one list too many. The pieces
        // join as {"L0": [],"L1": [] and so on; the comma is put before each name but the first,
        // so the text stays valid JSON and only the number of lists can cause the refusal.
        for (int i = 0; i <= CDiscoveryDevicesForm::kMaxCollectLists; ++i)
            lists += (i ? ",\"L" : "\"L") + QByteArray::number(i) + "\": []";
        QTest::newRow("257 lists") << lists + "}";
        QByteArray devices = "{\"a\": [";
        // Each list gets half the bound plus one devices. Neither list is too long by itself, but
        // the two together are, so the test fails if the bound is applied to each list separately.
        for (int i = 0; i <= CDiscoveryDevicesForm::kMaxCollectDevices / 2; ++i)
            devices += (i ? ",{\"key\": \"K" : "{\"key\": \"K") + QByteArray::number(i) + "\"}";
        // mid(7) drops the seven characters {"a": [ from the front, leaving the bare devices for
        // list b. Both lists therefore hold the same keys, and the count must go by entries and
        // not by distinct keys.
        QTest::newRow("4097 devices in two lists") << devices + "], \"b\": [" + devices.mid(7) + "]}";
        // Spaces between JSON tokens are legal, so this is a valid file with one empty list. The
        // padding equals the byte bound and the other nine characters take it over, which leaves
        // size as the only ground for refusal.
        QTest::newRow("over 1 MB") << "{\"a\": []" + QByteArray(CDiscoveryDevicesForm::kMaxCollectBytes, ' ') + "}";
    }
    void listsBeyondTheBoundsChangeNothing()
    {
        QFETCH(QByteArray, content);
        testsupport::SimReaders readers;
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Line", {"K1"}}}));
        Panel panel(readers);
        devlist::writeFile("big.json", content);
        LogCapture log;
        QVERIFY(!panel.form->readCollectRootsByConf("big.json"));
        QCOMPARE(panel.listNames(), QStringList({"Line"}));
        QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] Load CollectItem Conf failed: "), 1);
        QFile::remove("big.json");
    }

    void importOfEmptyObjectRewritesDefaultFile()
    {
        testsupport::SimReaders readers;
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Z", {}}, {"A", {"K1"}}}));
        Panel panel(readers);
        devlist::writeFile("import.json", "{}");
        // The panel has already read its lists, so this text exists only on disk. If the file
        // holds A and Z afterwards, they were written from the lists in memory, although the
        // imported object was empty.
        devlist::writeFile("Conf/collect.json", "stale");
        QString title;
        // Any dialog other than a file dialog gets 0, which is QDialog::Rejected. The cast works
        // only while the panel uses Qt's QFileDialog object; the answer is given by selecting the
        // file in it and returning Accepted.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            if (!files)
                return 0;
            title = files->windowTitle();
            // An absolute path keeps the choice independent of the folder the file dialog happens
            // to start in.
            files->selectFile(QDir::current().absoluteFilePath("import.json"));
            return int(QDialog::Accepted);
        });
        QSignalSpy rebuilds(panel.form.get(), &CDiscoveryDevicesForm::discoveryDevicesFinished);
        panel.form->on_btn_ImportCollect_clicked();
        QCOMPARE(title, QString("Select a File"));
        QCOMPARE(rebuilds.count(), 1);
        QCOMPARE(panel.listNames(), QStringList({"A", "Z"}));
        const QJsonObject written = QJsonDocument::fromJson(devlist::readFile("Conf/collect.json")).object();
        QCOMPARE(written.keys(), QStringList({"A", "Z"}));
    }

    void failedWriteIsLogged()
    {
        testsupport::SimReaders readers;
        Panel panel(readers);
        LogCapture log;
        // Opening a file for writing does not create missing folders, so this path fails on any
        // platform without changing permissions.
        panel.form->writeCollectRootsToConf(QStringLiteral("no-such-folder/deeper/collect.json"));
        QCOMPARE(LogCapture::countContaining(log.take(), "Write CollectItem Conf failed"), 1);
        QVERIFY(!QFile::exists("no-such-folder/deeper/collect.json"));
    }

    void addMovesBetweenListsAndUpdates()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("FAV1", "127.0.45.1");
        const QString b = readers.addGigE("FAV2", "127.0.45.2");
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"One", {}}, {"Two", {}}}));
        Panel panel(readers);
        panel.rebuild();

        // The add slot gets no camera from addToList(), so it works on the current row. Each step
        // below sets the current row first and finds it by key under the parent where it should
        // now be; a pointer kept from before a move may no longer be that row.
        panel.form->deviceList()->setCurrentItem(panel.row(a, panel.gige()));
        addToList(panel.form.get(), "One");
        QCOMPARE(panel.childKeys(panel.list("One")), QStringList({a}));
        // A camera in a favourites list is not shown under its interface group as well. This is
        // why the row is gone from GigE here and why the unknown list name further down must bring
        // the other camera back there.
        QVERIFY(!panel.row(a, panel.gige()));
        QVERIFY(!panel.row(a, panel.list("One"))->isDisabled()); // the rebuild found it

        // From list One to list Two: the camera moves.
        panel.form->deviceList()->setCurrentItem(panel.row(a, panel.list("One")));
        addToList(panel.form.get(), "Two");
        QCOMPARE(panel.childKeys(panel.list("One")), QStringList());
        QCOMPARE(panel.childKeys(panel.list("Two")), QStringList({a}));

        // Adding a camera the list holds updates the row, it is not doubled.
        readers.camera(a)->setValueFromOtherClient("DeviceUserID", "Dock3");
        // The user ID is changed in the camera and not through the panel, so a rebuild comes
        // before the camera is added again. The list must still hold one key, and the row's name
        // must now start with Dock3.
        panel.rebuild();
        panel.form->deviceList()->setCurrentItem(panel.row(a, panel.list("Two")));
        addToList(panel.form.get(), "Two");
        QCOMPARE(panel.childKeys(panel.list("Two")), QStringList({a}));
        QVERIFY(panel.row(a, panel.list("Two"))->text(1).startsWith("Dock3 ["));

        // An unknown list name: the camera returns to its interface group.
        panel.form->deviceList()->setCurrentItem(panel.row(b, panel.gige()));
        addToList(panel.form.get(), "Nowhere");
        QVERIFY(panel.row(b, panel.gige()));
        // The file has to follow the rows: after the move and the second add, Two holds one entry,
        // the moved camera.
        const QJsonObject file = QJsonDocument::fromJson(devlist::readFile("Conf/collect.json")).object();
        QCOMPARE(file.value("Two").toArray().size(), 1);
        QCOMPARE(file.value("Two").toArray().at(0).toObject().value("key").toString(), a);
    }

    void removeTakesTheCameraOutOfEveryList()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("REM1", "127.0.46.1");
        // The same camera stands in both lists, which the add action would not produce because it
        // moves a camera. Removing it from the row in One must also clear it from Two, while
        // K-other, for which there is no reader, stays.
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"One", {a}}, {"Two", {a, "K-other"}}}));
        Panel panel(readers);
        panel.rebuild();
        QVERIFY(!panel.row(a, panel.gige()));
        panel.form->deviceList()->setCurrentItem(panel.row(a, panel.list("One")));
        panel.form->onActionRemoveDeviceTriggered();
        QCOMPARE(panel.childKeys(panel.list("One")), QStringList());
        QCOMPARE(panel.childKeys(panel.list("Two")), QStringList({"K-other"}));
        // Once no list holds the camera, it shows under its interface group again.
        QVERIFY(panel.row(a, panel.gige()));
    }

    void dialogIndexRules()
    {
        testsupport::ScratchProgramFolder program;
        devlist::applyStyleSheet();
        CCollectDeviceDialog dialog;
        // Lists get indexes from 1 in the order given, so First is 1 and Second is 2. rowWidget()
        // counts positions from 0 instead, and the two drift apart once a row is deleted. No row
        // is current yet, hence the false result below.
        dialog.setCollectLists({"First", "Second"});
        int current = -1;
        QVERIFY(!dialog.getCurrentListIndex(current));
        dialog.on_btnAdd_Clicked(); // index 3
        dialog.on_btnAdd_Clicked(); // index 4
        QVERIFY(dialog.getCurrentListIndex(current));
        QCOMPARE(current, 4);
        dialog.rowWidget(2)->deleteButton()->click(); // the first added list
        QVERIFY(!dialog.getCurrentListIndex(current)); // deleting leaves no current row
        dialog.rowWidget(0)->deleteButton()->click(); // "First"
        // The map is keyed by list index. With indexes 1 to 4 and then 3 and 1 deleted, 2 and 4
        // remain: the survivors keep their indexes and are not renumbered, so a caller can match
        // them with the lists it passed in.
        std::map<int, QString> rows;
        dialog.getCollectLists(rows);
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows.count(1), size_t(0));
        QCOMPARE(rows.at(2), QString("Second"));
        QCOMPARE(rows.at(4), QString("Create a new device favorite list"));
        // Rename: the row becomes current and its name field editable; leaving it locks it again.
        dialog.rowWidget(0)->renameButton()->click();
        QVERIFY(dialog.getCurrentListIndex(current));
        QCOMPARE(current, 2);
        QVERIFY(dialog.rowWidget(0)->nameEdit()->isEnabled());
        // Position 1 is now the list with index 4. Starting to rename it takes the current row
        // away from Second, whose field must lock.
        dialog.rowWidget(1)->renameButton()->click();
        QVERIFY(!dialog.rowWidget(0)->nameEdit()->isEnabled());
        QVERIFY(!testsupport::saveScreen(&dialog, "devicelist-collect-dialog").isEmpty());
        // The style sheet belongs to the application, so it would stay in force for the tests that
        // run after this one.
        qApp->setStyleSheet(QString());
    }

    void dialogRefusesEmptyAndDuplicateNames_data()
    {
        QTest::addColumn<QString>("rename");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("distinct") << "Third" << true;
        QTest::newRow("duplicate") << "First" << false;
        // Two spaces count as empty, so the dialog must judge the name without its surrounding
        // blanks.
        QTest::newRow("empty") << "  " << false;
    }
    void dialogRefusesEmptyAndDuplicateNames()
    {
        QFETCH(QString, rename);
        QFETCH(bool, accepted);
        CCollectDeviceDialog dialog;
        dialog.setCollectLists({"First", "Second"});
        dialog.rowWidget(1)->nameEdit()->setText(rename);
        int boxes = 0;
        testsupport::RecordingAnswerer answerer([&](QDialog*) {
            ++boxes;
            return int(tavrin::MsgOk);
        });
        // The dialog has not been shown, and a fresh QDialog already has the result Rejected. The
        // number of message boxes is therefore what tells a refusal apart from nothing having
        // happened.
        dialog.accept();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxes, accepted ? 0 : 1);
    }

    void panelAppliesTheDialog()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("DLG1", "127.0.47.1");
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Old", {"K-x"}}, {"Keep", {}}}));
        Panel panel(readers);
        panel.rebuild();
        // The dialog's current list receives the panel's current camera when it is accepted. The
        // camera is selected here, and adding the list in the answer below makes that list
        // current, so New ends up with this one key.
        panel.form->deviceList()->setCurrentItem(panel.row(a, panel.gige()));
        testsupport::RecordingAnswerer answerer([](QDialog* d) {
            auto* dialog = qobject_cast<CCollectDeviceDialog*>(d);
            if (!dialog)
                return int(tavrin::MsgOk);
            dialog->rowWidget(1)->deleteButton()->click();      // "Old" (index 1, sorted "Keep","Old")
            dialog->rowWidget(0)->nameEdit()->setText("Kept");  // rename "Keep"
            dialog->on_btnAdd_Clicked();                         // index 3, current
            dialog->rowWidget(1)->nameEdit()->setText("New");
            dialog->accept();
            // The panel gets the dialog's own result back, so its slot sees Accepted only if
            // accept() found the names valid.
            return dialog->result();
        });
        panel.form->on_btn_Collect_clicked();
        QCOMPARE(panel.listNames(), QStringList({"Kept", "New"}));
        QCOMPARE(panel.childKeys(panel.list("New")), QStringList({a}));
        const QJsonObject file = QJsonDocument::fromJson(devlist::readFile("Conf/collect.json")).object();
        QCOMPARE(file.keys(), QStringList({"Kept", "New"}));
    }

    void rejectedDialogChangesNothing()
    {
        testsupport::SimReaders readers;
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Only", {}}}));
        Panel panel(readers);
        // The bytes are taken after the panel is built, so the comparison at the end covers only
        // what the rejected dialog could have done.
        const QByteArray before = devlist::readFile("Conf/collect.json");
        testsupport::RecordingAnswerer answerer; // rejects
        panel.form->on_btn_Collect_clicked();
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(panel.listNames(), QStringList({"Only"}));
        QCOMPARE(devlist::readFile("Conf/collect.json"), before);
    }
};

QTEST_MAIN(TestCollect)
#include "tst_collect.moc"
