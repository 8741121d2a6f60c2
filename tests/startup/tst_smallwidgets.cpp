// Busy indicators and small widgets.
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Widgets/MenuEx.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/PasswordLineEdit.h"
#include "UIComponent/Modal/QFileDialogEx.h"
#include "UIComponent/Widgets/RvLineEditSearch.h"
#include "UIComponent/Widgets/RvSpinBox.h"
#include "UIComponent/Widgets/StatusLabel.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UIComponent/Widgets/WaitGifForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// Checks small Qt widgets one at a time: wait dialog and wait forms, status label, search and
// password fields, combo box, menu, file dialogs and spin boxes. Each test function builds its own
// widgets, drives them with calls, synthetic events or signals, and compares the visible state
// with fixed expectations. Modal dialogs are run through a scoped answerer, whose callback
// inspects the open dialog and returns its result, so no test waits for a user. Time-dependent
// checks poll with the QTRY macros instead of assuming an exact moment.
class TestSmallWidgets : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this slot by name with waitPosition() and runs that test once per row;
    // password_data() feeds password() the same way. Renaming one of a pair without the other
    // breaks the link.
    void waitPosition_data();
    void waitPosition();
    void waitDialogWithParent();
    void waitDialogWithoutParentStays();
    void waitDialogForm();
    void waitGifType();
    void waitGifShared();
    void statusLabel();
    void statusLabelWithoutTimeoutKeepsText();
    void searchClearButton();
    void password_data();
    void password();
    void passwordMasking();
    void passwordSetFromCode();
    void comboPopup();
    void menuStaysOpen();
    void fileDialogSuffix();
    void fileDialogSeam();
    void spinBoxLabel();
};

void TestSmallWidgets::waitPosition_data()
{
    // Column names and types must match the QFETCH calls in waitPosition(), since they are looked
    // up by name at run time.
    QTest::addColumn<QRect>("parent");
    QTest::addColumn<QPoint>("expected");
    // Work area 0,0 1600 x 1000 (last column 1599, last row 999); dialog 452 x 252.
    QTest::newRow("centred") << QRect(100, 100, 800, 600) << QPoint(100 + 174, 100 + 174);
    // Centring alone would give x = 1400 + (800 - 452) / 2 = 1574, and the dialog would run off
    // the right. The limit is the last column minus the width, 1599 - 452 = 1147. The y value is
    // untouched: 100 + 174 = 274.
    QTest::newRow("beyond right edge") << QRect(1400, 100, 800, 600) << QPoint(1599 - 452, 274);
    // Centred y would be 900 + 174 = 1074, so it is pulled up to 999 - 252 = 747 while x stays
    // centred at 274.
    QTest::newRow("beyond bottom edge") << QRect(100, 900, 800, 600) << QPoint(274, 999 - 252);
    // Centred x is -900 + 174 = -726, which is raised to the left edge of the work area, 0.
    QTest::newRow("left of the screen") << QRect(-900, 100, 800, 600) << QPoint(0, 274);
    QTest::newRow("above the screen") << QRect(100, -700, 800, 600) << QPoint(274, 0);
    // The spare space is one pixel each way (453 - 452 and 253 - 252), and half of it in integer
    // division is 0.
    QTest::newRow("odd size truncates") << QRect(0, 0, 453, 253) << QPoint(0, 0);
}

void TestSmallWidgets::waitPosition()
{
    QFETCH(QRect, parent);
    QFETCH(QPoint, expected);
    QCOMPARE(tavrin::waitDialogPosition(QRect(0, 0, 1600, 1000), parent, QSize(452, 252)), expected);
}

void TestSmallWidgets::waitDialogWithParent()
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    CWaitDialog dialog(&parent);
    QString text;
    bool running = false;
    // The callback runs while showWithText() is under way, so the label and the animation are seen
    // in their open state. Its return value becomes the result of showWithText(), which is why
    // Rejected is expected below.
    tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
        text = d->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
        // A movie whose picture could not be loaded never runs, so an invalid movie also passes.
        running = dialog.movie()->state() == QMovie::Running || !dialog.movie()->isValid();
        return int(QDialog::Rejected);
    });
    QCOMPARE(dialog.showWithText(QStringLiteral("Connecting cameras...")), int(QDialog::Rejected));
    QCOMPARE(text, QStringLiteral("Connecting cameras..."));
    QVERIFY(running);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // mapToGlobal() gives the screen position of the parent's client area, without the window
    // frame, matching size(), which also leaves the frame out.
    const QRect parentRect(parent.mapToGlobal(QPoint(0, 0)), parent.size());
    QCOMPARE(dialog.pos(), tavrin::waitDialogPosition(area, parentRect, QSize(452, 252)));
}

void TestSmallWidgets::waitDialogWithoutParentStays()
{
    CWaitDialog dialog;
    // With no parent there is nothing to centre on, so showing must leave this position alone. The
    // odd coordinates are unlikely to arise from any centring.
    dialog.move(37, 59);
    tavrin::ScopedDialogAnswerer answer([](QDialog*) { return 0; });
    dialog.showWithText(QStringLiteral("Exporting"));
    QCOMPARE(dialog.pos(), QPoint(37, 59));
}

void TestSmallWidgets::waitDialogForm()
{
    CWaitDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CWaitDialog"));
    QCOMPARE(dialog.size(), QSize(452, 252));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The title falls back to the application name until setTitle() replaces it.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QCoreApplication::applicationName());
    dialog.setTitle(QStringLiteral("SetIP"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("SetIP"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("waitLabel"))->size(), QSize(100, 60));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("textLabel"))->text(), QStringLiteral("TextLabel"));

    // Dragged by any point.
    dialog.move(200, 200);
    dialog.show();
    // Drag events carry both local and global positions. The press records the grab point, and the
    // move shifts only the global one by (15, -20), so the dialog must go from (200, 200) to (215,
    // 180).
    const QPoint grab = dialog.mapToGlobal(QPoint(40, 120));
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(40, 120), grab, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    // A move event names no button as its cause; the held left button is reported in the separate
    // buttons argument.
    QMouseEvent move(QEvent::MouseMove, QPoint(40, 120), grab + QPoint(15, -20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.pos(), QPoint(215, 180));
}

void TestSmallWidgets::waitGifType()
{
    CWaitGifForm form;
    QCOMPARE(form.objectName(), QStringLiteral("CWaitGifForm"));
    QCOMPARE(form.size(), QSize(341, 107));
    // Types 2 and 3 share one text, while 0 and 1 each have their own.
    form.setWaitType(2);
    QCOMPARE(form.text(), QStringLiteral("Loading properties..."));
    form.setWaitType(3);
    QCOMPARE(form.text(), QStringLiteral("Loading properties..."));
    form.setWaitType(0);
    QCOMPARE(form.text(), QStringLiteral("Connecting the device, please wait..."));
    form.setWaitType(1);
    QCOMPARE(form.text(), QStringLiteral("Disconnecting the device, please wait..."));
}

// Wait forms shown together share one animation, running while any is shown.
void TestSmallWidgets::waitGifShared()
{
    // Created on the heap so that each form can be destroyed at a chosen point, which lets the
    // test look at the animation between the two deletions.
    auto* first = new CWaitGifForm;
    auto* second = new CWaitGifForm;
    QMovie* movie = first->movie();
    QVERIFY(movie);
    QCOMPARE(second->movie(), movie);
    const bool plays = movie->isValid();  // the picture is beside the program, not the test
    QCOMPARE(movie->state() == QMovie::Running, plays);
    // One user of the animation remains, so destroying the first form must not stop it.
    delete first;
    QCOMPARE(movie->state() == QMovie::Running, plays);
    delete second;
    // The pointer is still read after both forms are gone, so the movie has to outlive them. It
    // stops when the last form goes, and the next form restarts the same object.
    QCOMPARE(movie->state(), QMovie::NotRunning);
    CWaitGifForm third;
    QCOMPARE(third.movie(), movie);
    QCOMPARE(movie->state() == QMovie::Running, plays);
}

void TestSmallWidgets::statusLabel()
{
    CStatusLabel label;
    QElapsedTimer clock;
    clock.start();
    // The first time-out would end about 90 ms after the second call (150 - 60). If it were not
    // restarted, the text would vanish early and the elapsed check at the end would fail.
    label.showStatus(QStringLiteral("Set parameter succeed!"), 150, QStringLiteral("color:green;font:bold"));
    QCOMPARE(label.styleSheet(), QStringLiteral("color:green;font:bold"));
    QTest::qWait(60);
    // A second call restarts the time-out; the style sheet stays when none is given.
    label.showStatus(QStringLiteral("Set parameter failed!"), 150, QString());
    const qint64 second = clock.elapsed();
    QCOMPARE(label.styleSheet(), QStringLiteral("color:green;font:bold"));
    QTRY_VERIFY_WITH_TIMEOUT(label.text().isEmpty(), 2000);
    // The limit is 140 rather than 150 because Qt's default coarse timers may fire up to 5% early,
    // and the clock is read just after the call.
    QVERIFY(clock.elapsed() - second >= 140);
}

void TestSmallWidgets::statusLabelWithoutTimeoutKeepsText()
{
    CStatusLabel label;
    label.showStatus(QStringLiteral("first"), 30);
    // A time-out of 0 means no clearing, and it must also cancel the pending 30 ms one. The 80 ms
    // wait outlasts that earlier time-out, so a timer left running would empty the label.
    label.showStatus(QStringLiteral("stays"), 0);
    QTest::qWait(80);
    QCOMPARE(label.text(), QStringLiteral("stays"));
}

void TestSmallWidgets::searchClearButton()
{
    CRvLineEditSearch edit;
    edit.resize(200, 26);
    // A visible widget gets its resize event at once, which the position check after the second
    // resize() relies on.
    edit.show();
    auto* clear = edit.findChild<QPushButton*>(QStringLiteral("btnClear"));
    QVERIFY(clear);
    QVERIFY(!clear->isEnabled());
    // Without focus of its own, the button leaves the keyboard focus in the edit field when
    // clicked.
    QCOMPARE(clear->focusPolicy(), Qt::NoFocus);
    // The button sits at the right end with one pixel to spare, so its x depends on the field's
    // width and has to be recomputed on each resize.
    QCOMPARE(clear->pos(), QPoint(200 - clear->width() - 1, 2));
    QTest::keyClick(&edit, Qt::Key_E);
    QVERIFY(clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(edit.text().isEmpty());
    QVERIFY(!clear->isEnabled());
    edit.resize(300, 26);
    QCOMPARE(clear->pos(), QPoint(300 - clear->width() - 1, 2));
}

// Edit scripts: "t:xyz" types, "p:xyz" pastes, "h:n" moves the cursor to n,
// "s:a,b" selects b characters from a, "b" backspace, "d" delete, "a" selects all.
void TestSmallWidgets::password_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("real");
    QTest::newRow("typed") << QStringList{"t:pa55"} << "pa55";
    QTest::newRow("pasted into empty field") << QStringList{"p:xyz"} << "xyz";
    QTest::newRow("typed then pasted") << QStringList{"t:ab", "p:cd"} << "abcd";
    QTest::newRow("insert mid text") << QStringList{"t:abcd", "h:2", "t:X"} << "abXcd";
    // Stars in the input are real characters and must survive, even though the field also uses
    // stars as its mask. Reading the real text back from the display could not tell them apart.
    QTest::newRow("paste mid text") << QStringList{"t:abcd", "h:1", "p:**"} << "a**bcd";
    // With the cursor at 2, backspace removes the character before it, "b", leaving "acd".
    QTest::newRow("backspace mid text") << QStringList{"t:abcd", "h:2", "b"} << "acd";
    QTest::newRow("delete at start") << QStringList{"t:abcd", "h:0", "d"} << "bcd";
    // "s:1,2" selects two characters from index 1, "bc", and the typed "Z" takes their place.
    QTest::newRow("replace selection by typing") << QStringList{"t:abcd", "s:1,2", "t:Z"} << "aZd";
    QTest::newRow("replace selection by paste") << QStringList{"t:abcd", "s:1,2", "p:123"} << "a123d";
    QTest::newRow("select all, type") << QStringList{"t:secret", "a", "t:q"} << "q";
    QTest::newRow("stars typed") << QStringList{"t:a*", "h:1", "t:*"} << "a**";
    QTest::newRow("backspace at end") << QStringList{"t:abc", "b", "b"} << "a";
}

void TestSmallWidgets::password()
{
    QFETCH(QStringList, script);
    QFETCH(QString, real);
    QPasswordLineEdit edit(nullptr, 5);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    for (const QString& step : script) {
        // The argument starts after the letter and the colon. For one-letter steps such as "b",
        // mid(2) is simply empty.
        const QString arg = step.mid(2);
        switch (step.at(0).toLatin1()) {
        case 't': QTest::keyClicks(&edit, arg); break;
        case 'p':
            QGuiApplication::clipboard()->setText(arg);
            QTest::keySequence(&edit, QKeySequence::Paste);
            break;
        case 'h': edit.setCursorPosition(arg.toInt()); break;
        case 's': edit.setSelection(arg.section(',', 0, 0).toInt(), arg.section(',', 1, 1).toInt()); break;
        case 'b': QTest::keyClick(&edit, Qt::Key_Backspace); break;
        case 'd': QTest::keyClick(&edit, Qt::Key_Delete); break;
        case 'a': edit.selectAll(); break;
        }
        // The field never shows more than one readable character.
        QVERIFY(edit.text().count(QLatin1Char('*')) >= edit.text().size() - 1);
    }
    QCOMPARE(edit.realText(), real);
    // The last typed character may still be readable here, so the check polls until everything is
    // masked. One star is expected per real character.
    QTRY_COMPARE(edit.text(), QString(real.size(), QLatin1Char('*')));
}

void TestSmallWidgets::passwordMasking()
{
    QPasswordLineEdit edit(nullptr, 40);
    edit.show();
    edit.setFocus();
    // Typing "b" masks "a" immediately, without waiting for the delay to run out.
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    // The last typed character is readable for the delay, earlier ones are masked.
    QCOMPARE(edit.text(), QStringLiteral("*b"));
    QTRY_COMPARE(edit.text(), QStringLiteral("**"));
    // Replacing the shown text with stars must not move the cursor, or the next key would land in
    // the wrong place.
    QCOMPARE(edit.cursorPosition(), 2);
    // Pasted text is never shown.
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    QTest::keySequence(&edit, QKeySequence::Paste);
    // Compared at once rather than polled: two old characters plus three pasted ones give five
    // stars with no readable moment.
    QCOMPARE(edit.text(), QStringLiteral("*****"));
    QCOMPARE(edit.realText(), QStringLiteral("abxyz"));
}

void TestSmallWidgets::passwordSetFromCode()
{
    QPasswordLineEdit edit;
    edit.setText(QStringLiteral("secret"));
    QCOMPARE(edit.realText(), QStringLiteral("secret"));
    // Text set from code is masked straight away, while realText() keeps the characters. clear()
    // has to empty both.
    QCOMPARE(edit.text(), QStringLiteral("******"));
    edit.clear();
    QCOMPARE(edit.realText(), QString());
    edit.setRealText(QStringLiteral("abc"));
    QCOMPARE(edit.text(), QStringLiteral("***"));
}

void TestSmallWidgets::comboPopup()
{
    CComboBoxEx combo;
    combo.addItems({QStringLiteral("Continuous"), QStringLiteral("SingleFrame")});
    combo.show();
    QSignalSpy focusOut(&combo, &CComboBoxEx::signalFocusOut);
    QVERIFY(!combo.isPopupShown());
    // Closing a popup never opened reports nothing and makes no list.
    combo.hidePopup();
    QCOMPARE(focusOut.count(), 0);
    // The list is looked for with findChild() because QComboBox::view() would itself create it.
    QVERIFY(!combo.findChild<QAbstractItemView*>());
    combo.showPopup();
    QVERIFY(combo.isPopupShown());
    QVERIFY(combo.isPopupOpen());
    // The list made on opening is a plain list view (the style sheet's item rules) with the items.
    QCOMPARE(combo.view()->metaObject(), &QListView::staticMetaObject);
    QCOMPARE(combo.view()->model()->rowCount(), 2);
    QTRY_VERIFY(combo.view()->isVisible());
    combo.hidePopup();
    QVERIFY(!combo.isPopupShown());
    QCOMPARE(focusOut.count(), 1);
    // Hiding a popup that is not open reports nothing.
    combo.hidePopup();
    QCOMPARE(focusOut.count(), 1);
}

void TestSmallWidgets::menuStaysOpen()
{
    CMenuEx menu;
    QAction* first = menu.addAction(QStringLiteral("Pass"));
    first->setCheckable(true);
    QAction* disabled = menu.addAction(QStringLiteral("Fail"));
    disabled->setEnabled(false);
    QSignalSpy triggered(first, &QAction::triggered);
    QSignalSpy disabledTriggered(disabled, &QAction::triggered);
    QSignalSpy hidden(&menu, &CMenuEx::signalHide);
    // popup() returns immediately, unlike exec(), so the test can go on to send events to the open
    // menu.
    menu.popup(QPoint(100, 100));
    QTRY_VERIFY(menu.isVisible());
    // The release triggers the checkable action, which toggles it. An ordinary QMenu would close
    // here; this one must remain visible.
    QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(first).center());
    QCOMPARE(triggered.count(), 1);
    QVERIFY(first->isChecked());
    QVERIFY(menu.isVisible());
    // Releasing over a disabled entry must neither trigger it nor close the menu.
    QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(disabled).center());
    QCOMPARE(disabledTriggered.count(), 0);
    QVERIFY(menu.isVisible());
    menu.hide();
    QCOMPARE(hidden.count(), 1);
}

void TestSmallWidgets::fileDialogSuffix()
{
    QFileDialogEx dialog;
    // The accept mode is set before each filter choice because the suffix depends on both.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.onFileDialogFilterSelected(QStringLiteral("Zip files (*.zip)"));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("zip"));
    dialog.onFileDialogFilterSelected(QStringLiteral("Xml files (*.xml)"));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("xml"));
    // The pattern "*" has no extension, so the suffix left from the Xml filter must be cleared.
    dialog.onFileDialogFilterSelected(QStringLiteral("All Files (*)"));
    QCOMPARE(dialog.defaultSuffix(), QString());
    // Opening, a typed name is taken as it is.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.onFileDialogFilterSelected(QStringLiteral("Zip files (*.zip)"));
    QCOMPARE(dialog.defaultSuffix(), QString());
}

void TestSmallWidgets::fileDialogSeam()
{
    QString caption;
    tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
        // The cast gives null for any other dialog type, so the callback depends on receiving a
        // QFileDialog.
        auto* fd = qobject_cast<QFileDialog*>(d);
        caption = fd->windowTitle();
        fd->selectFile(QDir::current().filePath(QStringLiteral("devices.zip")));
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object
        // system.
        QMetaObject::invokeMethod(fd, "accept");
        return int(QDialog::Accepted);
    });
    // Passed by pointer as the initial choice and read again afterwards. Zip is second in the
    // list, so a fall back to the first entry, Xml, would be noticed.
    QString filter = QStringLiteral("Zip files (*.zip)");
    const QString path = tavrin::getSaveFileName(nullptr, QStringLiteral("Export"), QDir::currentPath(),
                                                 QStringLiteral("Xml files (*.xml);;Zip files (*.zip)"), &filter);
    QCOMPARE(caption, QStringLiteral("Export"));
    QCOMPARE(path, QDir::current().filePath(QStringLiteral("devices.zip")));
    QCOMPARE(filter, QStringLiteral("Zip files (*.zip)"));

    // Declared while the first answerer is still in scope, so the newer one has to take over. A
    // rejected dialog yields an empty path.
    tavrin::ScopedDialogAnswerer cancel([](QDialog*) { return int(QDialog::Rejected); });
    QVERIFY(tavrin::getOpenFileName(nullptr, QStringLiteral("Import"), QString(), QString()).isEmpty());
}

void TestSmallWidgets::spinBoxLabel()
{
    CRvSpinBox spin;
    spin.setRange(0, 1000);
    spin.resize(120, 26);
    // isVisible() on the label is true only when the spin box around it is shown too.
    spin.show();
    auto* label = spin.valueLabel();
    QVERIFY(label->isVisible());
    QVERIFY(spin.isReadOnly());
    spin.setValue(250);
    QCOMPARE(label->text(), QStringLiteral("250"));
    // Emitting the signal by hand stands for a press on the label. It switches the box to editing:
    // the label hides, the field becomes writable and the arrows appear.
    emit label->mousePressed();
    QVERIFY(spin.isEditing());
    QVERIFY(!label->isVisible());
    QVERIFY(!spin.isReadOnly());
    QCOMPARE(spin.buttonSymbols(), QAbstractSpinBox::UpDownArrows);

    CRvDoubleSpinBox dspin;
    dspin.setDecimals(2);
    dspin.setValue(1.5);
    // The label follows the box's own formatting, so two decimals turn 1.5 into "1.50".
    QCOMPARE(dspin.valueLabel()->text(), QStringLiteral("1.50"));
    // Calls the handler directly, without the label's signal. This box was not shown, so only the
    // editing state is checked.
    dspin.onLabelPressed();
    QVERIFY(dspin.isEditing());
}

// Supplies main() with the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
