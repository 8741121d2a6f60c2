// Double properties with a unit: value text by locale, prefix and suffix signals,
// open spin boxes following the suffix, and the plain number written.
#include "FocusHelpers.h"

#include <UnitDeviceProperty/DecoratedDoubleProperty.h>

#include <QDoubleSpinBox>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>

namespace {
QString textOf(const QtProperty* p) { return p->valueText(); }

// Goes through the factory's base class, whose createEditor takes a property and a parent. The
// result is null both when the factory makes no editor and when the editor is not a double spin
// box, so callers check it before use.
QDoubleSpinBox* openEditor(DecoratedDoubleSpinBoxFactory& factory, QtProperty* p, QWidget* parent)
{
    return qobject_cast<QDoubleSpinBox*>(static_cast<QtAbstractEditorFactoryBase&>(factory).createEditor(p, parent));
}
} // namespace

// Each test builds its own managers and factories on the stack, so no property or editor carries
// over. The default locale is the one state they share, and cleanup resets it.
class TstDecorated : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when a check has failed,
    // so the German locale of one row cannot reach the next. recordsFollowProperties sets no
    // locale itself and needs the decimal point this gives.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void valueText_data();
    void valueText();
    void sameSuffixSignalsOnce();
    void openSpinBoxFollowsSuffix();
    void writtenValueIsPlainNumber();
    void recordsFollowProperties();
};

void TstDecorated::valueText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");

    // Decimals pad as well as round: 12.5 with three decimals reads 12.500, and the suffix follows
    // without an added space.
    QTest::newRow("English, suffix without space") << "en_US" << 12.5 << 3 << "" << "ms" << "12.500ms";
    QTest::newRow("German comma") << "de_DE" << 12.5 << 3 << "" << "ms" << "12,500ms";
    QTest::newRow("unit with its space") << "en_US" << 100.0 << 2 << "" << " us" << "100.00 us";
    // -1.24 rounds to -1.2 at one decimal, and the prefix goes before the minus sign.
    QTest::newRow("prefix and suffix") << "en_US" << -1.24 << 1 << "~" << " dB" << "~-1.2 dB";
    QTest::newRow("no decoration") << "en_US" << 7.0 << 2 << "" << "" << "7.00";
}

void TstDecorated::valueText()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    // Set before any text is read, because the decimal separator in the expected texts depends on
    // it.
    QLocale::setDefault(QLocale(locale));

    DecoratedDoublePropertyManager decorated;
    QtDoublePropertyManager plain;
    QtProperty* p = decorated.addProperty("ExposureTime");
    QtProperty* q = plain.addProperty("ExposureTime");
    // Both managers get the same decimals and value through their common base, so the plain
    // property's text can serve as the reference for the number part. Each manager must be given
    // its own property, hence the choice of x.
    for (QtDoublePropertyManager* m : {static_cast<QtDoublePropertyManager*>(&decorated), &plain}) {
        QtProperty* x = m == &plain ? q : p;
        m->setDecimals(x, decimals);
        m->setValue(x, value, false);
    }
    decorated.setPrefix(p, prefix);
    decorated.setSuffix(p, suffix);
    QTEST(textOf(p), "text");
    // Ties the decorated text to the plain one, whatever the number format: "~" + "-1.2" + " dB"
    // in the row with both decorations.
    QCOMPARE(textOf(p), prefix + textOf(q) + suffix);
}

void TstDecorated::sameSuffixSignalsOnce()
{
    DecoratedDoublePropertyManager manager;
    QtProperty* p = manager.addProperty("Gain");
    QSignalSpy suffixes(&manager, &DecoratedDoublePropertyManager::suffixChanged);
    QSignalSpy prefixes(&manager, &DecoratedDoublePropertyManager::prefixChanged);
    QSignalSpy changes(&manager, &QtAbstractPropertyManager::propertyChanged);
    manager.setSuffix(p, " dB");
    manager.setSuffix(p, " dB");
    // The second call passes the suffix already held, so neither suffixChanged nor propertyChanged
    // is emitted again.
    QCOMPARE(suffixes.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(suffixes.first().at(1).toString(), QString(" dB"));
    // No prefix has been set on this property, so an empty one is no change.
    manager.setPrefix(p, QString());
    QCOMPARE(prefixes.count(), 0);

    // A property made by another manager is ignored: no signal, no record kept, and the getter
    // returns an empty string.
    QtDoublePropertyManager other;
    QtProperty* foreign = other.addProperty("foreign");
    manager.setSuffix(foreign, " s");
    QCOMPARE(suffixes.count(), 1);
    QCOMPARE(manager.suffix(foreign), QString());
}

void TstDecorated::openSpinBoxFollowsSuffix()
{
    pbtest::FocusWindow w;
    DecoratedDoublePropertyManager manager;
    DecoratedDoubleSpinBoxFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("ExposureTime");
    // Decorated before the editor exists, so the spin box has to take both texts at creation. The
    // later calls test the other path, from manager through factory to an open editor.
    manager.setSuffix(p, " us");
    manager.setPrefix(p, "~");

    QPointer<QDoubleSpinBox> spin = openEditor(factory, p, &w.window);
    QVERIFY(spin);
    QCOMPARE(spin->suffix(), QString(" us"));
    QCOMPARE(spin->prefix(), QString("~"));
    manager.setSuffix(p, " ms");
    QCOMPARE(spin->suffix(), QString(" ms"));
    manager.setPrefix(p, QString());
    QCOMPARE(spin->prefix(), QString());

    delete spin;
    manager.setSuffix(p, " s"); // nothing open: nothing touched
    // The suffix changed while no editor was open, so the new one must read the current " s" from
    // the manager.
    QPointer<QDoubleSpinBox> again = openEditor(factory, p, &w.window);
    QCOMPARE(again->suffix(), QString(" s"));

    // Removing the manager cuts the link but leaves the open editor alive: it keeps " s" while the
    // manager moves on to " h", and the factory makes no more editors for this property.
    factory.removePropertyManager(&manager);
    manager.setSuffix(p, " h");
    QCOMPARE(again->suffix(), QString(" s"));
    QVERIFY(!openEditor(factory, p, &w.window));
}

void TstDecorated::writtenValueIsPlainNumber()
{
    QLocale::setDefault(QLocale("en_US"));
    pbtest::FocusWindow w;
    DecoratedDoublePropertyManager manager;
    DecoratedDoubleSpinBoxFactory factory;
    factory.addPropertyManager(&manager);
    QtProperty* p = manager.addProperty("ExposureTime");
    // The range and decimals must admit 250.5, or the spin box would refuse some of the typed
    // keys.
    manager.setRange(p, 0, 10000);
    manager.setDecimals(p, 2);
    manager.setSuffix(p, " us");
    manager.setValue(p, 100, false);

    QPointer<QDoubleSpinBox> spin = openEditor(factory, p, &w.window);
    QVERIFY(spin);
    w.layout->addWidget(spin);
    QVERIFY(w.activate());
    pbtest::FocusWindow::giveFocus(spin);
    QSignalSpy values(&manager, &QtDoublePropertyManager::valueChanged);
    // In a spin box this selects the number without prefix and suffix, so typing replaces 100.00
    // and leaves the unit in place.
    spin->selectAll();
    QTest::keyClicks(spin, "250.5");
    QCOMPARE(values.count(), 0);
    w.takeFocusAway();
    QCOMPARE(values.count(), 1);
    // The signal carries the bare number 250.5; padding and unit appear only in the value text.
    QCOMPARE(values.first().at(1).toDouble(), 250.5);
    QCOMPARE(p->valueText(), QString("250.50 us"));
    // The editor goes away some time after the focus loss, so the check runs the event loop until
    // the QPointer is null, for at most two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(spin.isNull(), 2000);
}

void TstDecorated::recordsFollowProperties()
{
    DecoratedDoublePropertyManager manager;
    QtProperty* p = manager.addProperty("Gain");
    manager.setSuffix(p, " dB");
    delete p;
    // The new property may be given the address of the deleted one. A record left behind under the
    // old pointer would then show up here as the suffix " dB".
    QtProperty* q = manager.addProperty("Gain2");
    QCOMPARE(manager.suffix(q), QString()); // a new property starts undecorated
    manager.setSuffix(q, " dB");
    QCOMPARE(q->valueText(), QString("0.00 dB"));
}

QTEST_MAIN(TstDecorated)
#include "tst_decorated.moc"
