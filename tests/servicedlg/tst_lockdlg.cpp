// Interface lock and configuration lock: messages of every mode, password rules,
// eye buttons, keys, and locks that survive a restart.
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/LoginDlg.h"

#include "Screens.h"
#include "ServiceFixture.h"
#include "Utils/PasswordHash.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using servicetest::MessageRecorder;

namespace {
// Lower-case letters followed by digits, and both parts matter to the tests: toUpper() has to
// yield a different string for the "upper case" row, and left(8) has to cut off the last of the
// nine characters for the "prefix" row.
const QString kDefault = QStringLiteral("qxv907718");
// This and kPrevious each pass the length and class rules, having nine characters with upper case,
// lower case and a digit. The history rows of modes() rely on that: a password failing an earlier
// rule could get another message than the one about the last two passwords.
const QString kCurrent = QStringLiteral("Current#1");
const QString kPrevious = QStringLiteral("Previous#1");

// Gives an empty array when the file cannot be opened. A caller that checks for the absence of a
// text should first check for the presence of another, as an empty result would pass the absence
// check alone.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Every test, and every data row, gets its own configuration from init(). A test drives a dialog
// through its child widgets, then calls reopen() and asks get() again, so the final checks see
// what was written to disk and not what the dialog left in memory. The login dialog covers the
// interface lock, with its password taken from the ini file; CConfigLockDlg covers the
// configuration lock, whose modes are chosen with setDialogMode() before the dialog is shown.
class TestLockDlg : public QObject {
    Q_OBJECT
private:
    // Owned here, built by init() and dropped by cleanup(). Dialogs live inside the test
    // functions, so they are gone before the configuration they were given.
    std::unique_ptr<servicetest::Config> m_cfg;

    // The name is the widget's objectName. findChild() gives null unless both name and type match,
    // and the callers use the result directly, so these strings have to follow the names set in
    // the dialogs.
    static QLineEdit* edit(QWidget* d, const char* name) { return d->findChild<QLineEdit*>(QLatin1String(name)); }
    static QToolButton* tool(QWidget* d, const char* name) { return d->findChild<QToolButton*>(QLatin1String(name)); }

    // Stores kPrevious, then kCurrent, as two successive password changes.
    void storeTwoPasswords()
    {
        // The order matters: the second call makes kCurrent the valid password and pushes
        // kPrevious back to the one before it.
        m_cfg->get()->setUserPassword(kPrevious);
        m_cfg->get()->setUserPassword(kCurrent);
        // Starting with the lock on lets modes() tell a mode that switches it off from one that
        // leaves it alone.
        m_cfg->get()->configLock = true;
        // Writes the login data to disk; without it a later reopen() would not find these
        // passwords.
        m_cfg->get()->saveLoginInfo();
    }

private slots:
    void initTestCase() { servicetest::applySkin(); }
    void init()
    {
        m_cfg.reset(new servicetest::Config);
        // Supplies the password that opens the interface lock when none was set by a user, which
        // is why the tests can unlock with kDefault.
        m_cfg->writeConfigIni("[InterfaceLock]\nDefaultControlPassword=" + kDefault.toUtf8() + "\n");
    }
    void cleanup() { m_cfg.reset(); }

    // --- interface lock

    void firstLockStoresDefaultHashAndSurvivesRestart()
    {
        CConfiguration* c = m_cfg->get();
        c->setControlPassword(QString()); // as a configuration without any password
        QVERIFY(!c->hasControlPassword());
        // No button is pressed in this test: building and showing the dialog is enough to set the
        // lock, store a password and write both to the file.
        CLoginDlg dlg(nullptr, c);
        dlg.show();
        QCOMPARE(c->controlLock, 1);
        QVERIFY(c->hasControlPassword());
        const QByteArray file = readAll(c->userConfigPath);
        // Checked first, so that the absence check on the next line cannot pass merely because the
        // file could not be read.
        QVERIFY(file.contains("<ControlLock>1</ControlLock>"));
        QVERIFY(!file.contains(kDefault.toUtf8()));
        QVERIFY(isPasswordHash(c->storedControlPassword()));
        testsupport::saveScreen(&dlg, "logindlg");

        // Reads the configuration back from disk, as a restart does. The stored value is a hash,
        // so the plain default is checked against it instead of being compared as text.
        m_cfg->reopen();
        QCOMPARE(m_cfg->get()->controlLock, 1);
        QVERIFY(m_cfg->get()->checkControlPassword(kDefault));
    }

    void unlockComparesExactly_data()
    {
        // One row unlocks; each of the others differs from the right password in a single way.
        // They fail if the comparison ever ignores case, trims spaces or accepts a beginning:
        // left(8) gives eight of the nine characters.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("default") << kDefault << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("upper case") << kDefault.toUpper() << false;
        QTest::newRow("leading space") << " " + kDefault << false;
        QTest::newRow("trailing space") << kDefault + " " << false;
        QTest::newRow("prefix") << kDefault.left(8) << false;
    }
    void unlockComparesExactly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);
        MessageRecorder rec;
        CLoginDlg dlg(nullptr, m_cfg->get());
        dlg.show();
        edit(&dlg, "lineEdit_password")->setText(typed);
        dlg.findChild<QPushButton*>("btnOk")->click();
        // The field is emptied after either outcome, so a wrong entry does not stay for the next
        // attempt.
        QVERIFY(edit(&dlg, "lineEdit_password")->text().isEmpty());
        // From here on the lock state comes from the file. For a wrong password this shows that
        // the stored lock is still 1, and for the right one that the 0 was saved.
        m_cfg->reopen();
        if (unlocks) {
            QVERIFY(rec.boxes.isEmpty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(m_cfg->get()->controlLock, 0);
        } else {
            QCOMPARE(rec.texts(), QStringList{"Password is not right"});
            QCOMPARE(rec.boxes[0].icon, 3);
            QVERIFY(dlg.isVisible());
            QCOMPARE(m_cfg->get()->controlLock, 1);
        }
    }

    void escapeNeverLeavesTheInterfaceLock()
    {
        CLoginDlg dlg(nullptr, m_cfg->get());
        // exec() blocks until the dialog ends, so the keys must be sent from inside its event
        // loop. A zero timer queued beforehand fires once that loop runs.
        QTimer::singleShot(0, &dlg, [&] {
            QLineEdit* e = edit(&dlg, "lineEdit_password");
            e->setFocus();
            // Escape goes first to the focused field and then to the dialog itself, since a key
            // press can reach the dialog by either way.
            QTest::keyClick(e, Qt::Key_Escape);
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());
            // Only the right password ends the lock. Without this step exec() would not return and
            // the test would hang.
            e->setText(kDefault);
            dlg.findChild<QPushButton*>("btnOk")->click();
        });
        // The lock runs modally as its owners run it.
        dlg.exec();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(m_cfg->get()->controlLock, 0);
    }

    // --- configuration lock

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password"); // page 0
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message"); // empty: accepted
        // On a refused entry this tells whether the new password field is emptied. On an accepted
        // one, true asks for all three fields of the change page to be empty.
        QTest::addColumn<bool>("newCleared");

        const QString none;
        QTest::newRow("0 empty") << 0 << none << none << none << none << "Please enter password." << false;
        QTest::newRow("0 wrong") << 0 << "Current#2" << none << none << none << "The password is incorrect." << false;
        QTest::newRow("0 right") << 0 << kCurrent << none << none << none << QString() << false;
        // The same empty field gets a different answer per mode: mode 0 asks for a password, while
        // mode 1 treats the empty text as a wrong one.
        QTest::newRow("1 empty") << 1 << none << none << none << none << "The password is incorrect." << false;
        // The previous password is remembered only to prevent its reuse; it no longer opens
        // anything.
        QTest::newRow("1 previous") << 1 << kPrevious << none << none << none << "The password is incorrect." << false;
        QTest::newRow("1 right") << 1 << kCurrent << none << none << none << QString() << false;

        // Mode 2 sets a password without asking for the old one. Each refused row breaks one rule
        // and keeps the others, so the message shows which check answered: "Abcde#1" has enough
        // classes but seven characters, "abcdefgh123456" is long enough but has only lower case
        // and digits.
        QTest::newRow("2 new empty") << 2 << none << none << none << "Abcdefg1" << "Please enter new password." << false;
        QTest::newRow("2 confirm empty") << 2 << none << none << "Abcdefg1" << none << "Please enter new password."
                                         << false;
        QTest::newRow("2 mismatch") << 2 << none << none << "Abcdefg1" << "Abcdefg2"
                                    << "The new passwords entered twice do not match.." << false;
        QTest::newRow("2 seven") << 2 << none << none << "Abcde#1" << "Abcde#1"
                                 << "The new password length not less than 8 digits." << false;
        QTest::newRow("2 two classes") << 2 << none << none << "abcdefgh123456" << "abcdefgh123456"
                                       << "The password does not meet the third rule.Please re-enter it." << true;
        // Exactly eight characters, the shortest length that is accepted.
        QTest::newRow("2 upper lower digit") << 2 << none << none << "Abcdefg1" << "Abcdefg1" << QString() << true;
        QTest::newRow("2 lower digit symbol") << 2 << none << none << "abcdef1@" << "abcdef1@" << QString() << true;
        // The set gives no say about the history.
        QTest::newRow("2 current again") << 2 << none << none << kCurrent << kCurrent << QString() << true;

        QTest::newRow("3 old empty") << 3 << none << none << "Abcdefg1" << "Abcdefg1"
                                     << "Please enter your old password." << false;
        QTest::newRow("3 new empty") << 3 << none << kCurrent << none << "Abcdefg1"
                                     << "Please enter your new password." << false;
        QTest::newRow("3 confirm empty") << 3 << none << kCurrent << "Abcdefg1" << none
                                         << "Please enter your new password." << false;
        // kPrevious is still in the history, but the old password must be the current one, so it
        // is refused here.
        QTest::newRow("3 old wrong") << 3 << none << kPrevious << "Abcdefg1" << "Abcdefg1"
                                     << "The old password is incorrect." << false;
        QTest::newRow("3 mismatch") << 3 << none << kCurrent << "Abcdefg1" << "Abcdefg2"
                                    << "The new passwords entered twice do not match.." << false;
        QTest::newRow("3 same as current") << 3 << none << kCurrent << kCurrent << kCurrent
                                           << "The new password can't be the same as the last two passwords." << false;
        // The history reaches back one step beyond the current password, so kPrevious is refused
        // although it is no longer valid.
        QTest::newRow("3 same as previous") << 3 << none << kCurrent << kPrevious << kPrevious
                                            << "The new password can't be the same as the last two passwords."
                                            << false;
        QTest::newRow("3 short") << 3 << none << kCurrent << "Ab#1" << "Ab#1"
                                 << "The new password length not less than 8 digits." << false;
        // The wording differs from mode 2 for the same rule. It is also the refusal in mode 3 that
        // empties the new password field.
        QTest::newRow("3 two classes") << 3 << none << kCurrent << "ABCDEFGH" << "ABCDEFGH"
                                       << "The new password does not meet the third rule.Please re-enter it." << true;
        QTest::newRow("3 right") << 3 << none << kCurrent << "Abcdefg1" << "Abcdefg1" << QString() << true;
        // A mode without a meaning of its own: OK closes the dialog as accepted, and neither
        // password nor lock changes.
        QTest::newRow("other mode") << 7 << none << none << none << none << QString() << false;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(bool, newCleared);
        storeTwoPasswords();
        // Taken before the dialog exists, to prove later that a refused entry leaves the stored
        // password as it was.
        const QString storedBefore = m_cfg->get()->storedUserPassword();

        MessageRecorder rec;
        CConfigLockDlg dlg(nullptr, m_cfg->get());
        dlg.setDialogMode(mode);
        dlg.show();
        // Filled after show(), because each show empties the edits. All four are set in every
        // mode; those on the page not in use must have no effect.
        edit(&dlg, "lineEdit_password")->setText(password);
        edit(&dlg, "lineEdit_pass_old")->setText(oldPass);
        edit(&dlg, "lineEdit_pass_new")->setText(newPass);
        edit(&dlg, "lineEdit_pass_conNew")->setText(confirm);
        tool(&dlg, "btnOK")->click();

        if (!message.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(rec.boxes[0].icon, 3);
            QVERIFY(dlg.isVisible());
            // A field that was empty from the start counts as empty too. In "2 mismatch" both
            // parts are false, so "Abcdefg1" must still be there; in "2 new empty" the second part
            // makes the expected value true.
            QCOMPARE(edit(&dlg, "lineEdit_pass_new")->text().isEmpty(), newCleared || newPass.isEmpty());
            // The old password stays even when the new one is emptied, so the user need not type
            // it again.
            QCOMPARE(edit(&dlg, "lineEdit_pass_old")->text(), oldPass);
            m_cfg->reopen();
            QCOMPARE(m_cfg->get()->storedUserPassword(), storedBefore);
            QVERIFY(m_cfg->get()->configLock);
            return;
        }
        QVERIFY(rec.boxes.isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        if (newCleared)
            QVERIFY(edit(&dlg, "lineEdit_pass_new")->text().isEmpty() &&
                    edit(&dlg, "lineEdit_pass_conNew")->text().isEmpty() &&
                    edit(&dlg, "lineEdit_pass_old")->text().isEmpty());
        m_cfg->reopen(); // what the login file holds
        CConfiguration* c = m_cfg->get();
        // storeTwoPasswords() switched the lock on, so only mode 0 may have changed it.
        QCOMPARE(c->configLock, mode != 0);
        if (mode == 2 || mode == 3) {
            QVERIFY(c->checkUserPassword(newPass));
            // The history holds two entries. After kPrevious, kCurrent and "Abcdefg1" in turn,
            // kCurrent is still remembered and kPrevious has dropped out. In "2 current again"
            // kCurrent is stored a second time, and that also pushes kPrevious out.
            QVERIFY(c->isRecentUserPassword(kCurrent)); // now the previous one
            QVERIFY(!c->isRecentUserPassword(kPrevious));
            QVERIFY(isPasswordHash(c->storedUserPassword()));
        } else {
            QVERIFY(c->checkUserPassword(kCurrent));
        }
    }

    void titlesAndPagesOfTheModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::newRow("0") << 0 << "Close Config Lock" << 0 << "lineEdit_password";
        QTest::newRow("1") << 1 << "Config Lock Password" << 0 << "lineEdit_password";
        QTest::newRow("2") << 2 << "Set Password" << 1 << "lineEdit_pass_new";
        QTest::newRow("3") << 3 << "Modify Lock Password" << 1 << "lineEdit_pass_old";
    }
    void titlesAndPagesOfTheModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(int, page);
        QFETCH(QString, focus);
        CConfigLockDlg dlg(nullptr, m_cfg->get());
        dlg.setDialogMode(mode);
        dlg.show();
        // The focus check below concerns the window the user would be typing in, so the dialog is
        // made the active one.
        QApplication::setActiveWindow(&dlg);
        QCOMPARE(dlg.titleText(), title);
        QCOMPARE(dlg.findChild<QStackedWidget*>("stackedWidget")->currentIndex(), page);
        QCOMPARE(dlg.findChild<QWidget*>("label_closeTip")->isVisible(), mode == 0);
        QCOMPARE(dlg.findChild<QWidget*>("label_unlockTip")->isVisible(), mode == 1);
        // Modes 2 and 3 share page 1; only changing a password needs the old one, so mode 2 hides
        // this field on the same page.
        QCOMPARE(edit(&dlg, "lineEdit_pass_old")->isVisible(), mode == 3);
        // With no focused child the name becomes an empty string, so the comparison fails with a
        // readable message instead of using a null pointer.
        QCOMPARE(dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString(), focus);
        testsupport::saveScreen(&dlg, QStringLiteral("configlockdlg_mode%1").arg(mode));
    }

    void eyeButtonsStayConnectedOnce()
    {
        CConfigLockDlg dlg(nullptr, m_cfg->get());
        dlg.setDialogMode(3);
        // Each round leaves text in the field and its eye button switched on, so the next show has
        // something to reset. If every show added a connection, the click after the fourth show
        // would toggle four times and end masked.
        for (int i = 0; i < 3; ++i) {
            dlg.show();
            edit(&dlg, "lineEdit_pass_new")->setText("typed");
            tool(&dlg, "btn_pass_new")->click();
            dlg.hide();
        }
        dlg.show();
        // Every show empties and masks the four edits and resets the buttons.
        for (const char* e : {"lineEdit_password", "lineEdit_pass_old", "lineEdit_pass_new", "lineEdit_pass_conNew"}) {
            QVERIFY2(edit(&dlg, e)->text().isEmpty(), e);
            QCOMPARE(edit(&dlg, e)->echoMode(), QLineEdit::Password);
        }
        QToolButton* eye = tool(&dlg, "btn_pass_new");
        QVERIFY(!eye->isChecked());
        QCOMPARE(eye->property("Show").toBool(), false);
        eye->click(); // connected twice would show and mask again
        QCOMPARE(edit(&dlg, "lineEdit_pass_new")->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->property("Show").toBool(), true);
        // Each eye button drives only its own field; the other two stay masked.
        QCOMPARE(edit(&dlg, "lineEdit_pass_old")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(&dlg, "lineEdit_pass_conNew")->echoMode(), QLineEdit::Password);
        eye->click();
        QCOMPARE(edit(&dlg, "lineEdit_pass_new")->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("Show").toBool(), false);
    }

    void passwordsAreLimitedTo32Characters()
    {
        CConfigLockDlg dlg(nullptr, m_cfg->get());
        dlg.setDialogMode(2);
        dlg.show();
        // Typed key by key, as a user would; the last eight of the forty characters are dropped.
        QTest::keyClicks(edit(&dlg, "lineEdit_pass_new"), QString(40, QLatin1Char('a')));
        QCOMPARE(edit(&dlg, "lineEdit_pass_new")->text().size(), 32);
    }

    void returnIsOkAndEscapeIsCancel()
    {
        // Each block below uses a dialog of its own, so no result is carried over from the one
        // before.
        storeTwoPasswords();
        {
            CConfigLockDlg dlg(nullptr, m_cfg->get());
            dlg.setDialogMode(1);
            dlg.show();
            edit(&dlg, "lineEdit_password")->setText(kCurrent);
            QTest::keyClick(edit(&dlg, "lineEdit_password"), Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
        }
        {
            CConfigLockDlg dlg(nullptr, m_cfg->get());
            dlg.setDialogMode(1);
            dlg.show();
            edit(&dlg, "lineEdit_password")->setText(kCurrent);
            QTest::keyClick(edit(&dlg, "lineEdit_password"), Qt::Key_Escape);
            // The right password is in the field, yet Escape must not accept it. Rejected is also
            // the result of a dialog that never finished, so the visibility check that follows is
            // what proves that Escape closed it.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
        }
        {
            MessageRecorder rec;
            CConfigLockDlg dlg(nullptr, m_cfg->get());
            dlg.setDialogMode(1);
            dlg.show();
            // Sent to the dialog and not to a field, with the keypad key: it still presses OK, and
            // the empty password brings up the refusal.
            QTest::keyClick(&dlg, Qt::Key_Enter);
            QCOMPARE(rec.texts(), QStringList{"The password is incorrect."});
            QVERIFY(dlg.isVisible());
        }
    }

    void olderDigestIsAcceptedOnceAndRewritten()
    {
        // A login file of an older version holds an unsalted digest.
        QSettings ini(m_cfg->get()->loginFilePath, QSettings::IniFormat);
        ini.setValue("userPassword/userPassword", md5Hex(kCurrent));
        // The lock flag was kept as a digest as well, here of the text "1".
        ini.setValue("configLock/configLock", md5Hex("1"));
        // Forces the values to disk. QSettings may hold them in memory, and reopen() would then
        // load the file without them.
        ini.sync();
        m_cfg->reopen();
        CConfigLockDlg dlg(nullptr, m_cfg->get());
        dlg.setDialogMode(1);
        dlg.show();
        edit(&dlg, "lineEdit_password")->setText(kCurrent);
        tool(&dlg, "btnOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The successful entry replaced the digest with the current hash format and saved it;
        // password and lock must survive that.
        m_cfg->reopen();
        QVERIFY(isPasswordHash(m_cfg->get()->storedUserPassword()));
        QVERIFY(m_cfg->get()->checkUserPassword(kCurrent));
        QVERIFY(m_cfg->get()->configLock);
    }

    void passwordRules_data()
    {
        // The two rules are judged separately, so a row can pass one and fail the other: "Abcde1#"
        // has its classes but only seven characters.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("longEnough");
        QTest::addColumn<bool>("classes");
        QTest::newRow("8 upper lower digit") << "Abcdefg1" << true << true;
        QTest::newRow("lower digit symbol") << "abcdef1_" << true << true;
        QTest::newRow("upper lower symbol") << "ABCdef$$" << true << true;
        QTest::newRow("lower digit only long") << "abcdefghijkl0123456789" << true << false;
        QTest::newRow("7 characters") << "Abcde1#" << false << true;
        // Only certain symbols count as a class. "_" and "$" do in the rows above, "!" does not,
        // which leaves lower case and digits: two classes.
        QTest::newRow("other symbols do not count") << "abcdef1!" << true << false;
        // Decoded from UTF-8, this is eight characters and so long enough. The six letters outside
        // ASCII belong to no class, and the digits alone are one.
        QTest::newRow("non-ascii letters do not count") << QString::fromUtf8("äöüäöü12") << true << false;
    }
    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(bool, longEnough);
        QFETCH(bool, classes);
        QCOMPARE(CConfigLockDlg::isLongEnough(password), longEnough);
        QCOMPARE(CConfigLockDlg::hasThreeClasses(password), classes);
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestLockDlg)
#include "tst_lockdlg.moc"
