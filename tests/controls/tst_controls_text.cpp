// Line edit (string, hexadecimal, IPv4, MAC) and the two sliders against a
// connected simulated reader; the reader's write log is the oracle.
#include "ControlsFixture.h"

#include "UnitCentralWidget/Controls/Control.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

#include <climits>

using ctltest::Page;
using ctltest::Rig;

// Drives a line edit control and an integer and a floating-point slider control through real
// widgets and checks what reaches a simulated reader. A widget test builds a row on a Page, binds
// it with init(), fills it with readCameraValue(), then acts on the widget and compares
// rig.writes() with the expected "feature=value" entries. Reading first matters, because it sets
// the ranges and the value that later edits are compared with. Changes from another client come in
// through updateParam() or a further read and must show up without being written back. The
// conversion helpers are tested directly, without a reader.
class TestTextControls : public QObject {
    Q_OBJECT
private slots:
    void intTextForms_data();
    void intTextForms();
    void parseRejects_data();
    void parseRejects();
    void lineEditWrites_data();
    void lineEditWrites();
    void returnThenFocusOutWritesOnce();
    void stringUpdateAndRefusal();
    void sliderScaling_data();
    void sliderScaling();
    void intSlider();
    void floatSlider();
    void floatMinimumRaised();
    void bigRangesClamped();
    void lockWritesOnReleaseOnly();
    void wheelIgnored();
};

void TestTextControls::intTextForms_data()
{
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<int>("rep");
    QTest::addColumn<QString>("text");
    // Zero is shown as a bare "0", while 255 gets the "0x" prefix and capital digits.
    QTest::newRow("hex zero") << 0LL << 4 << "0";
    QTest::newRow("hex 255") << 255LL << 4 << "0xFF";
    // One byte per field, highest first: C0 A8 01 01 gives 192.168.1.1. The cast matches the
    // column type, which QFETCH needs to be exact.
    QTest::newRow("ip") << qlonglong(0xC0A80101) << 5 << "192.168.1.1";
    QTest::newRow("mac") << 0x0A1B2C3D4E5FLL << 6 << "0A:1B:2C:3D:4E:5F";
    QTest::newRow("mac leading zeros") << 0x1LL << 6 << "00:00:00:00:00:01";
}

void TestTextControls::intTextForms()
{
    QFETCH(qlonglong, value);
    QFETCH(int, rep);
    QFETCH(QString, text);
    QCOMPARE(CLineEditControl::formatInt(value, rep), text);
    // No row holds -1, so a parse that reports success without storing a result fails the
    // comparison.
    int64_t back = -1;
    QVERIFY(CLineEditControl::parseInt(text, rep, back));
    QCOMPARE(back, static_cast<int64_t>(value));
}

void TestTextControls::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rep");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("value");
    // Input is looser than output: lower case and a missing prefix are accepted, although
    // formatInt() would write this value as "0xFF".
    QTest::newRow("hex lower") << "ff" << 4 << true << 255LL;
    QTest::newRow("hex prefixed") << "0xff" << 4 << true << 255LL;
    QTest::newRow("hex junk") << "xyz" << 4 << false << 0LL;
    QTest::newRow("hex empty") << "" << 4 << false << 0LL;
    QTest::newRow("hex prefix only") << "0x" << 4 << false << 0LL;
    QTest::newRow("mac plain") << "0a1b2c3d4e5f" << 6 << true << 0x0A1B2C3D4E5FLL;
    QTest::newRow("mac dashes") << "0A-1B-2C-3D-4E-5F" << 6 << true << 0x0A1B2C3D4E5FLL;
    QTest::newRow("mac short") << "0A:1B:2C:3D:4E" << 6 << false << 0LL;
    // Colons alone or dashes alone are fine, and so is no separator, but the two kinds may not be
    // mixed in one address.
    QTest::newRow("mac mixed separators") << "0A:1B-2C:3D:4E:5F" << 6 << false << 0LL;
    QTest::newRow("mac not hex") << "0A:1B:2C:3D:4E:5G" << 6 << false << 0LL;
    QTest::newRow("ip field above 255") << "192.168.1.256" << 5 << false << 0LL;
    QTest::newRow("ip three fields") << "10.0.1" << 5 << false << 0LL;
}

void TestTextControls::parseRejects()
{
    QFETCH(QString, text);
    QFETCH(int, rep);
    QFETCH(bool, ok);
    QFETCH(qlonglong, value);
    int64_t parsed = 0;
    QCOMPARE(CLineEditControl::parseInt(text, rep, parsed), ok);
    // The value of a refused row is a filler, so it is compared for accepted text alone.
    if (ok)
        QCOMPARE(parsed, static_cast<int64_t>(value));
}

void TestTextControls::lineEditWrites_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<int>("rep");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("after");   // line edit text after the commit
    QTest::addColumn<QString>("message"); // message box text, "" none
    // An accepted entry stays as typed: the edit keeps "ff" and is not reformatted to "0xFF".
    QTest::newRow("hex lower case") << "TestHexInt" << 4 << "0x1234" << "ff" << QStringList{"TestHexInt=255"} << "ff" << "";
    QTest::newRow("hex prefixed") << "TestHexInt" << 4 << "0x1234" << "0xff" << QStringList{"TestHexInt=255"} << "0xff" << "";
    // A refused number writes nothing, shows one message and puts the previous text back.
    QTest::newRow("hex junk refused") << "TestHexInt" << 4 << "0x1234" << "zz" << QStringList() << "0x1234"
                                      << "Failed to set property value, please check!";
    // 0x10000 is valid hexadecimal (65536), so this row reaches the range check, unlike the junk
    // row before it.
    QTest::newRow("hex out of range refused") << "TestHexInt" << 4 << "0x1234" << "0x10000" << QStringList() << "0x1234"
                                              << "Failed to set property value, please check!";
    // The address is written as one number: 10 * 16777216 + 1 * 65536 + 2 * 256 + 3 = 167838211.
    QTest::newRow("ipv4") << "NTPServerIPAddress" << 5 << "127.0.0.1" << "10.1.2.3"
                          << QStringList{"NTPServerIPAddress=167838211"} << "10.1.2.3" << "";
    QTest::newRow("ipv4 refused") << "NTPServerIPAddress" << 5 << "127.0.0.1" << "10.1.2.300" << QStringList()
                                  << "127.0.0.1" << "please enter valid IP Address";
    // The typed address is one above the one shown, since the last byte goes from 5F to 60; the
    // write carries all six bytes as one decimal number.
    QTest::newRow("mac round trip") << "TestMacInt" << 6 << "0A:1B:2C:3D:4E:5F" << "0A:1B:2C:3D:4E:60"
                                    << QStringList{"TestMacInt=11111822610016"} << "0A:1B:2C:3D:4E:60" << "";
    QTest::newRow("mac refused") << "TestMacInt" << 6 << "0A:1B:2C:3D:4E:5F" << "0A:1B" << QStringList()
                                 << "0A:1B:2C:3D:4E:5F" << "Failed to set property value, please check!";
    QTest::newRow("unchanged writes nothing") << "TestHexInt" << 4 << "0x1234" << "0x1234" << QStringList() << "0x1234" << "";
    QTest::newRow("string") << "CmdTriggerString" << 7 << "start" << "go" << QStringList{"CmdTriggerString=go"} << "go" << "";
}

void TestTextControls::lineEditWrites()
{
    QFETCH(QString, feature);
    QFETCH(int, rep);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QStringList, writes);
    QFETCH(QString, after);
    QFETCH(QString, message);
    Rig rig;
    QVERIFY(rig.device);
    QStringList texts;
    // The label texts are copied while the dialog exists, so the message can still be checked
    // after it has closed.
    testsupport::RecordingAnswerer answerer([&texts](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        return 0x400;
    });
    Page page;
    QLabel* label = nullptr;
    auto* edit = page.row<QLineEdit>(feature, &label);
    page.show();
    CLineEditControl control(3, false, &page);
    // Representation 7 marks the string row, so the flag before it is true for the numeric rows
    // and false for that one.
    QVERIFY(control.init(rig.device, feature, label, edit, nullptr, rep != 7, rep));
    QVERIFY(control.readCameraValue());
    QCOMPARE(edit->text(), shown);
    QVERIFY(rig.writes().isEmpty());
    // setText() does not emit editingFinished, so nothing is committed until the Return key below.
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rig.writes(), writes);
    QCOMPARE(edit->text(), after);
    QCOMPARE(answerer.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(texts.join('|').contains(message), qPrintable(texts.join('|')));
}

// QLineEdit emits editingFinished on Return and again when it loses the focus, so one entry can be
// reported twice. The control has to notice that the text was already written.
void TestTextControls::returnThenFocusOutWritesOnce()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* edit = page.row<QLineEdit>("CmdTriggerString", &label);
    auto* other = new QLineEdit(&page);
    page.layout()->addWidget(other);
    page.show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&page));
    CLineEditControl control(3, false, &page);
    control.init(rig.device, "CmdTriggerString", label, edit, nullptr, false, 7);
    QVERIFY(control.readCameraValue());
    edit->setFocus();
    edit->setText("trigger");
    QTest::keyClick(edit, Qt::Key_Return);
    // The event is sent straight to the edit and handled before sendEvent() returns, so the result
    // does not depend on the window system moving the focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    QCOMPARE(rig.writes(), QStringList{"CmdTriggerString=trigger"});
    QFocusEvent again(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &again);
    QCOMPARE(rig.writes().size(), 1);
}

void TestTextControls::stringUpdateAndRefusal()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* edit = page.row<QLineEdit>("CmdTriggerString", &label);
    page.show();
    CLineEditControl control(3, false, &page);
    control.init(rig.device, "CmdTriggerString", label, edit, nullptr, false, 7);
    QVERIFY(control.readCameraValue());
    QCOMPARE(edit->maxLength(), 32);
    // The message stands for a change made by another client; handing it to updateParam() must
    // refresh the text without a write.
    CRvMessagePtr m = rig.otherClient("CmdTriggerString", "other");
    QVERIFY(m);
    control.updateParam(m);
    QCOMPARE(edit->text(), QStringLiteral("other"));
    QVERIFY(rig.writes().isEmpty());
    // Refusal is switched on after the update, so "other" is the last good value when "mine" is
    // turned down.
    rig.cam->setFeatureWriteRefused("CmdTriggerString", true);
    LogCapture log;
    edit->setText("mine");
    control.onEditingFinished();
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] set CmdTriggerString mine fail"), 1);
    // The last value stays at what the reader holds, while the edit keeps the typed text. The
    // refused numeric rows of lineEditWrites() differ here: they restore the old text.
    QCOMPARE(control.lastValue(), QStringLiteral("other"));
    QCOMPARE(edit->text(), QStringLiteral("mine"));
}

void TestTextControls::sliderScaling_data()
{
    QTest::addColumn<qlonglong>("increment");
    QTest::addColumn<qlonglong>("step");
    QTest::newRow("zero counts as one") << 0LL << 1LL;
    QTest::newRow("negative counts as one") << -4LL << 1LL;
    QTest::newRow("positive kept") << 4LL << 4LL;
}

// A step below 1 would be useless as a divisor or a spin step, so zero and negative increments
// become 1. The conversions after it do not depend on the row.
void TestTextControls::sliderScaling()
{
    QFETCH(qlonglong, increment);
    QFETCH(qlonglong, step);
    QCOMPARE(tavrin::sliderStep(increment), static_cast<int64_t>(step));
    QCOMPARE(tavrin::clampToInt(5000000000LL), INT_MAX);
    QCOMPARE(tavrin::clampToInt(-5000000000LL), INT_MIN);
    // 1e9 is 1e10 tenths, far above INT_MAX (2147483647), so the result stops at the limit instead
    // of overflowing.
    QCOMPARE(tavrin::tenthsToInt(1e9), INT_MAX);
    QCOMPARE(tavrin::tenthsToInt(-1e9), INT_MIN);
    QCOMPARE(tavrin::tenthsToInt(12.34), 123);
    // -0.25 is -2.5 tenths and must give -2; rounding down or rounding half away from zero would
    // both give -3.
    QCOMPARE(tavrin::tenthsToInt(-0.25), -2);
}

namespace {
struct IntRow {
    QSlider* slider;
    QSpinBox* spin;
};
// Puts a slider and a spin box for the same feature side by side. The row widget is the spin box's
// parent and deletes it, so callers must not.
IntRow intRow(Page& page, const QString& name, QLabel** label)
{
    QWidget* row = nullptr;
    auto* slider = page.row<QSlider>(name, label, &row);
    slider->setOrientation(Qt::Horizontal);
    auto* spin = new QSpinBox(row);
    row->layout()->addWidget(spin);
    return {slider, spin};
}
struct FloatRow {
    QSlider* slider;
    QDoubleSpinBox* spin;
};
FloatRow floatRow(Page& page, const QString& name, QLabel** label)
{
    QWidget* row = nullptr;
    auto* slider = page.row<QSlider>(name, label, &row);
    slider->setOrientation(Qt::Horizontal);
    auto* spin = new QDoubleSpinBox(row);
    row->layout()->addWidget(spin);
    return {slider, spin};
}
} // namespace

// The slider counts steps, not values. With an increment of 4, the value 20 is position 5 and the
// maximum position 25 stands for 100.
void TestTextControls::intSlider()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    IntRow r = intRow(page, "TestStepInt", &label);
    // Constructed with false, the control writes as soon as the value changes. It is declared
    // after the rig and the page, so it is destroyed before the widgets it uses.
    CSliderIntControl control(false);
    control.init(rig.device, "TestStepInt", label, r.slider, r.spin);
    // The step is already set by init(), before any value has been read.
    QCOMPARE(r.spin->singleStep(), 4);
    QVERIFY(control.readCameraValue());
    QCOMPARE(r.slider->minimum(), 0);
    QCOMPARE(r.slider->maximum(), 25);
    QCOMPARE(r.slider->value(), 5);
    QCOMPARE(r.spin->value(), 20);
    QVERIFY(rig.writes().isEmpty());
    // Position 7 times the increment 4 gives the 28 that is written.
    r.slider->setValue(7);
    QCOMPARE(rig.writes(), QStringList{"TestStepInt=28"});
    // An update follows without writing back.
    rig.clearWrites();
    CRvMessagePtr m = rig.otherClient("TestStepInt", "40");
    QVERIFY(m);
    control.updateParam(m);
    // 40 / 4 = 10: the update moves both widgets, and their change signals must not come back as a
    // write.
    QCOMPARE(r.slider->value(), 10);
    QCOMPARE(r.spin->value(), 40);
    QVERIFY(rig.writes().isEmpty());
}

// The slider works in tenths, so 12.34 is position 123, while the spin box keeps the full value.
void TestTextControls::floatSlider()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    FloatRow r = floatRow(page, "TestBigFloat", &label);
    page.show();
    CSliderDoubleControl control(true);
    control.init(rig.device, "TestBigFloat", label, r.slider, r.spin);
    QVERIFY(control.readCameraValue());
    QCOMPARE(r.slider->value(), 123);
    QCOMPARE(r.spin->value(), 12.34);
    QVERIFY(rig.writes().isEmpty());
    // Pressing and releasing without a move still commits. The value is taken from the slider's
    // position, 123 tenths, so 12.3 is written.
    r.slider->setSliderDown(true);
    r.slider->setSliderDown(false);
    QCOMPARE(rig.writes(), QStringList{"TestBigFloat=12.3"});
}

void TestTextControls::floatMinimumRaised()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    FloatRow r = floatRow(page, "TestBigFloat", &label);
    CSliderDoubleControl control(false);
    control.init(rig.device, "TestBigFloat", label, r.slider, r.spin);
    QVERIFY(control.readCameraValue());
    // 0.1 lies below the feature's minimum of 0.5, so the minimum is sent in its place.
    control.setValue(0.1);
    QCOMPARE(rig.writes(), QStringList{"TestBigFloat=0.5"});
}

// Both widgets hold int positions, so feature limits beyond INT_MAX must be cut to it rather than
// wrap to a negative range. Cutting the range must not write anything either.
void TestTextControls::bigRangesClamped()
{
    Rig rig;
    Page page;
    QLabel* il = nullptr;
    IntRow ir = intRow(page, "TestBigInt", &il);
    CSliderIntControl intControl(true);
    intControl.init(rig.device, "TestBigInt", il, ir.slider, ir.spin);
    QVERIFY(intControl.readCameraValue());
    QCOMPARE(ir.spin->maximum(), INT_MAX);
    QCOMPARE(ir.slider->maximum(), INT_MAX);
    QLabel* fl = nullptr;
    FloatRow fr = floatRow(page, "TestBigFloat", &fl);
    CSliderDoubleControl floatControl(true);
    floatControl.init(rig.device, "TestBigFloat", fl, fr.slider, fr.spin);
    QVERIFY(floatControl.readCameraValue());
    QCOMPARE(fr.slider->maximum(), INT_MAX);
    // The lower limit is in tenths as well: 5 stands for 0.5.
    QCOMPARE(fr.slider->minimum(), 5);
    QVERIFY(fr.spin->maximum() <= 2147483647.0);
    QVERIFY(rig.writes().isEmpty());
}

void TestTextControls::lockWritesOnReleaseOnly()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    IntRow r = intRow(page, "TestStepInt", &label);
    page.show();
    // Constructed with true, the control holds writes back until the slider is released.
    CSliderIntControl control(true);
    control.init(rig.device, "TestStepInt", label, r.slider, r.spin);
    QVERIFY(control.readCameraValue());
    r.slider->setSliderDown(true); // pressed
    r.slider->setValue(3);
    r.slider->setValue(9);
    // Neither position passed during the drag has been sent.
    QVERIFY(rig.writes().isEmpty());
    // While held, periodic reads leave the slider alone.
    QVERIFY(rig.cam->setValueFromOtherClient("TestStepInt", "80"));
    QVERIFY(control.readCameraValue());
    QCOMPARE(r.slider->value(), 9);
    // Release sends the final position once, 9 * 4 = 36, which replaces the 80 set by the other
    // client. The read after it therefore finds 36.
    r.slider->setSliderDown(false); // released
    QCOMPARE(rig.writes(), QStringList{"TestStepInt=36"});
    QVERIFY(control.readCameraValue());
    QCOMPARE(r.slider->value(), 9);
    QCOMPARE(r.spin->value(), 36);
}

void TestTextControls::wheelIgnored()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    IntRow r = intRow(page, "TestStepInt", &label);
    page.show();
    CSliderIntControl control(false);
    control.init(rig.device, "TestStepInt", label, r.slider, r.spin);
    QVERIFY(control.readCameraValue());
    // The casts give both list entries one type, without which the loop could not deduce it.
    for (QWidget* w : {static_cast<QWidget*>(r.slider), static_cast<QWidget*>(r.spin)}) {
        // An angle delta of 120 is one notch of a common wheel, enough to move an ordinary slider
        // or spin box.
        QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
    }
    QCOMPARE(r.slider->value(), 5);
    QCOMPARE(r.spin->value(), 20);
    QVERIFY(rig.writes().isEmpty());
}

// Widgets need a QApplication, which this macro creates; the include after it brings in the
// meta-object code for a class declared in a source file.
QTEST_MAIN(TestTextControls)
#include "tst_controls_text.moc"
