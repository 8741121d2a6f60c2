// Check box, combo box, radio buttons, push button, labels and their
// selector-bound variants against a connected simulated reader; the reader's
// write log is the oracle for what reached the camera.
#include "ControlsFixture.h"

#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Controls/ControlWithDepend.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QWheelEvent>

using ctltest::Page;
using ctltest::Rig;


// Every test builds its own simulated reader, and its values and write log start fresh there. The
// usual path is to create a row on a page, bind a control to it with init(), fill it with
// readCameraValue(), then either act on the widget or hand a message to updateParam(), and compare
// the log. Qt Test runs initTestCase() first and then the slots in declaration order, calling a
// test once per row of its _data() function.
class TestControlKinds : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy keeps signal arguments as QVariants, which needs the device pointer type known to
    // the meta type system. pushButton() later reads the pointer back out of the spy with
    // value<CRvDevicePtr>().
    void initTestCase() { qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr"); }
    void checkBox_data();
    void checkBox();
    void comboBox_data();
    void comboBox();
    void comboMissingSymbolAndWheel();
    void readOnlyTwoEntryEnum();
    void radioButtons();
    void pushButton_data();
    void pushButton();
    void updatesOfOtherNamesAndTypes();
    void labelsAndElision();
    void captionConfigSuffix();
    void dependReadAndWrite_data();
    void dependReadAndWrite();
    void dependUpdates();
    void dependRegularExpShows();
    void dependRefusedSelector();
    void dependDisplayName();
    void pageScreen();
};

// ---------------------------------------------------------------- check box

void TestControlKinds::checkBox_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("setup");  // "", "refuse", "disconnect"
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("writes");
    // A row that leaves this empty makes no check of the log at all, so it does not prove that
    // nothing was logged.
    QTest::addColumn<QString>("logged");
    QTest::newRow("read only shows") << "OcrEnable" << "" << false << true << QStringList() << "";
    QTest::newRow("user click writes") << "OcrEnable" << "" << true << true << QStringList{"OcrEnable=true"} << "";
    // A refused write must not appear in the write log, and the control must report it in exactly
    // one matching error line.
    QTest::newRow("refused write logged") << "OcrEnable" << "refuse" << true << true << QStringList()
                                          << "[ERROR] set OcrEnable 2 fail";
    QTest::newRow("not connected writes nothing") << "OcrEnable" << "disconnect" << true << true << QStringList() << "";
    QTest::newRow("missing feature hides") << "NoSuchFeature" << "" << false << false << QStringList() << "";
    // TestStepInt exists as an integer feature, so this row covers a name that is found but whose
    // type does not fit a check box.
    QTest::newRow("wrong type hides") << "TestStepInt" << "" << false << false << QStringList() << "";
}

void TestControlKinds::checkBox()
{
    QFETCH(QString, feature);
    QFETCH(QString, setup);
    QFETCH(bool, click);
    QFETCH(bool, shown);
    QFETCH(QStringList, writes);
    QFETCH(QString, logged);
    Rig rig;
    QVERIFY(rig.device);
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* box = page.row<QCheckBox>(feature, &label, &row);
    // isVisible() is true only when all ancestors are shown too, so the page must be on screen
    // before the row's visibility can be compared.
    page.show();
    CCheckBoxControl control(false);
    // init() has to succeed in all rows, even for a feature that does not exist or has the wrong
    // type. It is the read that finds this out, returns false and hides the row.
    QVERIFY(control.init(rig.device, feature, label, box));
    QCOMPARE(control.readCameraValue(), shown);
    QCOMPARE(control.isShown(), shown);
    QCOMPARE(row->isVisible(), shown);
    // Filling the box from the camera changes the widget, and that change must not come back to
    // the camera as a write.
    QVERIFY2(rig.writes().isEmpty(), qPrintable(rig.writes().join(',')));
    // The refusal is set after the first read, so the row starts from a normally filled control
    // and only the click meets the refusal.
    if (setup == "refuse")
        rig.cam->setFeatureWriteRefused(feature.toStdString(), true);
    if (setup == "disconnect") {
        rig.device->closeDevice(true);
        rig.clearWrites(); // what the disconnect itself wrote
    }
    // The capture starts after binding, reading and disconnecting, so the count below covers only
    // what the click logs.
    LogCapture log;
    // click() toggles the box. OcrEnable starts out false, which is why the expected write is
    // OcrEnable=true.
    if (click)
        box->click();
    QCOMPARE(rig.writes(), writes);
    if (!logged.isEmpty())
        QCOMPARE(LogCapture::countContaining(log.take(), logged), 1);
}

// ---------------------------------------------------------------- combo box

void TestControlKinds::comboBox_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<int>("choose");      // -1: no user action
    QTest::addColumn<QString>("other");   // value set by another client afterwards, "" none
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<int>("index");       // combo index at the end
    QTest::newRow("read shows current") << "TriggerSource" << -1 << "" << QStringList() << 0;
    // The index selects the symbol that is written: entry 2 of TriggerSource is Software, so
    // choosing 2 gives TriggerSource=Software and the combo stays at 2.
    QTest::newRow("user choice writes symbol") << "TriggerSource" << 2 << "" << QStringList{"TriggerSource=Software"} << 2;
    // Command is entry 3. The combo must move from 0 to 3 because of the message, while the log
    // stays empty.
    QTest::newRow("update follows without write") << "TriggerSource" << -1 << "Command" << QStringList() << 3;
    QTest::newRow("n-entry enum") << "BarCodeColor" << 1 << "" << QStringList{"BarCodeColor=WhiteOnBlack"} << 1;
}

void TestControlKinds::comboBox()
{
    QFETCH(QString, feature);
    QFETCH(int, choose);
    QFETCH(QString, other);
    QFETCH(QStringList, writes);
    QFETCH(int, index);
    Rig rig;
    QVERIFY(rig.device);
    Page page;
    QLabel* label = nullptr;
    auto* combo = page.row<QComboBox>(feature, &label);
    CComboBoxControl control(false);
    QVERIFY(control.init(rig.device, feature, label, combo));
    QVERIFY(control.readCameraValue());
    // One row chooses index 2, so the list needs at least three entries for that choice to be
    // valid.
    QVERIFY(combo->count() >= 3);
    QVERIFY(rig.writes().isEmpty());
    // setCurrentIndex() emits the index change but not activated(), so the expected write shows
    // that the control also reacts to changes made by code. A read or an update moves the index in
    // the same way and must therefore be kept from writing.
    if (choose >= 0)
        combo->setCurrentIndex(choose);
    if (!other.isEmpty()) {
        // otherClient() changes the value as a foreign client would and returns the matching
        // message, which the test delivers by hand through updateParam(). The foreign change does
        // not count as a write in the rig's log.
        CRvMessagePtr m = rig.otherClient(feature.toLatin1().constData(), other.toLatin1().constData());
        QVERIFY(m);
        control.updateParam(m);
    }
    QCOMPARE(rig.writes(), writes);
    QCOMPARE(combo->currentIndex(), index);
}

void TestControlKinds::comboMissingSymbolAndWheel()
{
    SParamInfo record{};
    record.enumCount = 2;
    qstrcpy(record.enumEntries[0], "A");
    qstrcpy(record.enumEntries[1], "B");
    QCOMPARE(CBaseControl::findEntryIndex(record, "B"), 1);
    // An unknown symbol falls back to index 0 rather than -1, so a caller cannot tell it from a
    // match on the first entry.
    QCOMPARE(CBaseControl::findEntryIndex(record, "Z"), 0);

    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* combo = page.row<QComboBox>("TriggerSource", &label);
    page.show();
    CComboBoxControl control(false);
    control.init(rig.device, "TriggerSource", label, combo);
    control.readCameraValue();
    combo->setFocus();
    // An angle delta of -120 is one wheel notch down, which would move a plain QComboBox from
    // index 0 to 1. The bound combo must ignore it even with the focus, since otherwise scrolling
    // the page could write a new trigger source.
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(combo, &wheel);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(rig.writes().isEmpty());
}

void TestControlKinds::readOnlyTwoEntryEnum()
{
    Rig rig;
    Page page;
    QLabel* comboLabel = nullptr;
    auto* combo = page.row<QComboBox>("TestReadOnlyEnum", &comboLabel);
    QLabel* radioLabel = nullptr;
    QWidget* radioRow = nullptr;
    // The row is created under a name of its own, but the radio control is bound to
    // TestReadOnlyEnum below, the same feature as the combo.
    auto* first = page.row<QRadioButton>("TestReadOnlyEnumRadio", &radioLabel, &radioRow);
    auto* second = new QRadioButton(radioRow);
    radioRow->layout()->addWidget(second);
    QButtonGroup group;
    group.addButton(first, 0);
    group.addButton(second, 1);
    page.show();
    CComboBoxControl comboControl(false);
    comboControl.init(rig.device, "TestReadOnlyEnum", comboLabel, combo);
    QVERIFY(comboControl.readCameraValue());
    QVERIFY(combo->isVisible());
    // Being read-only disables the combo but leaves it visible with its current entry, here index
    // 1.
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), 1);
    CRadioButtonControl radioControl(false);
    radioControl.init(rig.device, "TestReadOnlyEnum", radioLabel, &group);
    QVERIFY(radioControl.readCameraValue());
    // The same read-only feature makes the radio variant hide its whole row. The read above still
    // returned true, so the return value of readCameraValue() does not always equal the
    // visibility.
    QVERIFY(!radioControl.isShown());
    QVERIFY(!radioRow->isVisible());
}

void TestControlKinds::radioButtons()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* first = page.row<QRadioButton>("FocusMeterMode", &label, &row);
    auto* second = new QRadioButton(row);
    row->layout()->addWidget(second);
    QButtonGroup group;
    // The button ids are the enum indexes: id 0 receives the text of entry 0, Auto, and id 1 that
    // of entry 1, Manual. Swapping the ids would make a button show and write the other entry.
    group.addButton(first, 0);
    group.addButton(second, 1);
    first->setChecked(true);
    page.show();
    CRadioButtonControl control(false);
    QVERIFY(control.init(rig.device, "FocusMeterMode", label, &group));
    QVERIFY(control.readCameraValue());
    QCOMPARE(first->text(), QStringLiteral("Auto"));
    QCOMPARE(second->text(), QStringLiteral("Manual"));
    QVERIFY(rig.writes().isEmpty());
    second->click();
    // In an exclusive group one click toggles two buttons, the new one on and the old one off.
    // Just one write may result, for the button that became checked.
    QCOMPARE(rig.writes(), QStringList{"FocusMeterMode=Manual"});
    rig.clearWrites();
    CRvMessagePtr m = rig.otherClient("FocusMeterMode", "Auto");
    QVERIFY(m);
    control.updateParam(m);
    QVERIFY(first->isChecked());
    QVERIFY(rig.writes().isEmpty());
}

// ---------------------------------------------------------------- push button

void TestControlKinds::pushButton_data()
{
    QTest::addColumn<QString>("feature");
    // Number of signPushButtonClicked signals expected. In these rows a command is either passed
    // on by signal or executed on the camera, not both.
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("shown");
    QTest::newRow("AutoTune travels, not executed") << "AutoTune" << 1 << QStringList() << true;
    QTest::newRow("FocusDepthClick travels") << "FocusDepthClick" << 1 << QStringList() << true;
    // An executed command appears in the write log as its name followed by parentheses, unlike the
    // name=value form of a feature write.
    QTest::newRow("DeviceReset executes") << "DeviceReset" << 0 << QStringList{"DeviceReset()"} << true;
    QTest::newRow("other command executes") << "ResultStatisticsReset" << 0 << QStringList{"ResultStatisticsReset()"} << true;
    QTest::newRow("missing command hidden") << "NoSuchCommand" << 0 << QStringList() << false;
}

void TestControlKinds::pushButton()
{
    QFETCH(QString, feature);
    QFETCH(int, emitted);
    QFETCH(QStringList, writes);
    QFETCH(bool, shown);
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* button = page.row<QPushButton>(feature, &label);
    page.show();
    CPushButtonControl control(false);
    QVERIFY(control.init(rig.device, feature, label, button));
    QSignalSpy spy(&control, &CPushButtonControl::signPushButtonClicked);
    QCOMPARE(control.readCameraValue(), shown);
    QVERIFY(rig.writes().isEmpty());
    // click() also works on a hidden button as long as it is enabled, so the row with the hidden
    // command has to skip it.
    if (shown)
        button->click();
    QCOMPARE(spy.count(), emitted);
    if (emitted) {
        // The signal carries the device, the feature name and a flag that is true for a click, so
        // the receiver can run the command itself.
        QCOMPARE(spy.at(0).at(0).value<CRvDevicePtr>(), rig.device);
        QCOMPARE(spy.at(0).at(1).toString(), feature);
        QCOMPARE(spy.at(0).at(2).toBool(), true);
    }
    QCOMPARE(rig.writes(), writes);
}

// ---------------------------------------------------------------- messages

void TestControlKinds::updatesOfOtherNamesAndTypes()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* box = page.row<QCheckBox>("OcrEnable", &label, &row);
    page.show();
    CCheckBoxControl control(false);
    control.init(rig.device, "OcrEnable", label, box);
    QVERIFY(control.readCameraValue());
    // A message for another parameter changes nothing.
    CRvMessagePtr other = rig.otherClient("TriggerSource", "Line1");
    QVERIFY(other);
    control.updateParam(other);
    QVERIFY(row->isVisible());
    // A message for the bound name with another type code hides the row.
    QLabel* wrongLabel = nullptr;
    QWidget* wrongRow = nullptr;
    auto* wrongBox = page.row<QCheckBox>("TestStepInt", &wrongLabel, &wrongRow);
    CCheckBoxControl wrong(false);
    wrong.init(rig.device, "TestStepInt", wrongLabel, wrongBox);
    // A row added to a page that is already on screen does not become visible at once. Without
    // this call the check that the row is hidden would pass even if updateParam() did nothing.
    wrongRow->show();
    CRvMessagePtr m = rig.otherClient("TestStepInt", "24");
    QVERIFY(m);
    // No read came before this on the control, so the hiding can come only from the type check in
    // updateParam().
    wrong.updateParam(m);
    QVERIFY(!wrong.isShown());
    QVERIFY(!wrongRow->isVisible());
    QVERIFY(rig.writes().isEmpty());
}

void TestControlKinds::labelsAndElision()
{
    Rig rig;
    Page page;
    QLabel* nameLabel = nullptr;
    auto* value = page.row<QLabel>("TriggerSource", &nameLabel);
    page.show();
    CLabelControl label;
    // A null value label makes init() return false. The same control can be bound again afterwards
    // with a valid label, as the next line shows.
    QVERIFY(!label.init(rig.device, "TriggerSource", nameLabel, nullptr));
    QVERIFY(label.init(rig.device, "TriggerSource", nameLabel, value));
    QVERIFY(label.readCameraValue());
    QCOMPARE(value->text(), QStringLiteral("Line0"));
    CRvMessagePtr m = rig.otherClient("TriggerSource", "Software");
    label.updateParam(m);
    QCOMPARE(value->text(), QStringLiteral("Software"));

    // A long display name is elided in a narrow label; the tool tip keeps it whole.
    QLabel* boxLabel = nullptr;
    auto* box = page.row<QCheckBox>("CodeRegionUserNameOutputEnable", &boxLabel);
    CCheckBoxControl control(false);
    control.init(rig.device, "CodeRegionUserNameOutputEnable", boxLabel, box);
    control.readCameraValue();
    boxLabel->setFixedWidth(60);
    // The new width reaches the label through layout and resize events, so these must be processed
    // before the text is compared.
    QCoreApplication::processEvents();
    const QString full = rig.device->translateName("CodeRegionUserNameOutputEnable");
    QVERIFY(boxLabel->text() != full);
    QCOMPARE(boxLabel->toolTip(), full);
    boxLabel->setFixedWidth(400);
    QCoreApplication::processEvents();
    // Widening brings the whole name back, so the control must elide from the stored full name and
    // not from the text already shortened in the label.
    QCOMPARE(boxLabel->text(), full);
    QCOMPARE(boxLabel->toolTip(), full);
    QVERIFY(rig.writes().isEmpty());
}

void TestControlKinds::captionConfigSuffix()
{
    Rig rig;
    QLabel caption;
    CLabelShowControl control;
    control.init(rig.device, &caption, "LightSelector", "InnerLight1");
    // Words of an alphabet are spaced, Chinese ones are not.
    const QString entry = rig.device->translateChildName("LightSelector", "InnerLight1");
    // The caption of a selector entry is the entry's display name plus a translated suffix, joined
    // by a space here.
    QCOMPARE(caption.text(), entry + " Config");
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm")));
    QCoreApplication::installTranslator(&chinese);
    control.retranslateUi();
    QCoreApplication::removeTranslator(&chinese);
    // Only the suffix follows the installed translator. The entry name equals the one fetched
    // before, and the Chinese suffix joins it without a space. The caption keeps this text
    // although the translator has already been removed.
    QCOMPARE(caption.text(), entry + QString::fromUtf8("配置"));
    // A caption without a text leaves no empty row.
    QWidget host;
    auto* emptyRow = new QWidget(&host);
    auto* namedRow = new QWidget(&host);
    emptyRow->setObjectName("config_wg");
    namedRow->setObjectName("config_wg");
    CLabelShowControl emptyControl, namedControl;
    emptyControl.init(rig.device, new QLabel(emptyRow), "", "");
    namedControl.init(rig.device, new QLabel(namedRow), "LightControl", "");
    // Showing the host also shows its children, except those hidden explicitly. The controls are
    // bound before this, so emptyRow staying hidden proves that its control hid it.
    host.show();
    QVERIFY(emptyRow->isHidden());
    QVERIFY(namedRow->isVisible());
    QLabel plain;
    CLabelShowControl plainControl;
    plainControl.init(rig.device, &plain, "LightControl", "");
    // Without a selector entry the caption is the plain feature name, with no suffix.
    QCOMPARE(plain.text(), rig.device->translateName("LightControl"));
    QVERIFY(plainControl.readCameraValue());
    QVERIFY(plainControl.isShown());
}

// ---------------------------------------------------------------- selector-bound

void TestControlKinds::dependReadAndWrite_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("selectorBefore");
    // A selector-bound control may have to write during a mere read: the value belongs to
    // whichever entry the selector stands at, so the selector is moved first if it stands
    // elsewhere.
    QTest::addColumn<QStringList>("readWrites");
    QTest::addColumn<int>("shownValue");
    QTest::newRow("selector elsewhere: written before the read")
        << "InnerLight1" << "ExternalLight" << QStringList{"LightSelector=InnerLight1"} << 60;
    // The brightness differs per entry, 80 for InnerLight0 and 60 for InnerLight1, so reading
    // under the wrong entry would show up in the spin box.
    QTest::newRow("selector already there: no write") << "InnerLight0" << "InnerLight0" << QStringList() << 80;
}

void TestControlKinds::dependReadAndWrite()
{
    QFETCH(QString, entry);
    QFETCH(QString, selectorBefore);
    QFETCH(QStringList, readWrites);
    QFETCH(int, shownValue);
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* slider = page.row<QSlider>("LightBrightness", &label, &row);
    auto* spin = new QSpinBox(row);
    row->layout()->addWidget(spin);
    QVERIFY(rig.cam->setValueFromOtherClient("LightSelector", selectorBefore.toStdString()));
    // Clears the log after the selector is positioned, so that the comparison below sees only what
    // the control's read writes.
    rig.clearWrites();
    CSliderIntControlWithDepend control(false);
    control.init(rig.device, SDependInfo{"LightSelector", entry, false}, "LightBrightness", label, slider, spin);
    QVERIFY(control.readCameraValue());
    QCOMPARE(spin->value(), shownValue);
    QCOMPARE(rig.writes(), readWrites);
    // Another client moves the selector; the user's write puts it back first.
    QVERIFY(rig.cam->setValueFromOtherClient("LightSelector", "ExternalLight"));
    rig.clearWrites();
    // Changing the spin box stands for the user's input. The slider shows the same value, yet the
    // brightness must be written once, not once per widget.
    spin->setValue(33);
    // The order matters: with the selector still at ExternalLight, 33 would go to that light. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(rig.writes(), (QStringList{"LightSelector=" + entry, "LightBrightness=33"}));
}

void TestControlKinds::dependUpdates()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* box = page.row<QCheckBox>("CommEnable", &label);
    page.show();
    CCheckBoxControlWithDepend control(false);
    control.init(rig.device, SDependInfo{"CommSelector", "TCPClient", false}, "CommEnable", label, box);
    // This read moves the selector to TCPClient and causes the one write that the log holds at the
    // end of the test.
    QVERIFY(control.readCameraValue());
    QVERIFY(!box->isChecked());
    // An update while the selector stands at another entry is dropped.
    QVERIFY(rig.cam->setValueFromOtherClient("CommSelector", "RS232"));
    CRvMessagePtr m = rig.otherClient("CommEnable", "true");
    QVERIFY(m);
    control.updateParam(m);
    QVERIFY(!box->isChecked());
    // At the control's entry it is followed.
    QVERIFY(rig.cam->setValueFromOtherClient("CommSelector", "TCPClient"));
    m = rig.otherClient("CommEnable", "true");
    QVERIFY(m);
    control.updateParam(m);
    QVERIFY(box->isChecked());
    // The log covers the whole test. Neither the dropped nor the followed update may move the
    // selector, as that would disturb the client that had just set it.
    QCOMPARE(rig.writes(), QStringList{"CommSelector=TCPClient"});
}

void TestControlKinds::dependRegularExpShows()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    auto* box = page.row<QCheckBox>("RegularExpEnable", &label, &row);
    page.show();
    CCheckBoxControlWithDepend control(false);
    control.init(rig.device, SDependInfo{"RegularExpSelector", "Rule2", false}, "RegularExpEnable", label, box);
    // Hiding the row first gives updateParam() something to undo, so the later visibility check is
    // not met from the start.
    control.setVisible(false);
    QVERIFY(rig.cam->setValueFromOtherClient("RegularExpSelector", "Rule1"));
    CRvMessagePtr m = rig.otherClient("RegularExpEnable", "false");
    QVERIFY(m);
    // The selector stands at Rule1 while the control belongs to Rule2, and still the message shows
    // the row. This differs from CommEnable in dependUpdates(), where a message for another entry
    // leaves the box unchanged.
    control.updateParam(m);
    QVERIFY(control.isShown());
    QVERIFY(row->isVisible());
    QVERIFY(rig.writes().isEmpty());
}

void TestControlKinds::dependRefusedSelector()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* edit = page.row<QLineEdit>("CmdTriggerString", &label);
    page.show();
    CLineEditControlWithDepend control(3, false, &page);
    control.init(rig.device, SDependInfo{"CmdTriggerSource", "StopCmd", false}, "CmdTriggerString", label, edit,
                 nullptr, false, 7);
    QVERIFY(control.readCameraValue());
    QCOMPARE(edit->text(), QStringLiteral("stop"));
    rig.cam->setFeatureWriteRefused("CmdTriggerSource", true);
    // The refusal applies to writes by the rig's own device. Another client can still move the
    // selector, which leaves the control at an entry it cannot change back.
    QVERIFY(rig.cam->setValueFromOtherClient("CmdTriggerSource", "StartCmd"));
    rig.clearWrites();
    LogCapture log;
    edit->setText("halt");
    // setText() does not emit editingFinished, so the handler is called directly to stand for the
    // end of the user's input.
    control.onEditingFinished();
    // Once the selector write fails, the value write must be dropped too. Otherwise "halt" would
    // land in the string of StartCmd.
    QVERIFY(rig.writes().isEmpty());
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] set CmdTriggerSource StopCmd fail"), 1);
    // The remembered value follows only successful writes, so it stays at "stop" although the edit
    // was set to "halt".
    QCOMPARE(control.lastValue(), QStringLiteral("stop"));
    // A read with the selector elsewhere is refused as well and leaves the text alone.
    QVERIFY(!control.readCameraValue());
    Corvan::Infra::CString value;
    rig.cam->valueText("CmdTriggerString", value);
    // Read straight from the simulated camera, past the control. The selector stands at StartCmd,
    // whose string must be untouched.
    QCOMPARE(QString::fromStdString(value), QStringLiteral("start"));
}

void TestControlKinds::dependDisplayName()
{
    Rig rig;
    Page page;
    QLabel* label = nullptr;
    auto* box = page.row<QCheckBox>("CommEnable", &label);
    label->setMinimumWidth(300);
    page.show();
    CCheckBoxControlWithDepend with(false);
    with.init(rig.device, SDependInfo{"CommSelector", "TCPServer", true}, "CommEnable", label, box);
    // With the third SDependInfo member true the name takes the form feature(entry), which tells
    // apart several controls bound to one feature. With false, as below, the entry is left out.
    QCOMPARE(with.getDisplayName(), rig.device->translateName("CommEnable") + "("
                                        + rig.device->translateChildName("CommSelector", "TCPServer") + ")");
    CCheckBoxControlWithDepend without(false);
    without.init(rig.device, SDependInfo{"CommSelector", "TCPServer", false}, "CommEnable", label, box);
    QCOMPARE(without.getDisplayName(), rig.device->translateName("CommEnable"));
    // The label variant never carries the entry in its texts.
    QLabel* name = nullptr;
    auto* value = page.row<QLabel>("CommPort", &name);
    CLabelControlWithDepend labelControl;
    labelControl.init(rig.device, SDependInfo{"CommSelector", "TCPClient", true}, "CommPort", name, value);
    QVERIFY(labelControl.readCameraValue());
    // The flag is true here as well, but the label variant shows the feature name alone.
    QCOMPARE(name->text(), rig.device->translateName("CommPort"));
    QCOMPARE(value->text(), QStringLiteral("3001"));
}

// ---------------------------------------------------------------- screen

void TestControlKinds::pageScreen()
{
    Rig rig;
    Page page;
    // The vector owns the controls through their base class. It is declared after the rig and the
    // page, so the controls are destroyed first, while their widgets and device still exist.
    std::vector<std::unique_ptr<CBaseControl>> controls;
    QLabel* l = nullptr;
    QWidget* row = nullptr;
    auto* box = page.row<QCheckBox>("OcrEnable", &l);
    // Each kind is bound through its concrete pointer because the init() arguments differ, and is
    // then handed to the vector, which deletes it.
    auto* c1 = new CCheckBoxControl(false);
    c1->init(rig.device, "OcrEnable", l, box);
    controls.emplace_back(c1);
    auto* combo = page.row<QComboBox>("TriggerSource", &l);
    auto* c2 = new CComboBoxControl(false);
    c2->init(rig.device, "TriggerSource", l, combo);
    controls.emplace_back(c2);
    auto* r1 = page.row<QRadioButton>("FocusMeterMode", &l, &row);
    auto* r2 = new QRadioButton(row);
    row->layout()->addWidget(r2);
    // The group is a child of the row, so it lives as long as the buttons it manages.
    auto* group = new QButtonGroup(row);
    group->addButton(r1, 0);
    group->addButton(r2, 1);
    auto* c3 = new CRadioButtonControl(false);
    c3->init(rig.device, "FocusMeterMode", l, group);
    controls.emplace_back(c3);
    auto* button = page.row<QPushButton>("AutoTune", &l);
    auto* c4 = new CPushButtonControl(false);
    c4->init(rig.device, "AutoTune", l, button);
    controls.emplace_back(c4);
    auto* value = page.row<QLabel>("DeviceTemperature", &l);
    auto* c5 = new CLabelControl;
    c5->init(rig.device, "DeviceTemperature", l, value);
    controls.emplace_back(c5);
    auto* edit = page.row<QLineEdit>("NTPServerIPAddress", &l);
    auto* c6 = new CLineEditControl(3, false, &page);
    c6->init(rig.device, "NTPServerIPAddress", l, edit, nullptr, true, 5);
    controls.emplace_back(c6);
    auto* text = page.row<QLineEdit>("CmdTriggerString", &l, &row);
    auto* kb = new QToolButton(row);
    kb->setObjectName("btnKeyboard");
    row->layout()->addWidget(kb);
    auto* c7 = new CLineEditControl(0, false, &page);
    c7->init(rig.device, "CmdTriggerString", l, text, kb, false, 7);
    controls.emplace_back(c7);
    auto* slider = page.row<QSlider>("TestStepInt", &l, &row);
    slider->setOrientation(Qt::Horizontal);
    auto* spin = new QSpinBox(row);
    spin->setFixedWidth(80);
    row->layout()->addWidget(spin);
    auto* c8 = new CSliderIntControl(true);
    c8->init(rig.device, "TestStepInt", l, slider, spin);
    controls.emplace_back(c8);
    auto* fslider = page.row<QSlider>("ExposureTime", &l, &row);
    fslider->setOrientation(Qt::Horizontal);
    auto* dspin = new QDoubleSpinBox(row);
    dspin->setFixedWidth(80);
    row->layout()->addWidget(dspin);
    auto* c9 = new CSliderDoubleControl(true);
    c9->init(rig.device, "ExposureTime", l, fslider, dspin);
    controls.emplace_back(c9);
    auto* angle = page.row<QComboBox>("CodeAngleFilterSelector", &l, &row);
    auto* tool = new QToolButton(row);
    tool->setObjectName("btnKeyboard");
    row->layout()->addWidget(tool);
    auto* c10 = new CComboBoxControl(false);
    c10->init(rig.device, "CodeAngleFilterSelector", l, angle, tool);
    controls.emplace_back(c10);
    auto* caption = new QLabel(&page);
    page.layout()->insertWidget(0, caption);
    auto* c11 = new CLabelShowControl;
    c11->init(rig.device, caption, "LightSelector", "InnerLight0");
    controls.emplace_back(c11);
    // The stretch takes up the spare height, which keeps the rows together at the top of the saved
    // picture.
    page.layout()->addStretch();
    page.show();
    for (auto& c : controls)
        QVERIFY2(c->readCameraValue(), qPrintable(c->metaObject()->className()));
    // A combo bound together with a tool button gives its place to the button: after the read the
    // combo is hidden and the button visible.
    QVERIFY(!angle->isVisible());
    QVERIFY(tool->isVisible());
    // None of these controls is selector-bound, so reading the whole page must leave the write log
    // empty.
    QVERIFY(rig.writes().isEmpty());
    QVERIFY(!testsupport::saveScreen(&page, "controls_page_every_kind").isEmpty());
}

QTEST_MAIN(TestControlKinds)
#include "tst_controls_kinds.moc"
