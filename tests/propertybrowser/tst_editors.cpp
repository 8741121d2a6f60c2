// Editors write once, when an edit is finished; the wheel leaves unfocused combo
// boxes alone; command editors follow the command's done state.
#include "FocusHelpers.h"

#include <Screens.h>
#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>
#include <UIComponent/Widgets/ComboBoxEx.h>

#include <QDoubleSpinBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {
// Taking the base class lets one helper serve the spin box, line edit, combo box and button
// factories. Callers cast the result to the widget they expect and check for null.
QWidget* editorOf(QtAbstractEditorFactoryBase& factory, QtProperty* property, QWidget* parent)
{
    return factory.createEditor(property, parent);
}

// The program's enumeration editors: its own combo class.
void useProgramCombos(QtEnumEditorFactory& factory)
{
    factory.setComboMaker([](QWidget* parent) -> QComboBox* { return new CComboBoxEx(parent); });
}

// Sends one wheel notch downwards to the centre of the widget. On a combo box that accepts it,
// this selects the next item.
void wheel(QWidget* target)
{
    const QPoint pos = target->rect().center();
    // The pixel delta is left null, so the movement is in the angle delta alone: -120 is one
    // standard notch, and negative means down.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered at once and straight to the target, whether or not it has the focus. If the target
    // ignores the event, Qt passes it on to the parent widget.
    QApplication::sendEvent(target, &event);
}
} // namespace

// Most tests follow one path: a manager makes a property, a factory makes its editor, the editor
// gets the focus in an active window, and a spy on the manager counts the writes. The spies are
// created after the set-up, so their counts start at zero.
class TstEditors : public QObject {
    Q_OBJECT
private slots:
    void spinBoxWritesOnFocusLoss_data();
    void spinBoxWritesOnFocusLoss();
    void lineEditWritesOnEnterOrFocusLoss_data();
    void lineEditWritesOnEnterOrFocusLoss();
    void wheelOverUnfocusedComboDoesNothing();
    void focusedComboWritesEachChange();
    void comboMakerMakesEachEditor();
    void commandEditorFollowsDoneState();
};

void TstEditors::spinBoxWritesOnFocusLoss_data()
{
    QTest::addColumn<double>("cameraValue");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");   // empty: nothing typed
    QTest::addColumn<bool>("pressEnter"); // before the focus leaves
    QTest::addColumn<int>("writes");
    // Compared only when a write is expected; the rows without one hold 0.0 as a filler.
    QTest::addColumn<double>("written");

    QTest::newRow("unchanged") << 12.0 << 2 << "" << false << 0 << 0.0;
    QTest::newRow("typed value") << 12.0 << 2 << "42.5" << false << 1 << 42.5;
    // The steps after typing move the value to 11 and back to 12. Only the final value counts, and
    // it equals the stored one.
    QTest::newRow("typed same value") << 12.0 << 2 << "12" << false << 0 << 0.0;
    // Enter and the focus loss together give a single write, not one each.
    QTest::newRow("enter then focus loss") << 12.0 << 2 << "30" << true << 1 << 30.0;
    // 150 lies outside the range 0 to 100, which a spin box cannot hold. Merely visiting the
    // editor must not write the bounded value back.
    QTest::newRow("camera value above range") << 150.0 << 2 << "" << false << 0 << 0.0;
    // Two decimals show 1.23. Writing that on focus loss would lose the remaining digits although
    // nothing was edited.
    QTest::newRow("more decimals than shown") << 1.23456 << 2 << "" << false << 0 << 0.0;
    // A stored value outside the range does not block a real edit: 99 is within 0 to 100 and is
    // written.
    QTest::newRow("out of range then edited") << 150.0 << 0 << "99" << false << 1 << 99.0;
}

void TstEditors::spinBoxWritesOnFocusLoss()
{
    QFETCH(double, cameraValue);
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(bool, pressEnter);
    QFETCH(int, writes);

    pbtest::FocusWindow w;
    QtDoublePropertyManager manager;
    QtDoubleSpinBoxFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("ExposureTime");
    manager.setRange(p, 0, 100);
    manager.setDecimals(p, decimals);
    // The form with false stores the value without bounding it to the range just set, which is how
    // 150 gets into a property limited to 100.
    manager.setValue(p, cameraValue, false);

    // A QPointer, because the editor is deleted during the test and the last check asks whether
    // that has happened.
    QPointer<QDoubleSpinBox> spin = qobject_cast<QDoubleSpinBox*>(editorOf(factory, p, &w.window));
    QVERIFY(spin);
    QCOMPARE(spin->contextMenuPolicy(), Qt::NoContextMenu);
    // With keyboard tracking off, the spin box does not report a new value for each typed key.
    QVERIFY(!spin->keyboardTracking());
    w.layout->addWidget(spin);
    QVERIFY(w.activate());
    pbtest::FocusWindow::giveFocus(spin);
    // Without real focus, taking it away would send no focus-out event, and the rows that expect
    // no write would pass without testing anything.
    QVERIFY(spin->hasFocus());

    QSignalSpy values(&manager, &QtDoublePropertyManager::valueChanged);
    if (!typed.isEmpty()) {
        // Selects the old number so that the typed keys replace it instead of being inserted into
        // it.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // Down and Up step the typed value away and back, for example 42.5 to 41.5 to 42.5. The
        // spin box changes its value on the way, yet nothing may be written while it has the
        // focus.
        QTest::keyClick(spin, Qt::Key_Down);
        QTest::keyClick(spin, Qt::Key_Up);
    }
    if (pressEnter) {
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(values.count(), 0); // still focused: the edit is not finished
    }
    QCOMPARE(values.count(), 0);
    w.takeFocusAway();
    QCOMPARE(values.count(), writes);
    // Without a write, the manager must still hold the exact camera value, such as 1.23456, not
    // the rounded or bounded number in the editor.
    if (writes)
        QTEST(values.first().at(1).toDouble(), "written");
    else
        QCOMPARE(manager.value(p), cameraValue);
    QTRY_VERIFY_WITH_TIMEOUT(spin.isNull(), 2000); // closed after the focus left
}

void TstEditors::lineEditWritesOnEnterOrFocusLoss_data()
{
    QTest::addColumn<QString>("typed");
    // 0 stands for no limit: the rows with 0 still expect all of "Line7" to be written.
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("finish"); // "enter" or "focus"
    // All texts written, in order, so that a second write would show as a second entry. An empty
    // list means no write.
    QTest::addColumn<QStringList>("written");

    QTest::newRow("enter") << "Line7" << 0 << "enter" << QStringList{"Line7"};
    QTest::newRow("focus loss") << "Line7" << 0 << "focus" << QStringList{"Line7"};
    // "Cam" is the text the property already holds, so finishing the edit changes nothing.
    QTest::newRow("same text") << "Cam" << 0 << "enter" << QStringList{};
    // The line edit takes the first five of the eight typed letters and drops the rest.
    QTest::newRow("max length") << "ABCDEFGH" << 5 << "focus" << QStringList{"ABCDE"};
}

void TstEditors::lineEditWritesOnEnterOrFocusLoss()
{
    QFETCH(QString, typed);
    QFETCH(int, maxLength);
    QFETCH(QString, finish);

    pbtest::FocusWindow w;
    QtStringPropertyManager manager;
    QtLineEditFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("DeviceUserID");
    // Set before the editor is made, so the limit has to be applied at creation.
    p->setMaxLength(maxLength);
    manager.setValue(p, "Cam", false);

    // A plain pointer is enough, as the editor is not used again once the focus has left it.
    auto* edit = qobject_cast<QLineEdit*>(editorOf(factory, p, &w.window));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString("Cam"));
    w.layout->addWidget(edit);
    QVERIFY(w.activate());
    pbtest::FocusWindow::giveFocus(edit);

    QSignalSpy values(&manager, &QtStringPropertyManager::valueChanged);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // Typing alone writes nothing; the edit still has to be finished.
    QCOMPARE(values.count(), 0);
    if (finish == "enter")
        QTest::keyClick(edit, Qt::Key_Return);
    w.takeFocusAway(); // after Enter, the focus loss must not write again
    QStringList written;
    for (const QList<QVariant>& args : values)
        written << args.at(1).toString();
    QTEST(written, "written");
}

void TstEditors::wheelOverUnfocusedComboDoesNothing()
{
    QtTreePropertyBrowser browser;
    QtEnumPropertyManager manager;
    QtEnumEditorFactory factory;
    useProgramCombos(factory);
    // This also connects the factory to the manager, so no addPropertyManager call is needed as in
    // the other tests.
    browser.setFactoryForManager(&manager, &factory);
    QtProperty* target = nullptr;
    // Sixty rows do not fit into a window 300 pixels high, so the scroll bar has room to move and
    // the check on it can fail.
    for (int i = 0; i < 60; ++i) {
        QtProperty* p = manager.addProperty(QString("Mode%1").arg(i));
        manager.setEnumNames(p, {"Off", "Once", "Continuous"});
        // The middle one of three entries, so a wheel step in either direction would change the
        // index.
        manager.setValue(p, 1, false);
        browser.addProperty(p);
        if (i == 3)
            target = p;
    }
    browser.resize(400, 300);
    browser.show();
    QApplication::setActiveWindow(&browser);
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    // An editor over a row of the tree that was not clicked: the tree keeps the focus.
    QWidget* viewport = browser.treeWidget()->viewport();
    // The viewport is the parent, as for an editor opened in the tree, so a wheel event that the
    // combo box ignores and passes on would arrive at the scrolling area.
    QPointer<CComboBoxEx> combo = qobject_cast<CComboBoxEx*>(editorOf(factory, target, viewport));
    QVERIFY(combo);
    combo->setGeometry(browser.treeWidget()->visualItemRect(browser.treeItem(browser.topLevelItem(target))));
    combo->show();
    // Comes after the combo box is shown, so that the tree surely holds the focus when the wheel
    // turns.
    browser.treeWidget()->setFocus();
    QApplication::processEvents();
    QVERIFY(!combo->hasFocus());

    QSignalSpy values(&manager, &QtEnumPropertyManager::valueChanged);
    QScrollBar* bar = browser.treeWidget()->verticalScrollBar();
    const int scroll = bar->value();
    wheel(combo);
    // The notch must have no effect at all: the index does not go to 2, the tree does not scroll,
    // and nothing is written.
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(bar->value(), scroll);
    QCOMPARE(values.count(), 0);
}

void TstEditors::focusedComboWritesEachChange()
{
    pbtest::FocusWindow w;
    QtEnumPropertyManager manager;
    QtEnumEditorFactory factory;
    useProgramCombos(factory);
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("TriggerMode");
    manager.setEnumNames(p, {"Off", "On", "Auto"});
    auto* combo = qobject_cast<CComboBoxEx*>(editorOf(factory, p, &w.window));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    w.layout->addWidget(combo);
    QVERIFY(w.activate());
    pbtest::FocusWindow::giveFocus(combo);
    QVERIFY(combo->hasFocus());

    QSignalSpy values(&manager, &QtEnumPropertyManager::valueChanged);
    // One notch goes from index 0 to 1 and is written at once. Unlike the spin box and the line
    // edit, the combo box does not wait for the focus loss.
    wheel(combo);
    QCOMPARE(values.count(), 1);
    QCOMPARE(manager.value(p), 1);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(values.count(), 2);
    QCOMPARE(manager.value(p), 2);
    w.takeFocusAway(); // already written: the focus loss adds nothing
    QCOMPARE(values.count(), 2);

    manager.setValue(p, 0); // a value set elsewhere reaches the open editor, which does not echo it
    QCOMPARE(combo->currentIndex(), 0);
    // The third signal comes from the manager's own setValue.
    QCOMPARE(values.count(), 3);
}

void TstEditors::comboMakerMakesEachEditor()
{
    // Never shown, since this test needs no focus. Declared first, it is destroyed last, so
    // editors it still owns then go after the factory and the manager.
    QWidget parent;
    QtEnumPropertyManager manager;
    QtEnumEditorFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("ExposureAuto");
    manager.setEnumNames(p, {"Off", "Once", "Continuous"});
    manager.setValue(p, 2, false);

    // Without a maker: a plain combo box, filled and following the value.
    QPointer<QComboBox> plain = qobject_cast<QComboBox*>(editorOf(factory, p, &parent));
    QVERIFY(plain);
    // A CComboBoxEx would also pass the cast to QComboBox, so the plain type needs this negative
    // check.
    QVERIFY(!qobject_cast<CComboBoxEx*>(plain.data()));
    QCOMPARE(plain->count(), 3);
    QCOMPARE(plain->currentIndex(), 2);

    // With one: each new editor is the maker's, on the given parent, and is kept
    // like any other (a value change reaches both; a deleted one is forgotten).
    QList<QWidget*> parents;
    // Takes effect for editors made from now on; the plain combo box above stays open and keeps
    // following the value.
    factory.setComboMaker([&parents](QWidget* parentWidget) -> QComboBox* {
        parents << parentWidget;
        return new CComboBoxEx(parentWidget);
    });
    QPointer<CComboBoxEx> made = qobject_cast<CComboBoxEx*>(editorOf(factory, p, &parent));
    QVERIFY(made);
    // Exactly one call, with the parent handed to createEditor.
    QCOMPARE(parents, QList<QWidget*>{&parent});
    QCOMPARE(made->parentWidget(), &parent);
    QCOMPARE(made->count(), 3);
    // The two-argument form emits valueChanged, and both open editors move from 2 to 0.
    manager.setValue(p, 0);
    QCOMPARE(made->currentIndex(), 0);
    QCOMPARE(plain->currentIndex(), 0);
    // If the factory kept this pointer, the next setValue would reach into a deleted widget.
    delete plain.data();
    manager.setValue(p, 1);
    QCOMPARE(made->currentIndex(), 1);

    // A maker that makes none: the plain combo box again.
    factory.setComboMaker([](QWidget*) -> QComboBox* { return nullptr; });
    QWidget* fallback = editorOf(factory, p, &parent);
    QVERIFY(qobject_cast<QComboBox*>(fallback));
    QVERIFY(!qobject_cast<CComboBoxEx*>(fallback));
}

void TstEditors::commandEditorFollowsDoneState()
{
    pbtest::FocusWindow w;
    QtStringPropertyManager manager;
    QtPushButtonFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("UserSetSave");
    manager.setValue(p, "Save user set", false);
    p->setCommand(true);
    // Set before the editors are made, so they have to open in the executing state.
    p->setCommandDone(false);

    // Two editors for one property, so each change below must reach every open editor and not just
    // the latest.
    auto* first = qobject_cast<myPushButton*>(editorOf(factory, p, &w.window));
    auto* second = qobject_cast<myPushButton*>(editorOf(factory, p, &w.window));
    QVERIFY(first && second);
    QCOMPARE(first->objectName(), QString("myPushButton"));
    w.layout->addWidget(first);
    w.layout->addWidget(second);
    // A child widget counts as visible only while its window is shown, so this must come before
    // the isVisible checks.
    QVERIFY(w.activate());
    for (myPushButton* e : {first, second}) {
        QVERIFY(e->label()->isVisible());
        QVERIFY(!e->button()->isVisible());
        QCOMPARE(e->label()->text(), QString("{Executing}"));
    }
    testsupport::saveScreen(&w.window, "propertybrowser_command_executing");

    QSignalSpy changes(&manager, &QtAbstractPropertyManager::propertyChanged);
    // Called on the factory, this updates the property as well as both editors, and the manager
    // emits propertyChanged once rather than once per editor.
    factory.setCommandDone(p, true);
    QVERIFY(p->isCommandDone());
    QCOMPARE(changes.count(), 1);
    for (myPushButton* e : {first, second}) {
        QVERIFY(!e->label()->isVisible());
        QVERIFY(e->button()->isVisible());
        QVERIFY(e->button()->isDefault());
        QCOMPARE(e->button()->text(), QString("Save user set"));
    }
    manager.setValue(p, "Store", false); // silent: no valueChanged, the buttons keep their text
    QCOMPARE(first->button()->text(), QString("Save user set"));
    manager.setValue(p, "Store now");
    QCOMPARE(first->button()->text(), QString("Store now"));
    QCOMPARE(second->button()->text(), QString("Store now"));

    QSignalSpy clicks(&manager, &QtStringPropertyManager::onClick);
    // Only one of the two buttons is clicked, so onClick is emitted once and names the shared
    // property.
    QTest::mouseClick(second->button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.first().at(0).value<QtProperty*>(), p);
    QCOMPARE(clicks.first().at(1).toBool(), false);

    // A property of another manager is left alone.
    QtStringPropertyManager other;
    QtProperty* foreign = other.addProperty("foreign");
    // The property starts as done. It still being done afterwards shows that the call was ignored.
    factory.setCommandDone(foreign, false);
    QVERIFY(foreign->isCommandDone());
}

QTEST_MAIN(TstEditors)
#include "tst_editors.moc"
