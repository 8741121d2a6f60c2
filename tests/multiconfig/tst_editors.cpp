// Value editors of the multi-configuration page, per kind and mode, against a
// simulated reader.
#include "MultiCfgFixture.h"

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitMultiConfig/MultiControl.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace mctest;

namespace {

// Ties a camera feature to the type text stored in its node and to the PARAM_TYPE code. The code
// decides how Bench::node() reads the feature, which editor Bench::editor() builds, and the type
// passed with hand-made updates.
struct Kind {
    const char* feature;
    const char* type;
    int code;
};

// Maps a row's kind text to the feature that stands for it. Anything other than "bool", "double"
// and "int" ends at the enumeration, so a misspelt kind tests TriggerType instead of failing.
Kind kindOf(const QString& kind)
{
    if (kind == "bool")
        return {"CodeRegionMatchEnable", "Boolean", PARAM_TYPE_BOOL};
    if (kind == "double")
        return {"Gamma", "Float", PARAM_TYPE_FLOAT};
    if (kind == "int")
        return {"LineDebounceTime", "Integer", PARAM_TYPE_INT};
    return {"TriggerType", "Enumeration", PARAM_TYPE_ENUM};
}

// A reader, its open device and a host widget for the editors.
struct Bench {
    // Member order matters: members are destroyed in reverse, so host goes first and takes the
    // editors it owns with it, while the device and the simulated readers are still there.
    testsupport::SimReaders readers;
    QString key;
    CRvDevicePtr device;
    QWidget host;

    // Must succeed before node() or editor() is used: they need the connected device, and editor()
    // adds to the layout made here. Tests wrap it in QVERIFY, so a failed connection ends the test
    // there.
    bool open()
    {
        key = readers.addGigE("ED0001", "127.0.0.51");
        device = readers.connect(key);
        if (!device)
            return false;
        // The editors are driven by hand here; the camera's own updates stay out.
        device->stopParamUpdateThread();
        new QVBoxLayout(&host);
        host.resize(320, 60);
        return true;
    }
    Corvan::GenICam::Sim::CSimulatedCameraPtr sim() { return readers.camera(key); }

    // The node of the feature holding the camera's current value, or `value` when given.
    SMultiCfgParamNode node(const Kind& k, double value = qQNaN())
    {
        SMultiCfgParamNode n;
        n.name = k.feature;
        n.type = k.type;
        if (k.code == PARAM_TYPE_FLOAT) {
            double v = 0;
            device->getParamDoubleValue(k.feature, v);
            n.value.floatValue = qIsNaN(value) ? v : value;
        } else if (k.code == PARAM_TYPE_ENUM) {
            uint64_t v = 0;
            device->getParamEnumValue(k.feature, v);
            n.value.intValue = qIsNaN(value) ? int64_t(v) : int64_t(value);
        } else if (k.code == PARAM_TYPE_BOOL) {
            bool v = false;
            device->getParamBoolValue(k.feature, v);
            n.value.intValue = qIsNaN(value) ? int64_t(v) : int64_t(value);
        } else {
            int64_t v = 0;
            device->getParamIntValue(k.feature, v);
            n.value.intValue = qIsNaN(value) ? v : int64_t(value);
        }
        return n;
    }

    // Builds the editor that fits the code, initialises it with the node and mode, puts it in the
    // host's layout and refreshes it once, so tests start from an editor that has already read the
    // camera. The host owns the result; callers must not delete it. The result of refresh() is not
    // checked here.
    CMultiBaseControl* editor(const Kind& k, int mode, const SMultiCfgParamNode& n)
    {
        CMultiBaseControl* e = nullptr;
        const QString name = k.feature;
        // init() is called on the concrete type because its parameters differ: the two spin box
        // editors take one more argument than the bool and enum editors.
        switch (k.code) {
        case PARAM_TYPE_BOOL: {
            auto* c = new CBoolControl(&host);
            c->init(device, name, n, mode);
            e = c;
            break;
        }
        case PARAM_TYPE_FLOAT: {
            auto* c = new CDoubleControl(&host);
            c->init(device, name, n, mode, 1);
            e = c;
            break;
        }
        case PARAM_TYPE_INT: {
            auto* c = new CIntControl(&host);
            c->init(device, name, n, mode, 1);
            e = c;
            break;
        }
        // Catches PARAM_TYPE_ENUM, matching the fallback in kindOf().
        default: {
            auto* c = new CEnumControl(&host);
            c->init(device, name, n, mode);
            e = c;
            break;
        }
        }
        host.layout()->addWidget(e);
        e->refresh();
        return e;
    }

    // Returns the feature writes the simulated camera has logged, as lines such as
    // "LineDebounceTime=500". Raw register and memory accesses are dropped, so a test can ask for
    // an empty list without counting lower-level traffic.
    QStringList writes()
    {
        QStringList out;
        for (const auto& line : sim()->writeLog())
            if (!QString::fromStdString(line).startsWith("reg ") && !QString::fromStdString(line).startsWith("mem "))
                out << QString::fromStdString(line);
        return out;
    }
};

// What the edit widget shows, as text.
QString shown(CMultiBaseControl* e)
{
    if (auto* c = qobject_cast<QComboBox*>(e->editWidget()))
        return QString::number(c->currentIndex());
    if (auto* s = qobject_cast<QDoubleSpinBox*>(e->editWidget()))
        return QString::number(s->value());
    if (auto* s = qobject_cast<QSpinBox*>(e->editWidget()))
        return QString::number(s->value());
    return QString();
}

// Sets the edit widget to another value as a user would and finishes the edit.
void userEdit(CMultiBaseControl* e, double value)
{
    if (auto* c = qobject_cast<QComboBox*>(e->editWidget())) {
        c->setCurrentIndex(int(value));
    } else if (auto* s = qobject_cast<QDoubleSpinBox*>(e->editWidget())) {
        s->setValue(value);
        // setValue() alone only reports a changed value. The end of the edit, which a user causes
        // with Enter or by leaving the field, has to be emitted by hand.
        emit s->editingFinished();
    } else if (auto* s = qobject_cast<QSpinBox*>(e->editWidget())) {
        s->setValue(int(value));
        emit s->editingFinished();
    }
}

// Shared rows for tests that must hold everywhere: four kinds times three modes gives twelve rows,
// named like "bool mode 0".
void kindsAndModes()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const char* kind : {"bool", "double", "int", "enum"})
        for (int mode : {0, 1, 2})
            QTest::addRow("%s mode %d", kind, mode) << QString(kind) << mode;
}

}  // namespace

class TestMultiEditors : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, and the switch is static, so it holds for the whole run.
    void initTestCase() { CMultiCfgManager::setTraceFileEnabled(false); }

    void wheelNeverChangesAValue_data() { kindsAndModes(); }
    void wheelNeverChangesAValue()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        Bench b;
        QVERIFY(b.open());
        CMultiBaseControl* e = b.editor(kindOf(kind), mode, b.node(kindOf(kind)));
        b.host.show();
        const QString before = shown(e);
        // Cleared only after the editor is built and refreshed, so that whatever setup wrote is
        // not blamed on the wheel.
        b.sim()->clearWriteLog();
        QSignalSpy edits(e, &CMultiBaseControl::sigValueChanged);
        // One notch up, one down and two up, as 120 is one wheel step in Qt. Both directions are
        // needed because a value at the end of its range could move only one way, and a single
        // direction might pass by luck.
        for (int delta : {120, -120, 240}) {
            QWheelEvent wheel(QPointF(5, 5), e->editWidget()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent() delivers at once, so the checks after the loop need no waiting.
            QApplication::sendEvent(e->editWidget(), &wheel);
        }
        QCOMPARE(shown(e), before);
        QVERIFY(b.writes().isEmpty());
        QCOMPARE(edits.count(), 0);
    }

    void nameColourOnlyInLiveMode_data()
    {
        // An empty style means the label has no style sheet at all, which is different from being
        // explicitly black.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("stored"); // NaN: the camera's own value
        QTest::addColumn<QString>("style");
        QTest::newRow("bool live equal") << "bool" << 0 << qQNaN() << "color:#000000;";
        // Counts on the simulated camera starting with this feature off; with it on, 1.0 would be
        // the equal case.
        QTest::newRow("bool live differs") << "bool" << 0 << 1.0 << "color:#FF0000;";
        // The stored 2 is not folded to true or false before the comparison, so it is marked as
        // different from the camera.
        QTest::newRow("bool value 2 live") << "bool" << 0 << 2.0 << "color:#FF0000;";
        QTest::newRow("double live equal") << "double" << 0 << qQNaN() << "color:#000000;";
        QTest::newRow("double live differs") << "double" << 0 << 2.5 << "color:#FF0000;";
        QTest::newRow("int live equal") << "int" << 0 << qQNaN() << "color:#000000;";
        QTest::newRow("int live differs") << "int" << 0 << 70000.0 << "color:#FF0000;";
        // Unlike the other kinds, a stored enumeration value that differs from the camera does not
        // turn the name red in live mode.
        QTest::newRow("enum live follows the camera") << "enum" << 0 << 12345.0 << "color:#000000;";
        // The same differing values as in the live rows, so only the mode can explain the missing
        // colour.
        for (int mode : {1, 2}) {
            QTest::addRow("bool mode %d differs", mode) << "bool" << mode << 1.0 << "";
            QTest::addRow("double mode %d differs", mode) << "double" << mode << 2.5 << "";
            QTest::addRow("int mode %d differs", mode) << "int" << mode << 70000.0 << "";
        }
    }
    void nameColourOnlyInLiveMode()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(double, stored);
        QFETCH(QString, style);
        Bench b;
        QVERIFY(b.open());
        // No step follows: the refresh() inside editor() is enough to set the colour.
        CMultiBaseControl* e = b.editor(kindOf(kind), mode, b.node(kindOf(kind), stored));
        QCOMPARE(e->nameLabel()->styleSheet(), style);
    }

    void displayModeShowsTheValueLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        // Any row here stores a value that need not match the camera, since display mode shows the
        // stored one. The 2 reads as True because it is not zero.
        QTest::newRow("bool 2 reads True") << "bool" << 2.0 << "True";
        QTest::newRow("bool 0") << "bool" << 0.0 << "False";
        QTest::newRow("double two decimals") << "double" << 1.75 << "1.75";
        // Cut to 16 bits, 70000 would show as 4464 (70000 - 65536).
        QTest::newRow("int beyond 16 bits") << "int" << 70000.0 << "70000";
        // The empty text is not compared. For the enumeration the test works out the expected
        // label from the first entry instead.
        QTest::newRow("unknown entry value shows position 0") << "enum" << 12345.0 << "";
    }
    void displayModeShowsTheValueLabel()
    {
        QFETCH(QString, kind);
        QFETCH(double, stored);
        QFETCH(QString, text);
        Bench b;
        QVERIFY(b.open());
        CMultiBaseControl* e = b.editor(kindOf(kind), MULTI_CONTROL_DISPLAY, b.node(kindOf(kind), stored));
        // Page 1 of the stack holds the value label and page 0 the edit widget, as the switch to
        // edit mode at the end confirms.
        QCOMPARE(e->stack()->currentIndex(), 1);
        if (kind == "enum") {
            auto* c = static_cast<CEnumControl*>(e);
            QCOMPARE(c->referenceIndex(), 0);
            QCOMPARE(c->comboBox()->currentIndex(), 0);
            // The label carries the translated entry name, not the raw symbol. value(0) gives an
            // empty string when there are no entries, where an index access would fail.
            QCOMPARE(e->valueLabel()->text(), b.device->translateChildName(kindOf(kind).feature, c->entries().value(0)));
        } else {
            QCOMPARE(e->valueLabel()->text(), text);
        }
        // Changing the mode of an existing editor must swap the page without another init().
        e->setMode(MULTI_CONTROL_EDIT);
        QCOMPARE(e->stack()->currentIndex(), 0);
    }

    // The choice editors are left out, as the rule concerns a number the user may be typing.
    void focusedSpinBoxIgnoresRefreshAndUpdates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("double") << "double";
        QTest::newRow("int") << "int";
    }
    void focusedSpinBoxIgnoresRefreshAndUpdates()
    {
        QFETCH(QString, kind);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf(kind);
        CMultiBaseControl* focused = b.editor(k, MULTI_CONTROL_LIVE, b.node(k));
        // The second editor is the control: it shows the same feature without focus and gets the
        // same update, which proves that the update itself carries a change.
        CMultiBaseControl* other = b.editor(k, MULTI_CONTROL_LIVE, b.node(k));
        b.host.show();
        // A widget has keyboard focus only inside an active window, and the window system grants
        // both with a delay. Hence the wait for exposure, the activation and the polling check
        // below.
        QVERIFY(QTest::qWaitForWindowExposed(&b.host));
        b.host.activateWindow();
        focused->editWidget()->setFocus();
        QTRY_VERIFY(focused->editWidget()->hasFocus());
        const QString before = shown(focused);
        // Written the way shown() prints them, so the same text serves as the camera's new value
        // and as the expected display.
        const QString changed = kind == "int" ? QString("99") : QString("3.5");
        QVERIFY(b.sim()->setValueFromOtherClient(k.feature, changed.toStdString()));
        // refresh() must still report success while focused; it merely leaves the number alone.
        QVERIFY(focused->refresh());
        // Delivered by hand, since open() stopped the device's own update thread.
        focused->onParamUpdate(paramUpdate(b.key, k.feature, k.code));
        QCOMPARE(shown(focused), before);
        other->onParamUpdate(paramUpdate(b.key, k.feature, k.code));
        QCOMPARE(shown(other), changed);
    }

    // Uses a MAC address because it is 48 bits wide while QSpinBox holds an int. Cutting off the
    // upper bits would turn 0xFFFFFFFFFFFF into -1, a maximum below the minimum of 0; clamping
    // gives 2147483647.
    void integerRangesClampTo32Bits()
    {
        Bench b;
        QVERIFY(b.open());
        SMultiCfgParamNode n;
        n.name = "GevMACAddress";
        n.type = "Integer";
        // Built directly, as kindOf() has no entry for this feature. The host still owns it as its
        // parent.
        auto* e = new CIntControl(&b.host);
        e->init(b.device, "GevMACAddress", n, MULTI_CONTROL_LIVE, 1);
        QVERIFY(e->refresh());
        QCOMPARE(e->spinBox()->maximum(), 2147483647);
        QCOMPARE(e->spinBox()->minimum(), 0);
        // Narrowing the range on purpose shows that an update reads the limits again and does not
        // only set the value.
        e->spinBox()->setRange(0, 5);
        e->onParamUpdate(paramUpdate(b.key, "GevMACAddress", PARAM_TYPE_INT));
        QCOMPARE(e->spinBox()->maximum(), 2147483647);
        QVERIFY(e->spinBox()->minimum() <= e->spinBox()->maximum());
    }

    void configurationEditsCarryWholeValues_data()
    {
        // "edit" is what userEdit() enters and "emitted" what the signal and the node must hold.
        // For the boolean the entered number is an index, and index 1 has to come out as value 1.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("edit");
        QTest::addColumn<double>("emitted");
        QTest::newRow("float keeps its decimals") << "double" << 1.75 << 1.75;
        QTest::newRow("integer beyond 16 bits") << "int" << 70000.0 << 70000.0;
        QTest::newRow("boolean") << "bool" << 1.0 << 1.0;
    }
    void configurationEditsCarryWholeValues()
    {
        QFETCH(QString, kind);
        QFETCH(double, edit);
        QFETCH(double, emitted);
        Bench b;
        QVERIFY(b.open());
        // The stored 0 differs from every edit in the rows, so each one is a real change.
        CMultiBaseControl* e = b.editor(kindOf(kind), MULTI_CONTROL_EDIT, b.node(kindOf(kind), 0));
        b.sim()->clearWriteLog();
        QSignalSpy edits(e, &CMultiBaseControl::sigValueChanged);
        userEdit(e, edit);
        // A spin box reports both the new value and the end of the edit; only one signal may come
        // out of the two.
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).toString(), QString(kindOf(kind).feature));
        QCOMPARE(edits.at(0).at(1).toDouble(), emitted);
        // The editor's own node must follow the edit too, not just the signal.
        QCOMPARE(e->paramNode().number(), emitted);
        QVERIFY(b.writes().isEmpty());  // the column writes into the store, not the editor
    }

    void enumEditEmitsTheEntryValue()
    {
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf("enum");
        auto* e = static_cast<CEnumControl*>(b.editor(k, MULTI_CONTROL_EDIT, b.node(k)));
        // Needs a second entry, otherwise there is nothing to change to.
        QVERIFY(e->entries().size() > 1);
        // Choosing the current entry again would emit nothing, so the other of the first two is
        // taken.
        const int target = e->comboBox()->currentIndex() == 0 ? 1 : 0;
        uint64_t value = 0;
        // Looks up the value through the camera's node rather than the editor, which gives an
        // independent number to compare with. A position sent in place of the entry value would
        // show up wherever the two differ.
        QVERIFY(Corvan::GenICam::CEnumNode(b.device->getCamera(), k.feature)
                    .getValueBySymbol(e->entries()[target].toStdString(), value));
        QSignalSpy edits(e, &CMultiBaseControl::sigValueChanged);
        userEdit(e, target);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(1).toDouble(), double(value));
        QCOMPARE(e->referenceIndex(), target);
    }

    void unmappableSymbolWritesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("live") << 0;
        QTest::newRow("configuration") << 1;
    }
    void unmappableSymbolWritesNothing()
    {
        QFETCH(int, mode);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf("enum");
        auto* e = static_cast<CEnumControl*>(b.editor(k, mode, b.node(k)));
        // Read while the device is still open, so that the edit below is sure to pick a different
        // entry.
        const int before = e->comboBox()->currentIndex();
        // The camera goes away: no entry symbol can be mapped to a value any more.
        QVERIFY(b.device->closeDevice(true));
        // The simulated camera is held by readers, not by the device, so its log can still be used
        // after closing. Clearing it here leaves out anything written by closing.
        b.sim()->clearWriteLog();
        QSignalSpy edits(e, &CMultiBaseControl::sigValueChanged);
        userEdit(e, before == 0 ? 1 : 0);
        QCOMPARE(edits.count(), 0);
        QVERIFY(b.writes().isEmpty());
        QCOMPARE(e->comboBox()->currentIndex(), before == 0 ? 1 : 0);  // the user's choice stays
    }

    void refusedLiveWriteShowsTheCameraValue_data()
    {
        // A negative edit means "pick another entry", as the index to choose is known only once
        // the editor has read the camera.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("edit");
        QTest::newRow("bool") << "bool" << 1.0;
        QTest::newRow("double") << "double" << 2.5;
        QTest::newRow("int") << "int" << 500.0;
        QTest::newRow("enum") << "enum" << -1.0; // another entry
    }
    void refusedLiveWriteShowsTheCameraValue()
    {
        QFETCH(QString, kind);
        QFETCH(double, edit);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf(kind);
        CMultiBaseControl* e = b.editor(k, MULTI_CONTROL_LIVE, b.node(k));
        const QString before = shown(e);
        if (edit < 0)
            edit = before == "0" ? 1 : 0;
        // Refusal starts after the editor is built, so only the user's edit meets it.
        b.sim()->setFeatureWriteRefused(k.feature, true);
        // Starts right before the edit, so the count below covers this one write.
        LogCapture log;
        userEdit(e, edit);
        // The rejected choice must not stay on screen: the editor falls back to what the camera
        // still holds. Compare unmappableSymbolWritesNothing, where the user's choice stays.
        QCOMPARE(shown(e), before);
        // A refused write is not a failed read, so the row stays usable.
        QVERIFY(e->nameLabel()->isEnabled());
        const QStringList lines = log.take();
        // Only the choice editors have their log line checked. The space after the feature name
        // keeps longer names that begin the same way from being counted.
        if (kind == "bool" || kind == "enum")
            QCOMPARE(LogCapture::countContaining(lines, QString("set %1 ").arg(k.feature)), 1);
    }

    void acceptedIntegerWriteWaitsForTheUpdate_data()
    {
        // A negative edit stands for the value already shown, which is read from the editor at run
        // time.
        QTest::addColumn<double>("edit");
        QTest::addColumn<bool>("enabledAtOnce");
        QTest::newRow("new value") << 500.0 << false;
        QTest::newRow("unchanged value") << -1.0 << true;
    }
    void acceptedIntegerWriteWaitsForTheUpdate()
    {
        QFETCH(double, edit);
        QFETCH(bool, enabledAtOnce);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf("int");
        CMultiBaseControl* e = b.editor(k, MULTI_CONTROL_LIVE, b.node(k));
        if (edit < 0)
            edit = shown(e).toDouble();
        userEdit(e, edit);
        // The write is expected in both rows, even when the number did not change. The double
        // 500.0 is formatted as "500", which matches the integer in the log.
        QVERIFY(b.writes().contains(QString("LineDebounceTime=%1").arg(edit)));
        // After a new value the field stays locked until the camera's update arrives; with an
        // unchanged value it is free at once.
        QCOMPARE(e->editWidget()->isEnabled(), enabledAtOnce);
        // With the update thread stopped, this call is the only thing that can end the wait, so
        // the check above cannot race with it.
        e->onParamUpdate(paramUpdate(b.key, k.feature, k.code));
        QVERIFY(e->editWidget()->isEnabled());
        QCOMPARE(shown(e), QString::number(edit));
    }

    void failedReadsDisable_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"bool", "double", "int", "enum"})
            QTest::newRow(kind) << QString(kind);
    }
    void failedReadsDisable()
    {
        QFETCH(QString, kind);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf(kind);
        CMultiBaseControl* e = b.editor(k, MULTI_CONTROL_LIVE, b.node(k));
        QVERIFY(e->nameLabel()->isEnabled());
        QVERIFY(b.device->closeDevice(true));
        // The return value is not looked at; the disabled widgets are the result that counts.
        // Label, edit widget and stack are each checked, as all three must follow.
        e->refresh();
        QVERIFY(!e->nameLabel()->isEnabled() && !e->editWidget()->isEnabled() && !e->stack()->isEnabled());
        QVERIFY(b.device->openDevice(true));
        // Stopped again after reopening, as in open(), so that only the updates sent here reach
        // the editor.
        b.device->stopParamUpdateThread();
        // One matching update is enough to recover; no refresh() is needed.
        e->onParamUpdate(paramUpdate(b.key, k.feature, k.code));
        QVERIFY(e->nameLabel()->isEnabled());
        // Sends an update whose type does not fit the editor: the integer editor gets a float, the
        // others an integer. The bool, int and enum editors are disabled by it, while the double
        // editor stays enabled.
        e->onParamUpdate(paramUpdate(b.key, k.feature, k.code == PARAM_TYPE_INT ? PARAM_TYPE_FLOAT : PARAM_TYPE_INT));
        QCOMPARE(e->nameLabel()->isEnabled(), kind == "double");  // a float editor ignores other kinds
    }

    void setConfigParamOfAnotherFeatureIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"bool", "double", "int", "enum"})
            QTest::newRow(kind) << QString(kind);
    }
    void setConfigParamOfAnotherFeatureIsRefused()
    {
        QFETCH(QString, kind);
        Bench b;
        QVERIFY(b.open());
        const Kind k = kindOf(kind);
        CMultiBaseControl* e = b.editor(k, MULTI_CONTROL_EDIT, b.node(k));
        const QString before = shown(e);
        SMultiCfgParamNode other = b.node(k, 1);
        // Only the name differs between the two nodes, both carrying 1, so the refusal can come
        // only from the name.
        other.name = std::string(k.feature) + "X";
        QVERIFY(!e->setConfigParam(other));
        QCOMPARE(shown(e), before);
        SMultiCfgParamNode same = b.node(k, 1);
        QVERIFY(e->setConfigParam(same));
        QCOMPARE(e->paramNode().number(), 1.0);
    }

    // The choice editor measures its entries itself (no pop-up made up front): its hints
    // are those of a plain combo box holding the same entries, with or without the skin.
    void choiceHintsMatchComboBox()
    {
        Bench b; // the program folder, where the skin is
        QVERIFY(b.open());
        // No entries, one short entry, and a mix with a long entry and non-ASCII letters, so the
        // width is tried empty, at its smallest and where the longest entry decides.
        const QList<QStringList> cases{
            {}, {"On"}, {"Off", "Continuous Trigger Mode With A Long Name", "\u00c4rger \u00fc"}};
        for (bool skin : {false, true}) {
            // Lives for the whole pass over the cases and outlives each host made inside it.
            // Without the skin the pointer is null, which is why the next check tests skin first.
            std::unique_ptr<AppStyle> style(skin ? new AppStyle : nullptr);
            QVERIFY(!skin || style->ok);
            for (const QStringList& entries : cases) {
                const QString what = entries.join('|') + (skin ? " skinned" : "");
                QWidget host;
                auto* mine = new CChoiceBox(&host);
                auto* plain = new QComboBox(&host);
                // Entries that change after the first measure are measured again.
                mine->addItems({"x"});
                // Style and font settings take effect on polishing, so measuring before that could
                // compare different fonts or margins.
                mine->ensurePolished();
                (void)mine->sizeHint();
                mine->clear();
                mine->addItems(entries);
                plain->addItems(entries);
                mine->ensurePolished();
                plain->ensurePolished();
                QVERIFY2(mine->sizeHint() == plain->sizeHint(), qPrintable(what));
                QVERIFY2(mine->minimumSizeHint() == plain->minimumSizeHint(), qPrintable(what));
                QVERIFY2(mine->contentsWidthHint() == plain->sizeHint().width(), qPrintable(what));
            }
        }
    }

    void rowsScreen()
    {
        Bench b;
        QVERIFY(b.open());
        AppStyle style;
        QVERIFY(style.ok);
        // Two rows for each of the four kinds. The stored 2.5 makes the live double row show its
        // red name, so the saved picture contains that case too.
        for (const char* kind : {"bool", "double", "int", "enum"})
            for (int mode : {0, 2})
                b.editor(kindOf(kind), mode, b.node(kindOf(kind), kind == QLatin1String("double") ? 2.5 : qQNaN()));
        b.host.resize(320, 300);
        b.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.host));
        // Every entry of every choice fits its text field, uncut.
        const auto combos = b.host.findChildren<QComboBox*>();
        QVERIFY(!combos.isEmpty());
        for (QComboBox* c : combos) {
            // Polled, because the layout may still be settling after the window appears.
            QTRY_VERIFY(c->width() >= c->sizeHint().width());
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.rect = c->rect();
            // Asks the style for the text area alone, without frame and arrow. The widget's full
            // width would let an entry pass that is in fact cut.
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            for (int i = 0; i < c->count(); ++i)
                QVERIFY2(c->fontMetrics().horizontalAdvance(c->itemText(i)) <= field.width(), qPrintable(c->itemText(i)));
        }
        // Reached only if the checks above pass, since a failing QVERIFY leaves the function.
        testsupport::saveScreen(&b.host, "multiconfig_editors");
    }
};

// The tests create widgets, so they need the full application object that this macro makes.
QTEST_MAIN(TestMultiEditors)
#include "tst_editors.moc"
