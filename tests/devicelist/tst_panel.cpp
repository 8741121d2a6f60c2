// The device list panel over simulated readers: message filter, icons, strips,
// sorting, search, multi-selection and the information pane.
#include "PanelFixture.h"

#include "../mainwindow/DeviceRows.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using devlist::Panel;
using Icon = CDiscoveryDevicesForm::StatusIcon;

// Receives the strip's buttons and counts the calls.
class StripReceiver : public QObject {
    Q_OBJECT
public:
    // One counter per slot, so a test sees which button was pressed and also whether one click
    // arrived twice.
    int connects = 0, disconnects = 0, forceIps = 0, singles = 0;
public slots:
    // The strip is handed this object without knowing its class, so the slot names are the link
    // between the two. Renaming one here cuts off its button.
    void on_connectDevice() { ++connects; }
    void on_disconnectDevice() { ++disconnects; }
    void on_modifyIp() { ++forceIps; }
    void on_singleDeviceConfig() { ++singles; }
};

// Most tests add simulated readers, build a Panel on them, call rebuild() and look rows up by key.
// User actions are mostly played by calling the form's slots directly, and messages from readers
// by calling OnUpdateReceive(). Rows, icons, strips and the information pane are then read from
// the form. Favourites written to Conf/collect.json must be there before the Panel is built.
// Changes that come from a reader itself may arrive later, so those checks wait with QTRY macros.
class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void messageFilter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("passed");
        for (int t = 0; t <= 16; ++t) {
            // Ten of the seventeen types pass; 1, 4, 10, 11, 12, 15 and 16 must be dropped. The
            // loop covers the dropped ones too, so letting a further type through fails the test
            // just as losing one does.
            const bool passed = QList<int>{0, 2, 3, 5, 6, 7, 8, 9, 13, 14}.contains(t);
            QTest::addRow("type %d", t) << t << passed;
        }
    }
    void messageFilter()
    {
        QFETCH(int, type);
        QFETCH(bool, passed);
        testsupport::SimReaders readers;
        Panel panel(readers);
        QSignalSpy spy(panel.form.get(), &CDiscoveryDevicesForm::update_receive);
        panel.form->update(devlist::message(EN_MESSAGE_TYPE(type)));
        QCOMPARE(spy.count(), passed ? 1 : 0);
    }

    void connectFailedNamesTheCameraAndRefreshesIcon()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("PNL0001", "127.0.31.1");
        Panel panel(readers);
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        QVERIFY(row);
        // The rebuild has already set the normal icon. Unless it is cleared here, the last check
        // would hold even if the message did nothing to the icon.
        row->setData(0, Qt::UserRole + 20, QVariant()); // forget the icon
        QString text;
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            text = devlist::dialogText(d);
            return int(tavrin::MsgOk);
        });
        panel.form->OnUpdateReceive(devlist::message(EN_MSG_CONNECT_FAILED, readers.device(key)));
        QCOMPARE(answerer.count(), 1);
        QString name; // as the list names it: model or user ID, and the address
        // The expected name is asked from the reader, so the test does not fix how model, user ID
        // and address are put together beyond the address in square brackets.
        QVERIFY(readers.device(key)->generateDeviceNameByUserID(name));
        QVERIFY2(name.contains("[127.0.31.1]"), qPrintable(name));
        QVERIFY2(text.contains(name + " Connection failed!"), qPrintable(text));
        QCOMPARE(panel.form->rowIcon(row), int(CDiscoveryDevicesForm::IconNormal));
    }

    void streamMessagesSetIcons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("icon");
        QTest::newRow("7 started") << 7 << int(CDiscoveryDevicesForm::IconAcquisition);
        QTest::newRow("13 as 7") << 13 << int(CDiscoveryDevicesForm::IconAcquisition);
        QTest::newRow("8 stopped") << 8 << int(CDiscoveryDevicesForm::IconConnected);
        QTest::newRow("14 as 8") << 14 << int(CDiscoveryDevicesForm::IconConnected);
    }
    void streamMessagesSetIcons()
    {
        QFETCH(int, type);
        QFETCH(int, icon);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("PNL0002", "127.0.31.2");
        Panel panel(readers);
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        QCOMPARE(panel.form->rowIcon(row), int(CDiscoveryDevicesForm::IconNormal));
        // The reader is neither connected nor streaming here. The icon must follow the type of the
        // message alone, which is why type 8 gives the connected icon from the same start as type
        // 7 gives the acquisition icon.
        panel.form->OnUpdateReceive(devlist::message(EN_MESSAGE_TYPE(type), readers.device(key)));
        QCOMPARE(panel.form->rowIcon(row), icon);
    }

    // Each kind of camera, by favourites list where the panel has no interface group.
    void iconPerKind()
    {
        testsupport::SimReaders readers;
        using Spec = Corvan::GenICam::Sim::SCameraSpec;
        struct Case {
            const char* name;
            QString key;
            int icon;
        };
        // The order of the cases matters: positions 3 and 4 are connected by number further down,
        // so a new case belongs after them.
        QList<Case> cases;
        // Starts from a camera that is in good order and lets tune spoil one thing, so the icon
        // can be put down to that one change. A null tune leaves the camera as it is.
        auto gige = [&](const char* serial, const char* ip, std::function<void(Spec&)> tune, int icon) {
            Spec spec;
            spec.description = "SimReader-G3.json";
            spec.serialNumber = serial;
            spec.ipAddress = ip;
            spec.gateway = "127.0.32.254";
            if (tune)
                tune(spec);
            cases.append({serial, readers.add(spec), icon});
        };
        gige("GIG-NORMAL", "127.0.32.1", nullptr, Icon::IconNormal);
        gige("GIG-INVALID", "127.0.32.2", [](Spec& s) { s.ipConfig = "Invalid On This Interface"; }, Icon::IconWarn);
        gige("GIG-HELD", "127.0.32.3", [](Spec& s) { s.foreignAccess = 2; }, Icon::IconError);
        gige("GIG-CONNECTED", "127.0.32.4", nullptr, Icon::IconConnected);
        gige("GIG-GRABBING", "127.0.32.5", nullptr, Icon::IconAcquisition);
        // Unlike the function above, this one sets no address and calls tune without a check, so a
        // null tune would throw std::bad_function_call.
        auto other = [&](const char* serial, std::function<void(Spec&)> tune, int icon) {
            Spec spec;
            spec.description = "SimReader-G3.json";
            spec.serialNumber = serial;
            tune(spec);
            cases.append({serial, readers.add(spec), icon});
        };
        other("USB-NODRIVER", [](Spec& s) { s.interfaceType = Corvan::GenICam::eInterfaceUsb; s.driverValid = "False"; }, Icon::IconWarn);
        // Compare with USB-HIGH below: both run at High speed, but this camera lists Super as its
        // only supported speed, and that makes an error out of a warning.
        other("USB-USB2PORT", [](Spec& s) {
            s.interfaceType = Corvan::GenICam::eInterfaceUsb;
            s.usbSpeed = "High";
            s.usbSpeedSupport = {"Super"};
        }, Icon::IconError);
        other("USB-HIGH", [](Spec& s) { s.interfaceType = Corvan::GenICam::eInterfaceUsb; s.usbSpeed = "High"; }, Icon::IconWarn);
        other("USB-OK", [](Spec& s) { s.interfaceType = Corvan::GenICam::eInterfaceUsb; }, Icon::IconNormal);
        other("CL-OK", [](Spec& s) { s.cameraType = Corvan::GenICam::eTypeCameraLink; }, Icon::IconNormal);
        other("PCIE-OK", [](Spec& s) { s.cameraType = Corvan::GenICam::eTypePCIe; }, Icon::IconNormal);
        QStringList keys;
        for (const Case& c : cases) {
            QVERIFY2(!c.key.isEmpty(), c.name);
            // GigE readers have an interface group of their own. The others are shown only through
            // a favourites list, so their keys are collected for the file; without this their rows
            // would not exist.
            if (!c.key.startsWith("GEV:"))
                keys << c.key;
        }
        // No reader has this key. It gives the one row that must appear disabled and with the
        // offline icon.
        keys << QStringLiteral("GEV:GONE");
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Line 1", keys}}));
        // GIG-CONNECTED is connected and GIG-GRABBING is connected and streaming before the panel
        // exists, so the rebuild has to read these states from the readers; no message tells it of
        // them.
        QVERIFY(readers.connect(cases[3].key));
        CRvDevicePtr grabbing = readers.connect(cases[4].key);
        QVERIFY(grabbing && grabbing->startStream());

        devlist::applyStyleSheet();
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        for (const Case& c : cases) {
            QTreeWidgetItem* row = panel.row(c.key);
            QVERIFY2(row, c.name);
            // A reader's state can reach the row after the rebuild has returned, so each icon gets
            // up to five seconds to settle.
            QTRY_COMPARE_WITH_TIMEOUT(panel.form->rowIcon(row), c.icon, 5000);
            // The mark says what it means; a warning or an error also says why.
            const QString tip = row->toolTip(0);
            QVERIFY2(!tip.isEmpty(), c.name);
            const bool warns = c.icon == Icon::IconWarn || c.icon == Icon::IconError;
            // The tool tip has a colon and a space exactly when a reason follows. A normal,
            // connected or acquiring camera must not carry one.
            QVERIFY2(tip.contains(QLatin1String(": ")) == warns, qPrintable(QString(c.name) + ": " + tip));
            if (c.icon != Icon::IconError)
                continue;
            // The held camera's strip offers only Connect.
            panel.form->on_deviceList_itemEntered(row, 0);
        }
        QTreeWidgetItem* gone = panel.row(QStringLiteral("GEV:GONE"));
        QVERIFY(gone && gone->isDisabled());
        QCOMPARE(panel.form->rowIcon(gone), int(Icon::IconOffLine));
        // A favourite read at start has its mark (the marks were loaded after the first rows).
        QVERIFY(!gone->icon(0).isNull());
        QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-panel-icons").isEmpty());
        grabbing->stopStream();
    }

    void stripPerState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("shown"); // visible and enabled buttons, by letter S F C D
        // Hidden and disabled buttons are both left out of the letters. A free camera offers Force
        // IP and Connect, a held one only Connect, a connected one single configuration and
        // Disconnect, and one with an invalid address single configuration, Force IP and Connect.
        QTest::newRow("free") << "free" << 0 << "FC";
        QTest::newRow("held") << "held" << 1 << "C";
        QTest::newRow("connected") << "connected" << 3 << "SD";
        QTest::newRow("invalid address") << "invalid" << 4 << "SFC";
    }
    void stripPerState()
    {
        QFETCH(QString, state);
        QFETCH(int, layout);
        QFETCH(QString, shown);
        testsupport::SimReaders readers;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "STRIP01";
        spec.ipAddress = "127.0.33.1";
        if (state == "held")
            spec.foreignAccess = 2;
        if (state == "invalid")
            spec.ipConfig = "Invalid On This Interface";
        const QString key = readers.add(spec);
        // Connected before the panel is built, so the strip's layout comes from the reader's state
        // and not from a message.
        if (state == "connected")
            QVERIFY(readers.connect(key));
        devlist::applyStyleSheet();
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        // The strip picks its layout when the pointer enters the row. The access status may not
        // have been read by then, and the strip would show the layout of a free camera, so the
        // test waits for status 2 first.
        if (state == "held")
            QTRY_COMPARE(readers.device(key)->getAccessPermission(), 2);
        panel.form->on_deviceList_itemEntered(row, 0);
        // The strip sits in column 2, which exists only while a strip is shown: the tree has three
        // columns now and two again after the pointer has left.
        auto* strip = qobject_cast<CDiscoveryButtonsForm*>(panel.form->deviceList()->itemWidget(row, 2));
        QVERIFY(strip);
        QCOMPARE(panel.form->stripRow(), row);
        QCOMPARE(panel.form->deviceList()->columnCount(), 3);
        QCOMPARE(strip->layoutNumber(), layout);
        QString got;
        auto usable = [](QPushButton* b) { return !b->isHidden() && b->isEnabled(); };
        if (usable(strip->btnSingleCfg())) got += 'S';
        if (usable(strip->btnForceIP())) got += 'F';
        if (usable(strip->btnConnect())) got += 'C';
        if (usable(strip->btnDisconnect())) got += 'D';
        QCOMPARE(got, shown);
        // A disabled button says why in its tool tip, and looks disabled.
        for (QPushButton* b : {strip->btnSingleCfg(), strip->btnForceIP(), strip->btnConnect(), strip->btnDisconnect()}) {
            if (b->isHidden())
                continue;
            // The reason stands in round brackets, so a bracket in the tool tip must go together
            // with a disabled button, and its absence with an enabled one.
            QVERIFY2(b->toolTip().contains(QLatin1Char('(')) == !b->isEnabled(),
                     qPrintable(b->objectName() + ": " + b->toolTip()));
        }
        if (state == "connected") {
            QPushButton* forceIp = strip->btnForceIP();
            QVERIFY(!forceIp->isEnabled());
            QCOMPARE(forceIp->toolTip(), QStringLiteral("Force IP (disconnect the camera first)"));
            // The same button is drawn in both states and the pictures must differ. This catches a
            // style sheet with no look of its own for disabled buttons. The button is disabled
            // again afterwards, so the saved screen shows the real state.
            const QImage disabledLook = forceIp->grab().toImage();
            forceIp->setEnabled(true);
            const QImage enabledLook = forceIp->grab().toImage();
            forceIp->setEnabled(false);
            QVERIFY(disabledLook != enabledLook);
        }
        QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-strip-" + state).isEmpty());

        // Leaving the panel removes the strip.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel.form.get(), &leave);
        QVERIFY(!panel.form->stripRow());
        QCOMPARE(panel.form->deviceList()->columnCount(), 2);
    }

    // The pointer moves on from a row with a strip: no strip stays over that row's name,
    // also before the event loop has run (the strip taken off its row stayed drawn).
    void noStripOverANameItLeft_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("another reader") << "reader";
        QTest::newRow("out of the list") << "out";
    }
    void noStripOverANameItLeft()
    {
        QFETCH(QString, to);
        testsupport::SimReaders readers;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "LEAVE01";
        spec.ipAddress = "127.0.32.3";
        spec.foreignAccess = 2;
        const QString held = readers.add(spec);
        const QString other = readers.addGigE("LEAVE02", "127.0.32.4");
        devlist::applyStyleSheet();
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        QTreeWidget* tree = panel.form->deviceList();
        QTreeWidgetItem* heldRow = panel.row(held);
        QTreeWidgetItem* otherRow = panel.row(other);
        QVERIFY(heldRow && otherRow && heldRow->parent());
        QTRY_COMPARE(readers.device(held)->getAccessPermission(), 2);
        // Moves the mouse over the viewport instead of calling on_deviceList_itemEntered(), so the
        // tree's own hover tracking takes part, as it does for a user.
        auto pointTo = [tree](QTreeWidgetItem* row) {
            QTest::mouseMove(tree->viewport(), tree->visualItemRect(row).center());
        };
        pointTo(heldRow);
        // Checked without waiting: the strip has to follow the pointer at once.
        QCOMPARE(panel.form->stripRow(), heldRow);
        if (to == "reader") {
            pointTo(otherRow);
            QCOMPARE(panel.form->stripRow(), otherRow);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(panel.form.get(), &leave);
            QVERIFY(!panel.form->stripRow());
        }
        // Looks for strips among the viewport's children and not through itemWidget(), because a
        // strip taken off its row is no longer known to the tree but can still be a child waiting
        // for deletion. Do not run the event loop before this line: that could delete such a strip
        // and the test would lose its point.
        const QList<CDiscoveryButtonsForm*> strips =
            tree->viewport()->findChildren<CDiscoveryButtonsForm*>(QString(), Qt::FindDirectChildrenOnly);
        int shown = 0;
        for (CDiscoveryButtonsForm* strip : strips) {
            if (!strip->isVisible())
                continue;
            ++shown;
            // The one strip drawn is the strip row's own.
            QTreeWidgetItem* under = tree->itemAt(strip->geometry().center());
            QVERIFY2(panel.form->stripRow() && strip == tree->itemWidget(panel.form->stripRow(), 2),
                     qPrintable("a strip left over \"" + (under ? under->text(1) : QString()) + '"'));
            // The names of both rows are checked against each visible strip, so a strip may cover
            // neither the row that was left nor the row it now belongs to.
            for (QTreeWidgetItem* row : {heldRow, otherRow}) {
                const QRect name = mwtest::nameRect(tree, row);
                QVERIFY2(!name.intersects(strip->geometry()),
                         qPrintable(QString("\"%1\" (%2 to %3) under a strip from %4")
                                        .arg(mwtest::shownName(tree, row)).arg(name.left()).arg(name.right())
                                        .arg(strip->geometry().left())));
            }
        }
        // Exactly one strip is drawn when the pointer went to the other reader, and none when it
        // left the panel.
        QCOMPARE(shown, to == "reader" ? 1 : 0);
        QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-strip-left-" + to).isEmpty());
    }

    void usbStripHasNoForceIp()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addUsb("USB-STRIP");
        CRvDevicePtr device = readers.connect(key);
        QVERIFY(device);
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Usb", {key}}}));
        Panel panel(readers);
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        QVERIFY(row && !row->isDisabled());
        panel.form->on_deviceList_itemEntered(row, 0);
        auto* strip = qobject_cast<CDiscoveryButtonsForm*>(panel.form->deviceList()->itemWidget(row, 2));
        QVERIFY(strip);
        // The layout has the same number as for a connected GigE camera, but a USB camera has no
        // address to force, so that button is hidden here and not just disabled.
        QCOMPARE(strip->layoutNumber(), 3);
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // each button here, because this panel is not shown.
        QVERIFY(strip->btnForceIP()->isHidden());
        QVERIFY(strip->btnSingleCfg()->isHidden());
        QVERIFY(!strip->btnDisconnect()->isHidden());
    }

    void secondLayoutDropsFirstConnections()
    {
        StripReceiver receiver;
        CDiscoveryButtonsForm strip;
        QTreeWidget tree;
        auto* row = new QTreeWidgetItem(&tree, 1001);
        // Two layouts are set on the same strip with the same receiver. Setting the second must
        // cut the connections of the first, or Disconnect and single configuration would still
        // reach the receiver.
        strip.setConnectedState(&receiver, row);
        strip.setDisconnectedState(&receiver, row);
        strip.btnDisconnect()->click();
        strip.btnSingleCfg()->click();
        QCOMPARE(receiver.disconnects, 0);
        QCOMPARE(receiver.singles, 0);
        strip.btnConnect()->click();
        QCOMPARE(receiver.connects, 1);
        // The third layout uses Connect again. With the earlier connection still in place, this
        // one click would be counted twice.
        strip.setIpInvalidState(&receiver, row);
        strip.btnConnect()->click();
        strip.btnForceIP()->click();
        QCOMPARE(receiver.connects, 2); // not 3: the first layout's connection is gone
        QCOMPARE(receiver.forceIps, 1);
    }

    void sorting_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("order"); // serial numbers top to bottom
        // Addresses sort by number: .2, .9, .10. As text, .10 would come first. Serial numbers do
        // sort as text, so A10 stands before A9 because 1 is less than 9.
        QTest::newRow("IP Address") << 3 << QStringList{"B1", "A9", "A10"};
        QTest::newRow("Serial Number") << 1 << QStringList{"A10", "A9", "B1"};
    }
    void sorting()
    {
        QFETCH(int, key);
        QFETCH(QStringList, order);
        testsupport::SimReaders readers;
        readers.addGigE("B1", "127.0.34.2");
        readers.addGigE("A10", "127.0.34.10");
        readers.addGigE("A9", "127.0.34.9");
        Panel panel(readers);
        panel.rebuild();
        // Triggers the menu action whose data holds the sort key, so the link between the actions
        // and the keys is tested along with the sorting.
        for (QAction* action : panel.form->sortGroup()->actions())
            if (action->data().toInt() == key)
                action->trigger();
        QStringList got;
        for (int c = 0; c < panel.gige()->childCount(); ++c)
            got << SortTreeWidgetItem::sortInfo(panel.gige()->child(c)).text(SDeviceSortInfo::SerialNumber);
        QCOMPARE(got, order);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("groupShown");
        QTest::newRow("spaces show all") << "   " << 3 << true;
        QTest::newRow("one match") << "127.0.35.2]" << 1 << true;
        QTest::newRow("case matters") << "simreader" << 0 << false;
        QTest::newRow("no match hides group") << "nothing" << 0 << false;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(bool, groupShown);
        testsupport::SimReaders readers;
        for (int i = 1; i <= 3; ++i)
            readers.addGigE(qPrintable(QString("SRCH%1").arg(i)), qPrintable(QString("127.0.35.%1").arg(i)));
        Panel panel(readers);
        panel.rebuild();
        // setText() emits textChanged() like typing does, and the rows are counted right after it,
        // so the search must act at once.
        panel.form->searchEdit()->setText(text);
        int visible = 0;
        // Counts the rows by their own hidden flag; hiding the group does not set that flag on its
        // children.
        for (int c = 0; c < panel.gige()->childCount(); ++c)
            visible += panel.gige()->child(c)->isHidden() ? 0 : 1;
        QCOMPARE(visible, shown);
        QCOMPARE(!panel.gige()->isHidden(), groupShown);
        panel.form->searchEdit()->clear();
        QVERIFY(!panel.gige()->isHidden());
    }

    void multiAndAllSelect()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("MSEL1", "127.0.36.1");
        const QString b = readers.addGigE("MSEL2", "127.0.36.2");
        Panel panel(readers);
        panel.rebuild();
        // Created after the first rebuild, so the counts start from 0: the click on the
        // multi-select box makes 1, and the two clicks on the all-select box add two more between
        // them, 3 at the end.
        QSignalSpy rebuilds(panel.form.get(), &CDiscoveryDevicesForm::discoveryDevicesFinished);
        panel.form->multiSelectBox()->click();
        QCOMPARE(rebuilds.count(), 1);
        // Looked up after the click, because the click rebuilds the list.
        QTreeWidgetItem* rowA = panel.row(a);
        QCOMPARE(rowA->data(0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The click goes to the name column, yet the check box in column 0 must change: the whole
        // row works as the switch while selecting.
        panel.form->on_deviceList_itemClicked(rowA, 1);
        QCOMPARE(rowA->checkState(0), Qt::Checked);
        QVERIFY(panel.form->deviceSection()->isHidden()); // no info pane while selecting
        std::vector<QTreeWidgetItem*> selected;
        panel.form->getSelectedDeviceItems(selected);
        QCOMPARE(int(selected.size()), 1);
        panel.form->on_deviceList_itemClicked(rowA, 1);
        QCOMPARE(rowA->checkState(0), Qt::Unchecked);

        panel.form->allSelectBox()->click();
        QCOMPARE(panel.row(a)->checkState(0), Qt::Checked);
        QCOMPARE(panel.row(b)->checkState(0), Qt::Checked);
        // Clearing the all-select box leaves selection mode altogether. The check state must then
        // be an invalid value and not Unchecked, since an unchecked item would still be drawn with
        // a box.
        panel.form->allSelectBox()->click();
        QVERIFY(!panel.form->multiSelectBox()->isChecked());
        QVERIFY(!panel.row(a)->data(0, Qt::CheckStateRole).isValid());
        QVERIFY(!panel.row(b)->data(0, Qt::CheckStateRole).isValid());
        QCOMPARE(rebuilds.count(), 3);
    }

    // Labels shown in a section, top to bottom.
    static QStringList shownLabels(QTreeWidgetItem* section)
    {
        QStringList labels;
        for (int i = 0; i < section->childCount(); ++i)
            if (!section->child(i)->isHidden())
                labels << section->child(i)->text(0);
        return labels;
    }

    void infoPanePerKind()
    {
        testsupport::SimReaders readers;
        const QString gigeKey = readers.addGigE("INFO-G", "127.0.37.1");
        const QString usbKey = readers.addUsb("INFO-U");
        Corvan::GenICam::Sim::SCameraSpec spec;
        // One specification serves for two cameras. Only the serial number and the camera type
        // change before the second add(), so the differences in the pane come from the type.
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "INFO-P";
        spec.cameraType = Corvan::GenICam::eTypePCIe;
        const QString pcieKey = readers.add(spec);
        spec.serialNumber = "INFO-C";
        spec.cameraType = Corvan::GenICam::eTypeCameraLink;
        const QString clKey = readers.add(spec);
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Others", {usbKey, pcieKey, clKey}}}));
        devlist::applyStyleSheet();
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();

        panel.form->on_deviceList_itemClicked(panel.row(gigeKey), 1);
        QCOMPARE(shownLabels(panel.form->interfaceSection()),
                 QStringList({"Description", "MAC", "IP Address", "Subnet Mask", "Gateway"}));
        // Only the number and the last label are fixed for the device section. Access Status must
        // be there for GigE and, as checked below, must be missing for USB.
        QCOMPARE(shownLabels(panel.form->deviceSection()).size(), 12);
        QCOMPARE(shownLabels(panel.form->deviceSection()).last(), QString("Access Status"));
        QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-info-gige").isEmpty());

        panel.form->on_deviceList_itemClicked(panel.row(usbKey), 1);
        const QStringList usbDevice = shownLabels(panel.form->deviceSection());
        QCOMPARE(usbDevice.size(), 19);
        QVERIFY(!usbDevice.contains("MAC"));
        QVERIFY(!usbDevice.contains("Access Status"));
        QCOMPARE(shownLabels(panel.form->interfaceSection()),
                 QStringList({"Description", "Vendor ID", "Device ID", "Subsystem ID", "Revision", "Speed"}));
        // The values are found by their label, so rows may be added or moved without breaking this
        // loop.
        for (int i = 0; i < panel.form->deviceSection()->childCount(); ++i) {
            QTreeWidgetItem* r = panel.form->deviceSection()->child(i);
            if (r->text(0) == "Low Speed Support")
                QCOMPARE(r->text(1), QString("False"));
            if (r->text(0) == "Super Speed Support")
                QCOMPARE(r->text(1), QString("True"));
        }
        QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-info-usb").isEmpty());

        panel.form->on_deviceList_itemClicked(panel.row(pcieKey), 1);
        QVERIFY(shownLabels(panel.form->interfaceSection()).isEmpty());
        QCOMPARE(shownLabels(panel.form->deviceSection()),
                 QStringList({"Vendor", "Model", "Version", "Manufacture", "Serial Number"}));
        // The section may have no header form at all, which is fine. If it has one, its check box
        // must be hidden, as a PCIe camera leaves nothing in the section to unfold.
        QVERIFY(!panel.form->rootForm(panel.form->interfaceSection()) ||
                !qobject_cast<CDiscoveryRootForm*>(panel.form->deviceInfo()->itemWidget(panel.form->interfaceSection(), 0))
                     ->isCheckBoxVisible());

        panel.form->on_deviceList_itemClicked(panel.row(clKey), 1);
        QCOMPARE(shownLabels(panel.form->interfaceSection()), QStringList({"Description", "Vendor Name", "Port ID"}));

        // A group row hides both sections.
        panel.form->on_deviceList_itemClicked(panel.gige(), 0);
        QVERIFY(panel.form->interfaceSection()->isHidden());
        QVERIFY(panel.form->deviceSection()->isHidden());
    }

    void accessStatusFollowsMessageNine()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("ACC01", "127.0.38.1");
        Panel panel(readers);
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        panel.form->deviceList()->setCurrentItem(row);
        panel.form->on_deviceList_itemClicked(row, 1);
        // Waits until the first status has been read as 0, Open. Otherwise the change to 2 could
        // be caught by that first read, and the test would not see a change at all.
        QTRY_COMPARE(readers.device(key)->getAccessPermission(), 0);
        readers.camera(key)->setForeignAccess(2);
        // The change comes by the reader's event once the status is read again, as a
        // discovery pass does; a read that was under way may still see the old status.
        const auto refreshedIcon = [&] {
            readers.device(key)->refreshAccessPermission();
            return panel.form->rowIcon(row);
        };
        // The macro evaluates its expression on each poll, so each try asks the reader for its
        // status again before looking at the icon. The limit is long because a successful run ends
        // as soon as the icon changes.
        QTRY_COMPARE_WITH_TIMEOUT(refreshedIcon(), int(Icon::IconError), 60000);
        QString value;
        // The row was clicked before the change and is not clicked again, so the open pane must
        // have been updated by the event. Control is the name for status 2.
        for (int i = 0; i < panel.form->deviceSection()->childCount(); ++i)
            if (panel.form->deviceSection()->child(i)->text(0) == "Access Status")
                value = panel.form->deviceSection()->child(i)->text(1);
        QCOMPARE(value, QString("Control"));
    }

    void accessStatusNames_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Open";
        QTest::newRow("1") << 1 << "Exclusive";
        QTest::newRow("2") << 2 << "Control";
        QTest::newRow("3") << 3 << "ControlWithSwitchover";
        // 255 has a name of its own, while 254 stands for the values outside the table and must
        // give Unknown.
        QTest::newRow("255") << 255 << "Undefined";
        QTest::newRow("254") << 254 << "Unknown";
    }
    void accessStatusNames()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        QCOMPARE(CDiscoveryDevicesForm::accessStatusName(value), name);
    }

    void statusPicturesLoad()
    {
        testsupport::ScratchProgramFolder program;
        // The loop needs the icon values to run from 0 without gaps and IconCount to stay last. A
        // new icon without a picture that loads then fails here with its file name.
        for (int i = 0; i < CDiscoveryDevicesForm::IconCount; ++i) {
            const QString file = CDiscoveryDevicesForm::statusIconFile(Icon(i));
            QVERIFY2(!QImage(file).isNull(), qPrintable(file));
        }
    }

    void rootHeaderHover()
    {
        CDiscoveryRootForm root;
        QEvent enter(QEvent::Enter);
        // The event goes to the header, but the hover mark must be set on both its check box and
        // its label, so the two change together wherever on the header the pointer is.
        QCoreApplication::sendEvent(&root, &enter);
        QVERIFY(root.checkBox()->property("hover").toBool());
        QVERIFY(root.label()->property("hover").toBool());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&root, &leave);
        QVERIFY(!root.checkBox()->property("hover").toBool());
        QVERIFY(!root.label()->property("hover").toBool());
    }

    void iconFormsComeWithTheFirstViewOfARow()
    {
        testsupport::SimReaders readers;
        QStringList keys;
        for (int i = 0; i < 40; ++i)
            keys << readers.addGigE(QString("LZ%1").arg(i, 3, 10, QChar('0')).toLatin1().constData(),
                                    QString("127.0.41.%1").arg(i + 1).toLatin1().constData());
        Panel panel(readers);
        panel.form->resize(366, 400);
        panel.form->show();
        // Row positions mean something only once the window is exposed and laid out; the view test
        // below depends on them.
        QVERIFY(QTest::qWaitForWindowExposed(panel.form.get()));
        panel.rebuild();
        QTreeWidget* tree = panel.form->deviceList();
        // Every row in view has its form, bound to its reader; rows far below have none yet.
        int inView = 0, made = 0;
        for (const QString& key : keys) {
            QTreeWidgetItem* row = panel.row(key);
            QVERIFY(row);
            CDiscoveryIconForm* form = panel.form->iconForm(row);
            if (tree->visualItemRect(row).intersects(tree->viewport()->rect())) {
                ++inView;
                QVERIFY(form);
            }
            if (form) {
                ++made;
                QCOMPARE(form->device(), readers.device(key));
                QCOMPARE(form->configStatus(), 2);
                QCOMPARE(form->communicationStatus(), 2);
            }
        }
        QVERIFY(inView > 0);
        // Some forms beyond the visible rows are allowed, but fewer than twice the number in view.
        // With 10 rows in view, 19 forms pass and 20 fail; making a form for each of the 40 rows
        // at once would break this.
        QVERIFY2(made < 2 * inView, qPrintable(QString("%1 forms, %2 rows in view").arg(made).arg(inView)));
        QCOMPARE(panel.form->iconFormCount(), made);
        // Scrolled to the end: once painted, every row in view has its form.
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
        // The forms are made when the rows are painted, so the paint event caused by scrolling has
        // to run before the check.
        QCoreApplication::processEvents();
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        for (const QString& key : keys) {
            QTreeWidgetItem* row = panel.row(key);
            if (tree->visualItemRect(row).intersects(tree->viewport()->rect()))
                QVERIFY2(panel.form->iconForm(row), qPrintable(row->text(1)));
        }
        // A search that brings a row without a form into view gives it one.
        tree->verticalScrollBar()->setValue(0);
        // Finds the first reader whose row has not been in view so far. Should there be none, the
        // test stops at the check below and does not use the index -1.
        int without = -1;
        for (int i = 0; i < keys.size() && without < 0; ++i)
            if (!panel.form->iconForm(panel.row(keys[i])))
                without = i;
        QVERIFY(without >= 0);
        // Searching for the full name hides the rows that do not match, which moves this one up
        // into view. The form must be there at once; no events are processed in between.
        panel.form->searchEdit()->setText(panel.row(keys[without])->text(1));
        QVERIFY(panel.form->iconForm(panel.row(keys[without])));
        // The next rebuild binds every made form again; the rows keep theirs.
        made = panel.form->iconFormCount();
        panel.form->searchEdit()->clear();
        panel.rebuild();
        QVERIFY(panel.form->iconFormCount() >= made);
        testsupport::saveScreen(panel.form.get(), "devicelist_forty_readers");
    }

    // A selected row is one colour across, its indentation too (left of it the style
    // drew a band of the saturated system highlight).
    void selectedRowOneColourAcross()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("SEL01", "127.0.39.2");
        devlist::applyStyleSheet();
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        QVERIFY(row);
        panel.form->deviceList()->setCurrentItem(row);
        QWidget* viewport = panel.form->deviceList()->viewport();
        const QRect rect = panel.form->deviceList()->visualItemRect(row);
        // The pixel at x = 2 has to lie in the indentation, left of the row's own rectangle. If
        // the tree had no indentation, the comparison below would look at the same area twice.
        QVERIFY(rect.left() > 4);
        const QImage shot = viewport->grab().toImage();
        const int y = rect.center().y();
        // Both pixels are on the row's middle line, one in the indentation and one just inside the
        // row.
        QCOMPARE(shot.pixelColor(2, y).name(), shot.pixelColor(rect.left() + 1, y).name());
        qApp->setStyleSheet(QString());
    }

    void configStatusClickNeedsConnectedDevice()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("CFG01", "127.0.39.1");
        // The form stands alone, without a panel, so its status changes only through the calls
        // made here.
        CDiscoveryIconForm form(nullptr);
        form.setDevice(readers.device(key));
        form.setConfigStatus(2);
        // The disabled mark says why, as the strip's disabled buttons do.
        QVERIFY(!form.btnConfigured()->isEnabled());
        QCOMPARE(form.btnConfigured()->toolTip(), QStringLiteral("Configuration status (not known yet)"));
        testsupport::RecordingAnswerer answerer([](QDialog* d) { return devlist::pressBoxButton(d, tavrin::MsgOk); });
        // Calling the slot directly goes past the disabled button. The slot itself must refuse
        // while the reader is not connected, so no dialog may appear.
        form.onBtnConfiguredClicked();
        QCOMPARE(answerer.count(), 0);
        QVERIFY(readers.connect(key));
        // The same call now opens one dialog, and confirming it sets the status to 1, which
        // enables the button and takes the reason out of its tool tip.
        form.onBtnConfiguredClicked();
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(form.configStatus(), 1);
        QVERIFY(form.btnConfigured()->isEnabled());
        QCOMPARE(form.btnConfigured()->toolTip(), QStringLiteral("Configuration status"));
        // Setting the texts again for a language change must keep the tool tip that fits the
        // present status, and not fall back to the one for an unknown status.
        form.retranslateUi();
        QCOMPARE(form.btnConfigured()->toolTip(), QStringLiteral("Configuration status"));
        form.setConfigStatus(2);
        QCOMPARE(form.btnConfigured()->toolTip(), QStringLiteral("Configuration status (not known yet)"));
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
