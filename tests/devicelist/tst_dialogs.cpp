// The user-ID and remote-camera dialogs.
#include "PanelFixture.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceList/DeviceInputDialogs.h"

#include <QLineEdit>
#include <QPushButton>

// Checks what two input dialogs accept when OK is pressed. Each test fills a dialog through its
// setter, calls on_btnOk_clicked() directly and reads result(), so no event loop runs for the
// dialog itself. BoxAnswers has to exist before that call, because a refused input opens a message
// box whose text it keeps. Accepted input must open no box, refused input exactly one. The last
// test only saves pictures under the application's style sheet.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void userIdByteLimit_data()
    {
        QTest::addColumn<int>("cameraMax");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("accepted");
        // A positive camera maximum loses one: 17 gives a limit of 16, and 11 gives 10. Zero or a
        // negative maximum leaves the default of 15.
        QTest::newRow("exactly the limit") << 17 << QString("abcdefghijklmnop") << 16 << true;
        QTest::newRow("no camera maximum keeps 15") << 0 << QString("abcdefghijklmno") << 15 << true;
        QTest::newRow("negative maximum keeps 15") << -3 << QString("abcde") << 15 << true;
        // Multi-byte characters count by bytes: 6 characters, 12 bytes in UTF-8.
        QTest::newRow("bytes over the limit") << 11 << QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")
                                              << 10 << false;
    }
    void userIdByteLimit()
    {
        QFETCH(int, cameraMax);
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, accepted);
        CSetDevUserIDDlg dialog;
        dialog.setUserId(text, cameraMax);
        // QLineEdit counts UTF-16 units, not bytes, so its own limit is not enough: in the last
        // row six characters fit under 10, yet they take 12 bytes. The check made on OK has to
        // refuse them.
        QCOMPARE(dialog.lineEdit()->maxLength(), limit);
        devlist::BoxAnswers boxes;
        dialog.on_btnOk_clicked();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxes.texts.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(boxes.texts[0].contains(QString("The length of DeviceUserID can not be longer than %1.").arg(limit)));
    }

    void addressTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("initial") << "255.255.255.255" << true;
        QTest::newRow("leading zero") << "01.2.3.4" << true;
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("256") << "256.1.1.1" << false;
        QTest::newRow("three parts") << "1.2.3" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addressTable()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        CUnicastDlg dialog;
        // The dialog starts with the broadcast address, and the table's first row shows that this
        // start value is itself accepted.
        QCOMPARE(dialog.ip(), QString("255.255.255.255"));
        dialog.setIp(typed);
        devlist::BoxAnswers boxes;
        dialog.on_btnOk_clicked();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxes.texts.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(boxes.texts[0].contains("Invalid ip!"));
    }

    void cancelRejects()
    {
        CUnicastDlg unicast;
        // findChild() returns null when no button has this object name, so renaming btnCancel in
        // the form breaks the test at this call.
        unicast.findChild<QPushButton*>("btnCancel")->click();
        QCOMPARE(unicast.result(), int(QDialog::Rejected));
        CSetDevUserIDDlg userId;
        userId.findChild<QPushButton*>("btnCancel")->click();
        QCOMPARE(userId.result(), int(QDialog::Rejected));
    }

    void screens()
    {
        testsupport::ScratchProgramFolder program;
        devlist::applyStyleSheet();
        CSetDevUserIDDlg userId;
        userId.setUserId(QStringLiteral("Line-3 reader"), 16);
        QVERIFY(!testsupport::saveScreen(&userId, "devicelist-userid-dialog").isEmpty());
        CUnicastDlg unicast;
        unicast.setIp(QStringLiteral("192.0.2.17"));
        QVERIFY(!testsupport::saveScreen(&unicast, "devicelist-unicast-dialog").isEmpty());
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
