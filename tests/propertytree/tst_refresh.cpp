// Refresh from the camera and writing of edits: the queue of visible rows, moving
// ranges, out-of-range marks, hex / IPv4 / MAC texts, and no write from a refresh.
#include "TreeFixture.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <limits>

// Checks both directions between the tree and the camera: values read into rows, and edits written
// out. Camera values and ranges are changed behind the form, then a refresh is triggered through
// the timer slot, the update thread's queue or UpdateParameter directly. Edits go through the
// property managers as an editor would make them, and the recorded writes show what was sent. A
// refresh sets values in the same managers, so counting writes is how the tests tell the two
// directions apart.
class TstRefresh : public QObject {
    Q_OBJECT
private slots:
    void queueIsReplacedByVisibleRows();
    void updateThreadRefreshesQueuedRows();
    void integerRangeMoves();
    void floatMarkedBeyondTolerance_data();
    void floatMarkedBeyondTolerance();
    void specialTextsWritten_data();
    void specialTextsWritten();
    void refreshWritesNothing();
    void unboundedIntegerHeldTo64Bits();
    void enumerationWritesSymbol();
    void registerRowIsLoggedUnknown();
};

void TstRefresh::queueIsReplacedByVisibleRows()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    CUpdateParamThread* thread = rig.form->updateThread();
    thread->stop();
    // With the thread ended, nothing takes names off the queue while it is inspected.
    QVERIFY(thread->wait(5000)); // the queue stays as the timer leaves it
    rig.form->resize(520, 700);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    QtTreePropertyBrowser* b = rig.form->browser();
    // The comma makes both calls the body of the loop: one opens the rows below the item, the
    // other the item itself.
    for (QtBrowserItem* top : b->topLevelItems())
        rig.form->expandChildren(top), b->setExpanded(top, true);
    QApplication::processEvents();

    // The timer slot is called directly, so the queue is filled at a known moment.
    rig.form->OnAutoUpdateTimer();
    const QStringList first = thread->queue();
    QVERIFY(!first.isEmpty());
    QVERIFY(first.contains("DeviceControl"));
    QVERIFY(!first.contains("TestRegister")); // far below

    QScrollBar* bar = b->treeWidget()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    rig.form->OnAutoUpdateTimer();
    const QStringList second = thread->queue();
    QVERIFY(!second.contains("DeviceControl")); // scrolled away: dropped, not appended
    // A replaced queue holds about one screenful, while an appended one would hold both. One extra
    // name is allowed, since another scroll position can leave one more row partly in view.
    QVERIFY(second.size() <= first.size() + 1);
}

void TstRefresh::updateThreadRefreshesQueuedRows()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("TestFloatRange");
    QVERIFY(rig.camera()->setValueFromOtherClient("TestFloatRange", "12.5"));
    // The name is queued by hand, so the test covers the thread's reading and the way back to the
    // manager without needing a visible row.
    rig.form->updateThread()->replaceQueue({"TestFloatRange"});
    QTRY_COMPARE_WITH_TIMEOUT(rig.form->floatManager()->value(p), 12.5, 5000);
}

// The camera's value stays 25 while its range moves around it. With 20 to 30 the value is inside
// and the mark goes from 1 to 0; with 0 to 10 it lies above the top and the mark returns to 1, yet
// the row must still show 25 and not a clamped value.
void TstRefresh::integerRangeMoves()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("TestIntAboveMax");
    QtDoublePropertyManager* m = rig.form->intManager();
    QCOMPARE(p->outOfRange(), 1);

    rig.camera()->setFeatureRange("TestIntAboveMax", 20, 30);
    rig.form->UpdateParameter("TestIntAboveMax");
    QCOMPARE(m->value(p), 25.0);
    QCOMPARE(m->minimum(p), 20.0);
    QCOMPARE(m->maximum(p), 30.0);
    QCOMPARE(p->outOfRange(), 0);
    QVERIFY(p->toolTip().contains("Increment: "));
    QCOMPARE(p->toolTip(), p->statusTip());

    QSignalSpy changes(m, &QtAbstractPropertyManager::propertyChanged);
    QStringList shown;
    // Notes the value at each change, because the minimum is shown only briefly and the final
    // state would not reveal it.
    connect(m, &QtAbstractPropertyManager::propertyChanged, this,
            [&](QtProperty* q) { if (q == p) shown << QString::number(m->value(p)); });
    rig.camera()->setFeatureRange("TestIntAboveMax", 0, 10);
    rig.form->UpdateParameter("TestIntAboveMax");
    // The list must hold an entry equal to "0"; a 0 inside a longer number would not match.
    QVERIFY2(shown.contains("0"), qPrintable(shown.join(','))); // the minimum first
    QCOMPARE(m->value(p), 25.0);                                // then the camera's value
    QCOMPARE(p->outOfRange(), 1);
    QCOMPARE(p->toolTip(), QString("Parameter out of range"));
    QVERIFY(p->statusTip().contains("<font color = '#000000'>Feature Name: </font>"));
}

// The value is 50.25 in each row. A maximum of 50.245 is exceeded by 0.005 and tolerated, while
// 50.2 is exceeded by 0.05 and marked.
void TstRefresh::floatMarkedBeyondTolerance_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("state");
    QTest::newRow("inside") << 100.5 << 0;
    QTest::newRow("0.005 above") << 50.245 << 0;
    QTest::newRow("0.05 above") << 50.2 << 1;
}

void TstRefresh::floatMarkedBeyondTolerance()
{
    QFETCH(double, maximum);
    treetest::Rig rig;
    QVERIFY(rig.build());
    rig.camera()->setFeatureRange("TestFloatRange", 0, maximum);
    rig.form->UpdateParameter("TestFloatRange");
    QtProperty* p = rig.property("TestFloatRange");
    QTEST(p->outOfRange(), "state");
    QCOMPARE(rig.form->floatManager()->maximum(p), maximum);
    // The value must come through unclamped, even where it lies above the maximum just set.
    QCOMPARE(rig.form->floatManager()->value(p), 50.25);
}

void TstRefresh::specialTextsWritten_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qlonglong>("stored");
    QTest::newRow("hex lower") << "TestHexInt" << "1f" << true << 31LL;
    QTest::newRow("hex prefixed") << "TestHexInt" << "0x1F" << true << 31LL;
    // For refused rows the stored column holds the value the camera had before the edit, which
    // must survive.
    QTest::newRow("hex refused") << "TestHexInt" << "xyz" << false << 0x1234LL;
    // Each part of the text becomes one byte, highest first: 192 is C0, 168 is A8, 1 is 01 and 30
    // is 1E. The next row fails because 300 doesn't fit in a byte.
    QTest::newRow("ipv4") << "NTPServerIPAddress" << "192.168.1.30" << true << 0xC0A8011ELL;
    QTest::newRow("ipv4 refused") << "NTPServerIPAddress" << "192.168.1.300" << false << 2130706433LL;
    QTest::newRow("mac") << "TestMacValue" << "AA:BB:CC:DD:EE:FF" << true << 0xAABBCCDDEEFFLL;
    QTest::newRow("mac too short") << "TestMacValue" << "AA:BB:CC" << false << 0x1A2BLL;
}

void TstRefresh::specialTextsWritten()
{
    QFETCH(QString, feature);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property(feature);
    QVERIFY(p);
    const QString before = p->valueText();
    testsupport::RecordingAnswerer answers([](QDialog* d) { return treetest::answerBox(d, true); });
    const int writesBefore = rig.writes().size();
    rig.form->textManager()->setValue(p, text); // as an editor does
    // An accepted text ends in a write and a refused one in a dialog, so either ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(rig.writes().size() > writesBefore || answers.count() > 0, 5000);
    // Gives a second write or dialog the chance to appear before they are counted.
    QApplication::processEvents();
    const QByteArray name = feature.toLatin1();
    // QTEST needs the same type as the column, hence the cast to qlonglong.
    QTEST(qlonglong(rig.cameraInt(name.constData())), "stored");
    QCOMPARE(answers.count(), accepted ? 0 : 1);
    if (accepted) {
        QCOMPARE(rig.writes().size(), writesBefore + 1); // written once
    } else {
        QCOMPARE(rig.writes().size(), writesBefore);
        QCOMPARE(p->valueText(), before); // the camera's value shown again
    }
}

// An integer without a range offers 2^63 as its top: the camera gets INT64_MAX, not INT64_MIN.
void TstRefresh::unboundedIntegerHeldTo64Bits()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("TestIntNoRange");
    QVERIFY(p);
    // Integers are held as doubles here. A double can't hold 9223372036854775807 and rounds it up
    // to 9223372036854775808, one more than a signed 64-bit integer can take, so the value must be
    // limited before it is converted.
    QtDoublePropertyManager* m = rig.form->intManager();
    const int writesBefore = rig.writes().size();
    m->setValue(p, m->maximum(p)); // as an editor does at its top
    QTRY_VERIFY_WITH_TIMEOUT(rig.writes().size() > writesBefore, 5000);
    QCOMPARE(qlonglong(rig.cameraInt("TestIntNoRange")), std::numeric_limits<qlonglong>::max());
}

// Four kinds of row are refreshed, two of them with values changed by another client. Setting a
// manager's value also announces a change, and if that were taken for an edit, the refresh would
// send the value back to the camera.
void TstRefresh::refreshWritesNothing()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    const int writesBefore = rig.writes().size();
    QVERIFY(rig.camera()->setValueFromOtherClient("ExposureTime", "2500"));
    QVERIFY(rig.camera()->setValueFromOtherClient("TestHexInt", "255"));
    for (const char* name : {"ExposureTime", "TestHexInt", "ImageMirror", "TestIntAboveMax"})
        rig.form->UpdateParameter(name);
    // A write that was merely queued would come out here, before the count is compared.
    QApplication::processEvents();
    QCOMPARE(rig.form->unitFloatManager()->value(rig.property("ExposureTime")), 2500.0);
    QCOMPARE(rig.property("TestHexInt")->valueText(), QString("0xFF"));
    QCOMPARE(rig.writes().size(), writesBefore);
}

void TstRefresh::enumerationWritesSymbol()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("ImageMirror");
    QVERIFY(p);
    // The manager is given the number 2, and the symbol is read back from the camera to show which
    // entry that selected.
    rig.form->enumManager()->setValue(p, 2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.writes().filter("ImageMirror").size() == 1, 5000);
    Corvan::Infra::CString symbol;
    Corvan::GenICam::CEnumNode(rig.device->getCamera(), "ImageMirror").getValueSymbol(symbol);
    QCOMPARE(QString::fromStdString(symbol), QString("Vertical"));
}

void TstRefresh::registerRowIsLoggedUnknown()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    // Started after the build, so that only lines from the refresh below are counted.
    LogCapture log;
    rig.form->UpdateParameter("TestRegister");
    QCOMPARE(log.take().filter("[INFO] TestRegister property unknown").size(), 1);
    QCOMPARE(rig.property("TestRegister")->valueText(), QString("{Register}"));
}

QTEST_MAIN(TstRefresh)
#include "tst_refresh.moc"
