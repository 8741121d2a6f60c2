// The Set IP dialog and its worker, on readers whose addresses are plain simulator
// data in 192.0.2.0/24 (nothing is sent anywhere).
#include "PanelFixture.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceIPConfig/SetIPDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QLineEdit>

namespace {
using Spec = Corvan::GenICam::Sim::SCameraSpec;

QString addReader(testsupport::SimReaders& readers, const char* serial, const char* ip, const char* gateway = "192.0.2.1",
                  const char* mask = "255.255.255.0")
{
    Spec spec;
    spec.description = "SimReader-G3.json";
    spec.serialNumber = serial;
    spec.ipAddress = ip;
    spec.subnetMask = mask;
    spec.gateway = gateway;
    spec.interfaceIp = "192.0.2.10";
    spec.macAddress = "02:00:00:00:02:32";
    return readers.add(spec);
}

// Fills the dialog without running it modally, so the test can go on working with its fields. The
// key must belong to a known device, as the pointer is used unchecked; the result is false if no
// interface is found for the camera or the dialog refuses the data.
bool open(CSetIPDlg& dialog, const QString& key)
{
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
    auto info = Corvan::GenICam::CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(device->getInternalCamera());
    return info && dialog.setDeviceInfo(info, key);
}

// QLineEdit::setText() does not emit textEdited, so the matching slot is called by hand. It
// receives what the field kept, which may differ from the text passed in. A field other than these
// three only has its text set.
void type(CSetIPDlg& dialog, const char* name, const QString& text)
{
    QLineEdit* edit = dialog.field(name);
    edit->setText(text);
    if (QLatin1String(name) == QLatin1String("txtDevIP"))
        dialog.on_txtDevIP_textEdited(edit->text());
    else if (QLatin1String(name) == QLatin1String("txtDevSubnetMask"))
        dialog.on_txtDevSubnetMask_textEdited(edit->text());
    else if (QLatin1String(name) == QLatin1String("txtDevGateway"))
        dialog.on_txtDevGateway_textEdited(edit->text());
}

using Answers = devlist::BoxAnswers;
} // namespace

// Covers the dialog from filling its fields, through the hints shown while typing and the checks
// behind OK, to the worker that changes the camera. The simulator's write log and identity show
// what reached the camera, and the recorded message boxes show what the user was told.
class TestSetIp : public QObject {
    Q_OBJECT
private slots:
    void insideNetworkShowsTheCamerasValues()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP01", "192.0.2.50");
        devlist::applyStyleSheet();
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        QCOMPARE(dialog.field("txtDevIP")->text(), QString("192.0.2.50"));
        QCOMPARE(dialog.field("txtInterfaceIP")->text(), QString("192.0.2.10"));
        // label_9 carries the warning icon of the IP field; label_10 belongs to the mask and
        // label_11 to the gateway.
        QVERIFY(!dialog.hasWarning("label_9"));
        QVERIFY(!testsupport::saveScreen(&dialog, "devicelist-setip-inside").isEmpty());
        // The style sheet belongs to the whole application and would otherwise stay on for the
        // tests that follow.
        qApp->setStyleSheet(QString());
    }

    void outsideNetworkProposesAdaptersNetwork()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP02", "198.51.100.7", "198.51.100.1");
        devlist::applyStyleSheet();
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        dialog.show();
        QCoreApplication::processEvents(); // the posted cursor event
        QCOMPARE(dialog.field("txtDevIP")->text(), QString("192.0.2."));
        // "192.0.2." has 8 characters, so position 8 is the end of the text.
        QCOMPARE(dialog.field("txtDevIP")->cursorPosition(), 8); // ready for the last segment
        QCOMPARE(dialog.field("txtDevSubnetMask")->text(), QString("255.255.255.0"));
        QCOMPARE(dialog.field("txtDevGateway")->text(), QString("198.51.100.1")); // the adapter's
        // The proposal still lacks its last segment, so the icon is on from the start.
        QVERIFY(dialog.hasWarning("label_9"));
        QVERIFY(!testsupport::saveScreen(&dialog, "devicelist-setip-outside").isEmpty());
        qApp->setStyleSheet(QString());
    }

    void typingChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("boxes");
        // Nothing pops up while typing; the icon tells, OK checks.
        QTest::newRow("300 kept, warned") << "txtDevIP" << "192.0.2.300" << "192.0.2.300" << true << 0;
        // The segments 000, 002 and 050 are valid, and the field keeps them as typed; the zeros
        // are not removed under the user's hands.
        QTest::newRow("leading zeros") << "txtDevIP" << "192.000.002.050" << "192.000.002.050" << false << 0;
        QTest::newRow("255 kept, warned") << "txtDevIP" << "192.0.2.255" << "192.0.2.255" << true << 0;
        QTest::newRow("254 fine") << "txtDevIP" << "192.0.2.254" << "192.0.2.254" << false << 0;
        QTest::newRow("other network") << "txtDevIP" << "198.51.100.4" << "198.51.100.4" << true << 0;
        QTest::newRow("narrower mask") << "txtDevSubnetMask" << "255.255.0.0" << "255.255.0.0" << true << 0;
        QTest::newRow("wider mask") << "txtDevSubnetMask" << "255.255.255.128" << "255.255.255.128" << false << 0;
        // With all 32 bits set no host bits remain, so no address could be given to a device.
        QTest::newRow("all-ones mask") << "txtDevSubnetMask" << "255.255.255.255" << "255.255.255.255" << true << 0;
        QTest::newRow("gateway elsewhere") << "txtDevGateway" << "198.51.100.1" << "198.51.100.1" << true << 0;
        QTest::newRow("gateway inside") << "txtDevGateway" << "192.0.2.254" << "192.0.2.254" << false << 0;
    }
    void typingChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, warning);
        QFETCH(int, boxes);
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP03", "192.0.2.50");
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        // Must exist before the typing starts, so that a box opened by it is answered and counted.
        Answers answers;
        const QByteArray name = field.toLatin1();
        type(dialog, name.constData(), typed);
        QCOMPARE(dialog.field(name.constData())->text(), kept);
        const char* label = field == "txtDevIP" ? "label_9" : field == "txtDevSubnetMask" ? "label_10" : "label_11";
        QCOMPARE(dialog.hasWarning(label), warning);
        QCOMPARE(answers.texts.size(), boxes);
    }

    // Each row is refused with exactly one box, and the text column holds a part of the expected
    // message. A new row should leave the other fields valid, so that it is clear which rule has
    // refused.
    void okRefusals_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 empty") << "" << "255.255.255.0" << "192.0.2.1" << "IP or Subnet Mask is empty.";
        // 230 lies in the multicast range 224 to 239. The address is also outside the adapter's
        // network, yet only one box may appear, so this refusal has to end the checks before the
        // question about a different network.
        QTest::newRow("3 class D") << "230.0.2.5" << "255.255.255.0" << "192.0.2.1" << "cannot be assigned to a device.";
        QTest::newRow("4 loopback") << "127.0.2.5" << "255.255.255.0" << "192.0.2.1" << "IP addresses 127.*.*.*";
        // Under this mask the host part is the last segment: 0 here, 255 in the next row.
        QTest::newRow("5 host zeros") << "192.0.2.0" << "255.255.255.0" << "192.0.2.1" << "IP host number can not be all 0.";
        QTest::newRow("6 host ones") << "192.0.2.255" << "255.255.255.0" << "192.0.2.1" << "IP host number can not be all 1.";
        QTest::newRow("7 gateway zeros") << "192.0.2.5" << "255.255.255.0" << "192.0.2.0" << "Gateway host number can not be all 0.";
        QTest::newRow("9 adapter's IP") << "192.0.2.10" << "255.255.255.0" << "192.0.2.1" << "should differ from Interface IP";
        QTest::newRow("11 gateway's IP") << "192.0.2.1" << "255.255.255.0" << "192.0.2.1" << "IP and Default Gateway can not be same.";
        QTest::newRow("another device's IP") << "192.0.2.51" << "255.255.255.0" << "192.0.2.1" << "IP address can not be same to other devices.";
        // 051 must be read as decimal 51 to match the second reader. Taken as octal it would be
        // 41, and the duplicate would go unnoticed.
        QTest::newRow("another device's IP, zeros") << "192.0.2.051" << "255.255.255.0" << "192.0.2.1" << "IP address can not be same to other devices.";
        QTest::newRow("segment over 255") << "192.0.2.300" << "255.255.255.0" << "192.0.2.1" << "Not a valid number. Please enter a number between 0 and 255!";
    }
    void okRefusals()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(QString, text);
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP04", "192.0.2.50");
        addReader(readers, "SIP05", "192.0.2.51"); // not connected, still counts
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        // Set without type(), so no typing slot is called and OK has to find the fault on its own.
        dialog.field("txtDevIP")->setText(ip);
        dialog.field("txtDevSubnetMask")->setText(mask);
        dialog.field("txtDevGateway")->setText(gateway);
        // Cleared after opening, so that only writes caused by OK can make the log non-empty.
        readers.camera(key)->clearWriteLog();
        Answers answers;
        dialog.on_btnOk_clicked();
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts[0].contains(text), qPrintable(answers.texts[0]));
        QVERIFY(readers.camera(key)->writeLog().empty());
        // A new dialog has the result 0, the same value as Rejected. The check therefore rules out
        // acceptance but does not tell whether the dialog was closed.
        QCOMPARE(dialog.result(), 0);
    }

    void otherNetworkAsksAndCancelWritesNothing()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP06", "192.0.2.50");
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        // Address and gateway fit each other, so the different network is all that is left to
        // object to. This is a question and not a refusal: Cancel has to stop before anything is
        // written.
        dialog.field("txtDevIP")->setText("198.51.100.9");
        dialog.field("txtDevGateway")->setText("198.51.100.1");
        readers.camera(key)->clearWriteLog();
        Answers answers;
        answers.boxAnswer = tavrin::MsgCancel;
        dialog.on_btnOk_clicked();
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts[0].contains("network segment of the device is different"));
        QVERIFY(readers.camera(key)->writeLog().empty());
    }

    void workerChangesAddressAndUserId_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("userIdWritten");
        // An empty field means that the user ID is left alone, not that it is erased, so no
        // DeviceUserID entry may appear in the log. The other row uses 16 characters, the most the
        // field takes.
        QTest::newRow("user ID unchanged") << "" << false;
        QTest::newRow("16-character user ID") << "Line-7-reader-16" << true;
    }
    void workerChangesAddressAndUserId()
    {
        QFETCH(QString, userId);
        QFETCH(bool, userIdWritten);
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP07", "192.0.2.50");
        CSetIPDlg dialog;
        // Shortens the worker's polling to 5 ms; it has to be set before OK starts the worker.
        dialog.worker()->setPollMs(5);
        QVERIFY(open(dialog, key));
        dialog.field("txtDevIP")->setText("192.0.2.77");
        dialog.field("txtDeviceUserID")->setText(userId);
        readers.camera(key)->clearWriteLog();
        Answers answers;
        dialog.on_btnOk_clicked();
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join("|")));
        // Checked without waiting, so a successful on_btnOk_clicked() may return only after the
        // worker has finished.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(readers.camera(key)->identity().ipAddress), QString("192.0.2.77"));
        bool wroteUserId = false;
        for (const auto& line : readers.camera(key)->writeLog())
            wroteUserId = wroteUserId || QString::fromStdString(line).startsWith("DeviceUserID=");
        QCOMPARE(wroteUserId, userIdWritten);
        // The next discovery sees the new address.
        CDeviceManager::instance()->refreshDevices();
        // The expression is evaluated again until it matches, and the device may be absent for a
        // moment during discovery; the empty string covers that case.
        QTRY_COMPARE_WITH_TIMEOUT(readers.device(key) ? readers.device(key)->getCameraIP() : QString(),
                                  QString("192.0.2.77"), 10000);
    }

    // Typed as a person types: select all and delete empty the field, leading zeros are
    // taken, and OK sends the address without them.
    void typedWithLeadingZeros()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP10", "192.0.2.50");
        CSetIPDlg dialog;
        dialog.worker()->setPollMs(5);
        QVERIFY(open(dialog, key));
        dialog.show();
        // Key events need a window that is really shown, unlike the other tests that set the
        // fields directly.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Answers answers;
        const struct {
            const char* field;
            const char* text;
        } typed[] = {{"txtDevIP", "192.000.002.060"}, {"txtDevSubnetMask", "255.255.255.000"},
                     {"txtDevGateway", "192.000.002.001"}};
        for (const auto& t : typed) {
            QLineEdit* edit = dialog.field(t.field);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            // The field must become fully empty; an input mask would leave its dots behind.
            QCOMPARE(edit->text(), QString());
            QTest::keyClicks(edit, QLatin1String(t.text));
            QCOMPARE(edit->text(), QLatin1String(t.text));
        }
        // While typing, the field passes through incomplete addresses such as "192.0", and none of
        // them may open a box.
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join("|")));
        QVERIFY(!dialog.hasWarning("label_9") && !dialog.hasWarning("label_10") && !dialog.hasWarning("label_11"));
        dialog.on_btnOk_clicked();
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join("|")));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // 060 arrives at the camera as 60, and the gateway's 000, 002 and 001 as 0, 2 and 1.
        QCOMPARE(QString::fromStdString(readers.camera(key)->identity().ipAddress), QString("192.0.2.60"));
        QCOMPARE(QString::fromStdString(readers.camera(key)->identity().gateway), QString("192.0.2.1"));
    }

    // Titled after its purpose and centred on the window it belongs to.
    void titledAndCentredOnItsWindow()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP11", "192.0.2.50");
        devlist::applyStyleSheet();
        QWidget owner;
        // A fixed place and size give a known centre, about 719,489 without the window frame, to
        // compare the dialog with.
        owner.setGeometry(220, 140, 1000, 700);
        owner.show();
        CSetIPDlg dialog(&owner);
        QVERIFY(open(dialog, key));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString("Set IP Address"));
        auto* title = dialog.findChild<QLabel*>("lbTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QString("Set IP Address"));
        const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
        // Centres are whole pixels, so odd and even sizes may differ by one in each direction; an
        // offset of 1,1 has length 2 and still passes.
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
        QVERIFY(!testsupport::saveScreen(&dialog, "devicelist-setip-centred").isEmpty());
        // The two answers are one pair: the same size, whatever the style gives each.
        auto* ok = dialog.findChild<QPushButton*>("btnOk");
        auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
        QVERIFY(ok && cancel);
        QCOMPARE(ok->size(), cancel->size());
        QCOMPARE(ok->y(), cancel->y());
        qApp->setStyleSheet(QString());
    }

    void refusedForceIpKeepsTheDialogOpen()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP08", "192.0.2.50");
        readers.camera(key)->setFault(Corvan::GenICam::Sim::EFault::RefuseForceIp, true);
        CSetIPDlg dialog;
        dialog.worker()->setPollMs(5);
        QVERIFY(open(dialog, key));
        dialog.field("txtDevIP")->setText("192.0.2.78");
        Answers answers;
        dialog.on_btnOk_clicked();
        QTRY_COMPARE(answers.texts.size(), 1);
        // The operation by its name, then the camera's reason.
        QVERIFY2(answers.texts[0].contains("Force IP failed.") && answers.texts[0].contains("refused the new address"),
                 qPrintable(answers.texts[0]));
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The camera must still have its old address, as a failed change may not be applied
        // halfway.
        QCOMPARE(QString::fromStdString(readers.camera(key)->identity().ipAddress), QString("192.0.2.50"));
    }

    void userIdFieldTakesSixteen()
    {
        testsupport::SimReaders readers;
        const QString key = addReader(readers, "SIP09", "192.0.2.50");
        CSetIPDlg dialog;
        QVERIFY(open(dialog, key));
        // These are 17 letters, one more than allowed, so the last one must be cut off.
        dialog.field("txtDeviceUserID")->setText("abcdefghijklmnopq");
        QCOMPARE(dialog.field("txtDeviceUserID")->text().size(), 16);
    }
};

QTEST_MAIN(TestSetIp)
#include "tst_setip.moc"
