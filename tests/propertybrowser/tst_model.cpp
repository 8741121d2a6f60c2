// Property state, values kept apart from ranges, silent value setting and the
// click path of string properties.
#include <qtpropertymanager.h>

#include <QSignalSpy>
#include <QTest>

// Tests properties and their managers without editors or windows, by calling them directly and
// counting the signals with spies. The spies are created after the set-up, so that they see only
// the steps under test. Two rules run through the tests: setting what is already held emits
// nothing, and setValue with false as its last argument emits propertyChanged but not
// valueChanged. The data functions describe operations as text, which the matching test turns into
// calls. Further tests cover how state passes to sub-properties, what a deleted property leaves
// behind, and when tips are made.
class TstModel : public QObject {
    Q_OBJECT
private slots:
    void doubleValueAndRange_data();
    void doubleValueAndRange();
    void threeArgumentSetValue_data();
    void threeArgumentSetValue();
    void outOfRangeDisablesOneLevel();
    void availabilityNotifiesOnChangeOnly();
    void clickWithForeignProperty();
    void featureStateDefaults();
    void destroyedPropertyLeavesParentsAndManager();
    void tipsFromSource_data();
    void tipsFromSource();
};

// Each step: operation, two arguments; then the value, borders and signal counts
// expected after it.
void TstModel::doubleValueAndRange_data()
{
    // Names the manager call to make. Only setRange uses both a and b; the other operations leave
    // b at 0.0.
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // Expected counts of rangeChanged, propertyChanged and valueChanged, in that order, for the
    // one step.
    QTest::addColumn<int>("ranges");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("values");

    // Start of every row: range 0..100, value 150 set silently.
    QTest::newRow("narrower range keeps value") << "setRange" << 0.0 << 10.0 << 150.0 << 0.0 << 10.0 << 1 << 0 << 0;
    // The borders 50 and -5 are swapped to -5 and 50. As in the row before, setRange leaves the
    // value 150 alone although it lies outside.
    QTest::newRow("reversed borders ordered") << "setRange" << 50.0 << -5.0 << 150.0 << -5.0 << 50.0 << 1 << 0 << 0;
    // Equal borders are no change, even though the value is out of range.
    QTest::newRow("same range emits nothing") << "setRange" << 0.0 << 100.0 << 150.0 << 0.0 << 100.0 << 0 << 0 << 0;
    // Unlike setRange, setMaximum pulls the value along: 150 drops to 20, so all three signals
    // come once.
    QTest::newRow("setMaximum bounds value") << "setMaximum" << 20.0 << 0.0 << 20.0 << 0.0 << 20.0 << 1 << 1 << 1;
    // 150 fits below 200, so only the range changes.
    QTest::newRow("setMaximum above value") << "setMaximum" << 200.0 << 0.0 << 150.0 << 0.0 << 200.0 << 1 << 0 << 0;
    // A minimum of 300 is above the maximum of 100, so the maximum is raised to 300 too, and the
    // value follows from 150 to 300.
    QTest::newRow("setMinimum moves maximum") << "setMinimum" << 300.0 << 0.0 << 300.0 << 300.0 << 300.0 << 1 << 1 << 1;
    // setValue does not bound to the range: -40 is stored as given while the borders stay 0 and
    // 100.
    QTest::newRow("setValue outside range") << "setValue" << -40.0 << 0.0 << -40.0 << 0.0 << 100.0 << 0 << 1 << 1;
}

void TstModel::doubleValueAndRange()
{
    QFETCH(QString, op);
    QFETCH(double, a);
    QFETCH(double, b);
    QtDoublePropertyManager manager;
    QtProperty* p = manager.addProperty("Exposure");
    manager.setRange(p, 0, 100);
    manager.setValue(p, 150, false);
    // Each row depends on this start: a value above the maximum that was stored without being
    // bounded.
    QCOMPARE(manager.value(p), 150.0);

    QSignalSpy ranges(&manager, &QtDoublePropertyManager::rangeChanged);
    QSignalSpy changes(&manager, &QtAbstractPropertyManager::propertyChanged);
    QSignalSpy values(&manager, &QtDoublePropertyManager::valueChanged);
    if (op == "setRange")
        manager.setRange(p, a, b);
    else if (op == "setMaximum")
        manager.setMaximum(p, a);
    else if (op == "setMinimum")
        manager.setMinimum(p, a);
    else
        manager.setValue(p, a);

    QTEST(manager.value(p), "value");
    QTEST(manager.minimum(p), "min");
    QTEST(manager.maximum(p), "max");
    // The cast matches the int column, since QTEST compares equal types and the count's own type
    // depends on the Qt version.
    QTEST(int(ranges.count()), "ranges");
    QTEST(int(changes.count()), "changes");
    QTEST(int(values.count()), "values");
}

// Per manager: a new value set silently, the same value again, a rejected value,
// and the two-argument form.
void TstModel::threeArgumentSetValue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("double") << "double";
    QTest::newRow("enum") << "enum";
    QTest::newRow("string") << "string";
}

// The three managers share no common setValue, so small functions give them one shape: set a value
// from a number, read it as text, and try a value that must change nothing. The checks below are
// then the same for each kind.
void TstModel::threeArgumentSetValue()
{
    QFETCH(QString, kind);
    QtDoublePropertyManager doubles;
    QtEnumPropertyManager enums;
    QtStringPropertyManager strings;
    // Owned by a fourth manager, so it is foreign to each of the three under test.
    QtDoublePropertyManager foreignOwner;
    QtProperty* foreign = foreignOwner.addProperty("foreign");

    QtAbstractPropertyManager* manager = nullptr;
    QtProperty* p = nullptr;
    std::function<void(QtProperty*, int, bool)> set;
    std::function<QString(QtProperty*)> shown;
    std::function<void(QtProperty*)> setRejected;
    // Kept as text because valueChanged has a different argument type in each manager. It must
    // match the signal's signature, or the spy would record nothing.
    const char* valueSignal = nullptr;
    if (kind == "double") {
        manager = &doubles;
        p = doubles.addProperty("d");
        // Gives fractional values as well: 2 becomes 3 and 1 becomes 1.5.
        set = [&](QtProperty* q, int v, bool e) { doubles.setValue(q, v * 1.5, e); };
        shown = [&](QtProperty* q) { return QString::number(doubles.value(q)); };
        // This manager takes values outside its range, so the current value is set again as the
        // call that must have no effect.
        setRejected = [&](QtProperty* q) { doubles.setValue(q, doubles.value(q), true); };
        valueSignal = SIGNAL(valueChanged(QtProperty*, double));
    } else if (kind == "enum") {
        manager = &enums;
        p = enums.addProperty("e");
        // Three names make 0 to 2 the valid indexes; the 7 used below is rejected.
        enums.setEnumNames(p, {"Off", "Once", "Continuous"});
        set = [&](QtProperty* q, int v, bool e) { enums.setValue(q, v, e); };
        shown = [&](QtProperty* q) { return QString::number(enums.value(q)); };
        setRejected = [&](QtProperty* q) { enums.setValue(q, 7, true); };
        valueSignal = SIGNAL(valueChanged(QtProperty*, int));
    } else {
        manager = &strings;
        p = strings.addProperty("s");
        // The whole text must match: "2" passes, while "12a" is rejected in spite of its leading
        // digits.
        strings.setRegExp(p, QRegularExpression("[0-9]*"));
        set = [&](QtProperty* q, int v, bool e) { strings.setValue(q, QString::number(v), e); };
        shown = [&](QtProperty* q) { return strings.value(q); };
        setRejected = [&](QtProperty* q) { strings.setValue(q, "12a", true); };
        valueSignal = SIGNAL(valueChanged(QtProperty*, QString));
    }

    QSignalSpy changes(manager, &QtAbstractPropertyManager::propertyChanged);
    QSignalSpy values(manager, valueSignal);
    set(p, 2, false);
    // A silent set still emits propertyChanged; only valueChanged is held back.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(values.count(), 0);
    const QString afterSilent = shown(p);

    set(p, 2, false);
    set(p, 2, true);
    // Setting the same value again emits nothing with either flag, so asking for the signal does
    // not force one.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(values.count(), 0);

    setRejected(p);
    // The value from the silent set survives the rejected call, for example "2" for the string
    // property.
    QCOMPARE(shown(p), afterSilent);
    QCOMPARE(changes.count(), 1);

    set(foreign, 1, true);
    // A property of another manager is ignored, even with signals asked for.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(values.count(), 0);

    set(p, 1, true);
    // A new value with true emits both signals, one more propertyChanged and the first
    // valueChanged.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.first().first().value<QtProperty*>(), p);
}

void TstModel::outOfRangeDisablesOneLevel()
{
    QtGroupPropertyManager groups;
    QtDoublePropertyManager doubles;
    QtProperty* parent = doubles.addProperty("parent");
    QtProperty* child1 = doubles.addProperty("child1");
    // Made by the group manager, so the signals of this child are counted apart from those of
    // parent and child1.
    QtProperty* child2 = groups.addProperty("child2");
    QtProperty* grandchild = doubles.addProperty("grandchild");
    parent->addSubProperty(child1);
    parent->addSubProperty(child2);
    child2->addSubProperty(grandchild);

    QSignalSpy doubleChanges(&doubles, &QtAbstractPropertyManager::propertyChanged);
    QSignalSpy groupChanges(&groups, &QtAbstractPropertyManager::propertyChanged);

    // The repeated steps expect no signals. Going from 1 to 2 changes only the parent, because the
    // children are already disabled, hence one signal. Going back to 0 enables both children again
    // and notifies for all three.
    const struct {
        int state;
        bool childrenEnabled;
        int doubleSignals; // parent and child1
        int groupSignals;  // child2
    } steps[] = {
        {1, false, 2, 1}, {1, false, 0, 0}, {2, false, 1, 0}, {0, true, 2, 1}, {0, true, 0, 0},
    };
    for (const auto& step : steps) {
        // Cleared before each step, so the counts in the table are per step and not running
        // totals.
        doubleChanges.clear();
        groupChanges.clear();
        parent->setOutOfRange(step.state);
        QCOMPARE(parent->outOfRange(), step.state);
        QCOMPARE(child1->isEnabled(), step.childrenEnabled);
        QCOMPARE(child2->isEnabled(), step.childrenEnabled);
        QVERIFY2(grandchild->isEnabled(), "only direct sub-properties follow");
        QCOMPARE(doubleChanges.count(), step.doubleSignals);
        QCOMPARE(groupChanges.count(), step.groupSignals);
    }
}

void TstModel::availabilityNotifiesOnChangeOnly()
{
    QtStringPropertyManager manager;
    QtProperty* p = manager.addProperty("DeviceUserID");
    QSignalSpy changes(&manager, &QtAbstractPropertyManager::propertyChanged);
    // A property starts as available, so this first call is no change.
    p->setAvailable(true);
    QCOMPARE(changes.count(), 0);
    p->setAvailable(false);
    QCOMPARE(changes.count(), 1);
    QVERIFY(!p->isAvailable());
    p->setAvailable(false);
    QCOMPARE(changes.count(), 1);
}

void TstModel::clickWithForeignProperty()
{
    QtStringPropertyManager commands;
    QtDoublePropertyManager other;
    QtProperty* foreign = other.addProperty("foreign");
    QSignalSpy clicks(&commands, &QtStringPropertyManager::onClick);
    // click passes on what it is given: onClick is emitted for a property of another manager and
    // even for null, so a receiver must check the property before using it.
    commands.click(foreign, true);
    commands.click(nullptr, false);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0).at(0).value<QtProperty*>(), foreign);
    QCOMPARE(clicks.at(0).at(1).toBool(), true);
    QCOMPARE(clicks.at(1).at(0).value<QtProperty*>(), nullptr);
}

void TstModel::featureStateDefaults()
{
    QtStringPropertyManager manager;
    QtProperty* p = manager.addProperty("x");
    QVERIFY(p->isAvailable());
    QCOMPARE(p->visibilityLevel(), 0);
    // 0 means that no length limit is set.
    QCOMPARE(p->maxLength(), 0);
    QVERIFY(!p->isCommand());
    // Done is the starting state even for a property that is not a command. Turning it into one
    // therefore does not show it as executing until setCommandDone(false) is called.
    QVERIFY(p->isCommandDone());
    QCOMPARE(p->outOfRange(), 0);
    QVERIFY(p->stateIcon().isNull());
    QCOMPARE(p->notAvailableText(), QString("{Not Available}"));
    QCOMPARE(p->commandText(), QString("{Command}"));
    QCOMPARE(p->executingText(), QString("{Executing}"));
}

void TstModel::destroyedPropertyLeavesParentsAndManager()
{
    QtGroupPropertyManager groups;
    QtEnumPropertyManager enums;
    // Category and sub-property belong to different managers, so the clean-up on deletion has to
    // reach across them.
    QtProperty* category = groups.addProperty("cat");
    QtProperty* p = enums.addProperty("e");
    enums.setEnumNames(p, {"A", "B"});
    category->addSubProperty(p);
    // Adding the same sub-property twice keeps one entry.
    category->addSubProperty(p);
    QCOMPARE(category->subProperties().size(), 1);
    // A property cannot become its own sub-property; the call is ignored, which avoids a cycle.
    category->addSubProperty(category);
    QCOMPARE(category->subProperties().size(), 1);

    QSignalSpy removed(&enums, &QtAbstractPropertyManager::propertyRemoved);
    QSignalSpy destroyed(&enums, &QtAbstractPropertyManager::propertyDestroyed);
    // Deleted directly, not through the manager. From here on p dangles, so only the signals and
    // the lists are looked at.
    delete p;
    QCOMPARE(removed.count(), 1);
    QCOMPARE(destroyed.count(), 1);
    // Both lists must have dropped the pointer: the parent's sub-properties and the manager's own
    // properties.
    QVERIFY(category->subProperties().isEmpty());
    QVERIFY(enums.properties().isEmpty());
}

// Steps before both tips are read: "tool=<text>", "status=<text>", "source" (a new
// source). The source makes "tip<n>" on its n-th call.
void TstModel::tipsFromSource_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("calls");
    // One call serves both tips; otherwise the status tip would read "tip2".
    QTest::newRow("both from source") << QStringList{} << "tip1" << "tip1" << 1;
    QTest::newRow("tool set") << QStringList{"tool=Parameter out of range"} << "Parameter out of range" << "tip1" << 1;
    // An empty text that was set explicitly still counts as set, so the tool tip does not fall
    // back to the source.
    QTest::newRow("tool set empty") << QStringList{"tool="} << "" << "tip1" << 1;
    // With both tips set, the source is not called at all.
    QTest::newRow("both set") << QStringList{"status=B", "tool=A"} << "A" << "B" << 0;
    // A new source discards texts set earlier: "B" is gone and both tips come from the source.
    QTest::newRow("new source after a set") << QStringList{"status=B", "source"} << "tip1" << "tip1" << 1;
}

void TstModel::tipsFromSource()
{
    QFETCH(QStringList, steps);
    QtDoublePropertyManager manager;
    QtProperty* p = manager.addProperty("ExposureTime");
    int calls = 0;
    // Counts through a reference, so copies of this function share one counter, also when it is
    // installed a second time.
    const auto source = [&calls] { return QString("tip%1").arg(++calls); };
    QSignalSpy changes(&manager, &QtAbstractPropertyManager::propertyChanged);
    p->setTipSource(source);
    // mid(5) and mid(7) cut off "tool=" and "status=", leaving the text to set.
    for (const QString& step : steps) {
        if (step == "source")
            p->setTipSource(source);
        else if (step.startsWith("tool="))
            p->setToolTip(step.mid(5));
        else
            p->setStatusTip(step.mid(7));
    }
    // One signal for the first setTipSource and one for each step, including a step that installs
    // the source again.
    QCOMPARE(changes.count(), 1 + steps.size());
    // Nothing has asked for a tip yet, so the source must not have run; the text is made on first
    // reading.
    QCOMPARE(calls, 0);
    QTEST(p->toolTip(), "tool");
    QTEST(p->statusTip(), "status");
    // Read again: made once, kept, and reading is no change.
    QTEST(p->toolTip(), "tool");
    QTEST(p->statusTip(), "status");
    // Four reads have taken place, yet the source ran at most once, as its text is kept.
    QTEST(calls, "calls");
    QCOMPARE(changes.count(), 1 + steps.size());
}

// Supplies main and runs the private slots of the class; each function ending in _data feeds the
// test of the same name.
QTEST_MAIN(TstModel)
#include "tst_model.moc"
