// Soft keyboard of the output-template line edits and the code angle filter
// pop-up against a connected simulated reader.
#include "ControlsFixture.h"

#include "UnitCentralWidget/Dialogs/CodeAngleFilterDlg.h"
#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Dialogs/PopupPlacement.h"
#include "UnitCentralWidget/Dialogs/UndisplayCharKeyDlg.h"

#include "LogicProcessor/Core/Preferences.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

using ctltest::Page;
using ctltest::Rig;

namespace {
// Drives the soft keyboard and the code angle filter pop-up, both alone and through the controls
// that open them. Keys are found by the text they insert, kept as user data on each button, so the
// look-up does not depend on captions that change with the language; it gives null when no key
// matches. Camera tests start from a Rig with an empty write log, act on a widget and compare the
// log. Its order matters, because a direction has to be selected before its angle or switch is
// written.
QToolButton* keyFor(CUndisplayCharKeyDlg& dlg, const QString& inserted)
{
    for (QToolButton* b : dlg.findChildren<QToolButton*>()) {
        // The static_cast is valid only as long as slot 0 of each tool button holds a CDatabind or
        // nothing. Buttons without user data are skipped.
        auto* bind = static_cast<CDatabind*>(b->userData(0));
        if (bind && bind->insertedText == inserted)
            return b;
    }
    return nullptr;
}
} // namespace

class TestControlDialogs : public QObject {
    Q_OBJECT
private slots:
    void keySets_data();
    void keySets();
    void resultKeysSendContent();
    void eraseAndClose();
    void focusOutAndKeypadEnterClose();
    void placement_data();
    void placement();
    void lineEditWithKeyboard();
    void angleFilterLoads();
    void angleFilterWrites();
    void angleFilterWideRangeAndReopen();
    void angleFilterWithoutSelector();
    void angleFilterFromComboTool();
};

// The key counts include Close. Kind 1 has six placeholders, four control characters and Close,
// which makes 11; kind 2 has nine fields, the same four and Close, which makes 14. A kind outside
// these gives an empty grid and not an error.
void TestControlDialogs::keySets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QString>("firstChinese");
    QTest::newRow("control characters") << 0 << 6 << QStringList{"STX", "ETX", "LF", "CR", "←", "Close"}
                                        << QString::fromUtf8("正文开始\n(STX)");
    QTest::newRow("result placeholders")
        << 1 << 11
        << QStringList{"CodeContent", "CodeType", "Coordinate", "CenterXY", "Angle", "CodeQuality", "STX", "ETX", "CR", "LF", "Close"}
        << QString::fromUtf8("码内容\n(CodeContent)");
    QTest::newRow("device information")
        << 2 << 14
        << QStringList{"TimeStamp", "GroupId", "FrameId", "CodeNum", "ReadStatus", "MacAddr", "SN", "UserId", "IPAddr",
                       "STX", "ETX", "CR", "LF", "Close"}
        << QString::fromUtf8("时间戳\n(TimeStamp)");
    QTest::newRow("other kind has no keys") << 5 << 0 << QStringList() << QString();
}

void TestControlDialogs::keySets()
{
    QFETCH(int, kind);
    QFETCH(int, keys);
    QFETCH(QStringList, english);
    QFETCH(QString, firstChinese);
    // Created before applySkin, which opens the style sheet by a path relative to the current
    // folder.
    testsupport::ScratchProgramFolder program;
    ctltest::applySkin();
    CUndisplayCharKeyDlg dlg(nullptr, kind);
    QCOMPARE(dlg.objectName(), QStringLiteral("CUndisplayCharKeyDlg"));
    auto* grid = dlg.findChild<QGridLayout*>();
    QVERIFY(grid);
    QCOMPARE(grid->count(), keys);
    QStringList captions;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        // Keys fill rows of four: index 6 belongs in row 6 / 4 = 1 and column 6 % 4 = 2.
        QCOMPARE(row, i / 4);
        QCOMPARE(col, i % 4);
    }
    // itemAt(i) is null past the last key and is dereferenced here, so uses of this helper are
    // guarded by the key count.
    auto buttonAt = [grid](int i) { return qobject_cast<QToolButton*>(grid->itemAt(i)->widget()); };
    // Read before any call of retranslateKeys, so this pins the captions a new dialog starts with.
    if (keys)
        QCOMPARE(buttonAt(0)->text(), firstChinese);
    dlg.retranslateKeys("english");
    for (int i = 0; i < keys; ++i)
        captions << buttonAt(i)->text();
    QCOMPARE(captions, english);
    // Going back to the first language shows that a retranslation can be repeated and does not use
    // up the captions.
    dlg.retranslateKeys("chinese");
    if (keys)
        QCOMPARE(buttonAt(0)->text(), firstChinese);
    if (keys)
        QVERIFY(!testsupport::saveScreen(&dlg, QStringLiteral("controls_keyboard_kind%1").arg(kind)).isEmpty());
}

void TestControlDialogs::resultKeysSendContent()
{
    CUndisplayCharKeyDlg dlg(nullptr, 1);
    QSignalSpy spy(&dlg, &CUndisplayCharKeyDlg::sendContentSig);
    // Keys append to this text, and each click sends the whole content and not just the key's own
    // part. The first signal therefore carries ID:<CodeContent>, and the second the same text with
    // one more piece at its end.
    dlg.setContent("ID:");
    keyFor(dlg, "<CodeContent>")->click();
    // The doubled backslash is C++ escaping. The key inserts the four visible characters
    // backslash, x, 0 and D, not a carriage return byte.
    keyFor(dlg, "\\x0D")->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ID:<CodeContent>"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("ID:<CodeContent>\\x0D"));
    QCOMPARE(spy.at(1).at(0).toString().right(4).size(), 4);
}

void TestControlDialogs::eraseAndClose()
{
    CUndisplayCharKeyDlg dlg(nullptr, 0);
    QSignalSpy spy(&dlg, &CUndisplayCharKeyDlg::sendContentSig);
    QToolButton* erase = keyFor(dlg, CUndisplayCharKeyDlg::eraseCode());
    QVERIFY(erase);
    QCOMPARE(erase->property("keyButton").toInt(), 1);
    erase->click(); // empty: nothing
    QCOMPARE(spy.count(), 0);
    keyFor(dlg, "\\x02")->click();
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("\\x02"));
    erase->click();
    // Erase removes one character and not one whole key: the four characters inserted above shrink
    // to three.
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("\\x0"));
    dlg.show();
    // Closing clears the content without sending it; a signal with an empty text would wipe the
    // field of whoever is listening.
    const int before = spy.count();
    keyFor(dlg, CUndisplayCharKeyDlg::closeCode())->click();
    QCOMPARE(spy.count(), before);
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.content().isEmpty());
}

void TestControlDialogs::focusOutAndKeypadEnterClose()
{
    CUndisplayCharKeyDlg dlg(nullptr, 0);
    dlg.setContent("abc");
    dlg.show();
    // Sent by hand, so the test does not depend on the window system moving the focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&dlg, &out);
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.content().isEmpty());
    dlg.setContent("abc");
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Return); // the main Return key does not close
    QVERIFY(dlg.isVisible());
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return, which is how the
    // dialog can tell them apart.
    QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!dlg.isVisible());
}

// Each axis is decided by itself. The pop-up goes 20 pixels past the cursor if it fits there,
// otherwise its far edge ends 20 pixels before the cursor. At the right edge 900 + 20 + 200 = 1120
// exceeds 1000, so x becomes 900 - 20 - 200 = 680. In the last row 780 + 20 + 200 is exactly 1000,
// which still counts as fitting.
void TestControlDialogs::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // Pop-up 200 x 100 on a 1000 x 800 desktop.
    QTest::newRow("room on both axes") << QPoint(100, 100) << QPoint(120, 120);
    QTest::newRow("right edge") << QPoint(900, 100) << QPoint(680, 120);
    QTest::newRow("bottom edge") << QPoint(100, 750) << QPoint(120, 630);
    QTest::newRow("corner") << QPoint(990, 790) << QPoint(770, 670);
    QTest::newRow("exactly fits") << QPoint(780, 680) << QPoint(800, 700);
}

void TestControlDialogs::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(tavrin::placeBesideCursor(cursor, QSize(200, 100), QSize(1000, 800)), expected);
}

void TestControlDialogs::lineEditWithKeyboard()
{
    Rig rig;
    QVERIFY(rig.device);
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* edit = page.row<QLineEdit>("CmdTriggerString", &label, &row);
    auto* button = new QToolButton(row);
    button->setObjectName("btnKeyboard");
    row->layout()->addWidget(button);
    page.show();
    CLineEditControl control(1, false, &page);
    control.init(rig.device, "CmdTriggerString", label, edit, button, false, 7);
    // Reading first puts the camera's text into the line edit; the keyboard then opens with that
    // text as its content.
    QVERIFY(control.readCameraValue());
    CUndisplayCharKeyDlg* dlg = control.keyboardDialog();
    QVERIFY(dlg);
    QCOMPARE(dlg->parentWidget(), &page);
    button->click();
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->content(), QStringLiteral("start"));
    keyFor(*dlg, "<CodeContent>")->click();
    keyFor(*dlg, "\\x0D")->click();
    // Each key writes the complete text to the camera at once, so two keys give two writes and no
    // confirmation is needed.
    QCOMPARE(rig.writes(), (QStringList{"CmdTriggerString=start<CodeContent>", "CmdTriggerString=start<CodeContent>\\x0D"}));
    QCOMPARE(edit->text(), QStringLiteral("start<CodeContent>\\x0D"));
    keyFor(*dlg, CUndisplayCharKeyDlg::closeCode())->click();
    // Close empties the keyboard's own content, but that must not reach the line edit or the
    // camera, so the text and the two writes stay as they were.
    QCOMPARE(edit->text(), QStringLiteral("start<CodeContent>\\x0D"));
    QCOMPARE(rig.writes().size(), 2);
    // Language follows the configuration on retranslate.
    CConfiguration::instance()->languageFolder = "english";
    control.retranslateUi();
    QCOMPARE(keyFor(*dlg, "<CodeContent>")->text(), QStringLiteral("CodeContent"));
    // Without a keyboard kind there is no dialog.
    CLineEditControl plain(3, false, &page);
    QVERIFY(!plain.keyboardDialog());
}

namespace {
// Object names join the feature and the direction, as in spin_CodeAngleDirect_90. A name that
// matches nothing gives null.
QDoubleSpinBox* spin(CCodeAngleFilterDlg& dlg, const char* feature, const char* dir)
{
    return dlg.findChild<QDoubleSpinBox*>(QStringLiteral("spin_%1_%2").arg(feature, dir));
}
QToolButton* button(CCodeAngleFilterDlg& dlg, const char* dir)
{
    return dlg.findChild<QToolButton*>(QStringLiteral("btn_filterEnable_%1").arg(dir));
}
QFrame* frame(CCodeAngleFilterDlg& dlg, const char* dir)
{
    return dlg.findChild<QFrame*>(QStringLiteral("frame_filter_%1").arg(dir));
}
} // namespace

void TestControlDialogs::angleFilterLoads()
{
    Rig rig;
    QVERIFY(rig.device);
    CCodeAngleFilterDlg dlg;
    dlg.setDevice(rig.device);
    dlg.show();
    // The angles of a direction can be read only while it is selected, so loading writes the
    // selector four times and nothing else.
    QCOMPARE(rig.writes(), (QStringList{"CodeAngleFilterSelector=0", "CodeAngleFilterSelector=90",
                                        "CodeAngleFilterSelector=180", "CodeAngleFilterSelector=270"}));
    for (const char* dir : {"0", "180", "270"}) {
        QVERIFY(!button(dlg, dir)->isChecked());
        // The frame of a direction follows its switch: hidden while the filter is off, shown while
        // it is on.
        QVERIFY(frame(dlg, dir)->isHidden());
        QCOMPARE(button(dlg, dir)->property("Enable").toInt(), 0);
    }
    QVERIFY(button(dlg, "90")->isChecked());
    QCOMPARE(button(dlg, "90")->property("Enable").toInt(), 1);
    QVERIFY(frame(dlg, "90")->isVisible());
    QCOMPARE(spin(dlg, "CodeAngleDirect", "90")->value(), 12.5);
    QCOMPARE(spin(dlg, "CodeAngleInverse", "90")->value(), 8.0);
    // This reader allows 45 degrees, while the G1 reader in angleFilterWideRangeAndReopen gives
    // 90, so the limit is not a constant of the dialog.
    QCOMPARE(spin(dlg, "CodeAngleDirect", "90")->maximum(), 45.0);
    QVERIFY(!testsupport::saveScreen(&dlg, "controls_angle_filter").isEmpty());
}

void TestControlDialogs::angleFilterWrites()
{
    Rig rig;
    CCodeAngleFilterDlg dlg;
    dlg.setDevice(rig.device);
    dlg.show();
    // Drops the four selector writes of the loading, so the next list holds the click alone.
    rig.clearWrites();
    button(dlg, "180")->click();
    // Loading left the selector at 270. Without the selector write in front, the switch of that
    // direction would change instead of the one for 180.
    QCOMPARE(rig.writes(), (QStringList{"CodeAngleFilterSelector=180", "CodeAngleFilterEnable=true"}));
    QVERIFY(frame(dlg, "180")->isVisible());
    rig.clearWrites();
    spin(dlg, "CodeAngleInverse", "90")->setValue(20);
    QCOMPARE(rig.writes(), (QStringList{"CodeAngleFilterSelector=90", "CodeAngleInverse=20"}));
    rig.clearWrites();
    button(dlg, "90")->click(); // off: the angles stay untouched
    QCOMPARE(rig.writes(), (QStringList{"CodeAngleFilterSelector=90", "CodeAngleFilterEnable=false"}));
    QVERIFY(frame(dlg, "90")->isHidden());
    // A refused selector write skips the change.
    rig.cam->setFeatureWriteRefused("CodeAngleFilterSelector", true);
    rig.clearWrites();
    // The selector still stands at 90 from the click before, so sending the angle anyway would
    // change the wrong direction.
    spin(dlg, "CodeAngleDirect", "180")->setValue(5);
    QVERIFY(rig.writes().isEmpty());
    // Escape closes.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void TestControlDialogs::angleFilterWideRangeAndReopen()
{
    Rig rig("SimReader-G1.json");
    QVERIFY(rig.device);
    // The selector goes first, because the enable value set next applies to the direction selected
    // at that moment.
    QVERIFY(rig.cam->setValueFromOtherClient("CodeAngleFilterSelector", "0"));
    QVERIFY(rig.cam->setValueFromOtherClient("CodeAngleFilterEnable", "true"));
    CCodeAngleFilterDlg dlg;
    dlg.setDevice(rig.device);
    dlg.show();
    QCOMPARE(spin(dlg, "CodeAngleDirect", "0")->maximum(), 90.0);
    QCOMPARE(spin(dlg, "CodeAngleDirect", "0")->value(), 60.0);
    dlg.close();
    // Loading the dialog moved the selector on, so direction 0 is selected again before its angle
    // is changed.
    QVERIFY(rig.cam->setValueFromOtherClient("CodeAngleFilterSelector", "0"));
    QVERIFY(rig.cam->setValueFromOtherClient("CodeAngleDirect", "75"));
    dlg.show();
    // The angle changed from 60 to 75 while the dialog was closed, so showing it must read the
    // camera again and not reuse the old values.
    QCOMPARE(spin(dlg, "CodeAngleDirect", "0")->value(), 75.0);
}

void TestControlDialogs::angleFilterWithoutSelector()
{
    Rig rig;
    CCodeAngleFilterDlg dlg;
    // A camera that does not list the selector: nothing loaded, nothing written.
    rig.cam->setFeatureAvailable("CodeAngleFilterSelector", false);
    dlg.setDevice(rig.device);
    dlg.show();
    button(dlg, "0")->click();
    spin(dlg, "CodeAngleDirect", "0")->setValue(3);
    QVERIFY(rig.writes().isEmpty());
    // The switch still opens its frame on screen, although nothing can be sent without the
    // selector.
    QVERIFY(frame(dlg, "0")->isVisible());
}

void TestControlDialogs::angleFilterFromComboTool()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* combo = page.row<QComboBox>("CodeAngleFilterSelector", &label, &row);
    auto* tool = new QToolButton(row);
    row->layout()->addWidget(tool);
    page.show();
    CComboBoxControl control(false);
    QVERIFY(control.init(rig.device, "CodeAngleFilterSelector", label, combo, tool));
    QVERIFY(control.readCameraValue());
    // For this feature the combo box gives way to the tool button, which opens the pop-up for all
    // directions.
    QVERIFY(combo->isHidden());
    // Neither init nor reading creates the dialog; it comes into being with the first click.
    QVERIFY(!control.angleFilterDialog());
    tool->click();
    CCodeAngleFilterDlg* dlg = control.angleFilterDialog();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    // Having no parent, it is a window of its own and is not deleted along with the page.
    QVERIFY(!dlg->parentWidget());
    dlg->close();
    tool->click();
    // A second click must show the same object again, so closing the dialog may hide it but not
    // destroy it.
    QCOMPARE(control.angleFilterDialog(), dlg);
}

QTEST_MAIN(TestControlDialogs)
#include "tst_controls_dialogs.moc"
