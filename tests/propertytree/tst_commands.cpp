// Command rows: training commands handed to the window, others executed and
// shown as running until the done-status thread marks them; the reset button.
#include "TreeFixture.h"

#include "LogicProcessor/Acquisition/DeviceResetThread.h"
#include "UIComponent/Modal/WaitDialog.h"

#include "ThreadSafeSpy.h"

#include <QLabel>

#include <QToolButton>

// Drives the command rows and the reset button of the feature tree against a simulated camera and
// checks what reaches the camera and what reaches the user. Each row test builds a fresh rig,
// clicks through the command manager, and then waits with QTRY macros, since effects may arrive
// later. Write counts are compared with a baseline taken just before the click, so earlier writes
// don't matter. The last test runs the reset thread alone, with no form and no device.
class TstCommands : public QObject {
    Q_OBJECT
private slots:
    void trainingCommandWhileAnotherRuns();
    void trainingCommandHandedOff();
    void otherCommandExecutedAndMarkedDone();
    void clickWhileDisconnectedDoesNothing();
    void reset_data();
    void reset();
    void resetButtonFollowsUserSetLoad();
    void resetThreadWithoutDeviceStillEnds();
};

// AutoLight is kept busy for 60 seconds, far longer than the test's waits, so the AutoTune click
// is certain to meet a running command. The click must end in one dialog, with no hand-off and no
// write.
void TstCommands::trainingCommandWhileAnotherRuns()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    rig.camera()->setCommandDurationMs(60000);
    QVERIFY(rig.device->setParamCmdValue("AutoLight"));
    QString message;
    // The click may only follow once the device reports 2 for AutoTune while AutoLight runs; an
    // earlier click could be handed off as if the device were idle.
    QTRY_VERIFY_WITH_TIMEOUT(rig.device->checkCommandRunning("AutoTune", message) == 2, 5000);

    testsupport::RecordingAnswerer answers([](QDialog* d) { return treetest::answerBox(d, true); });
    QSignalSpy handed(rig.form.get(), &CPropertyFeaturesForm::signalAutoTrainning);
    const int writesBefore = rig.writes().size();
    rig.form->commandManager()->click(rig.property("AutoTune"), false);
    // The dialog is awaited first, because the two checks for nothing happening mean something
    // only after the click has been dealt with.
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 5000);
    QCOMPARE(handed.count(), 0);
    QCOMPARE(rig.writes().size(), writesBefore);
}

void TstCommands::trainingCommandHandedOff()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QSignalSpy handed(rig.form.get(), &CPropertyFeaturesForm::signalAutoTrainning);
    const int writesBefore = rig.writes().size();
    rig.form->commandManager()->click(rig.property("AutoTune"), true);
    QTRY_COMPARE_WITH_TIMEOUT(handed.count(), 1, 5000);
    QCOMPARE(handed.first().at(0).value<CRvDevicePtr>(), rig.device);
    QCOMPARE(handed.first().at(1).toString(), QString("AutoTune"));
    // The third argument is expected to be false although the click was given true.
    QCOMPARE(handed.first().at(2).toBool(), false);
    QCOMPARE(rig.writes().size(), writesBefore); // the form executes nothing
}

void TstCommands::otherCommandExecutedAndMarkedDone()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("UserSetSave");
    QVERIFY(p && p->isCommandDone());
    // The running state can be over before the test looks at the row, so the handler latches it:
    // once true, it stays true. It has to be connected before the click.
    bool sawRunning = false;
    connect(rig.form->commandManager(), &QtAbstractPropertyManager::propertyChanged, this,
            [&](QtProperty* q) { sawRunning = sawRunning || (q == p && !q->isCommandDone()); });
    rig.form->commandManager()->click(p, false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.writes().filter("UserSetSave").size() == 1, 5000);
    QVERIFY(sawRunning); // "{Executing}" while queued
    QTRY_VERIFY_WITH_TIMEOUT(p->isCommandDone(), 5000);
    QCOMPARE(rig.form->doneThread()->queued(), 0);
}

void TstCommands::clickWhileDisconnectedDoesNothing()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* p = rig.property("UserSetSave");
    QSignalSpy handed(rig.form.get(), &CPropertyFeaturesForm::signalAutoTrainning);
    rig.device->closeDevice(true);
    QVERIFY(!rig.device->isConnected());
    rig.form->commandManager()->click(p, false);
    rig.form->commandManager()->click(rig.property("AutoTune"), false);
    // An absent signal can't be awaited, so queued work gets 50 ms to run before the checks.
    QTest::qWait(50);
    QCOMPARE(handed.count(), 0);
    QVERIFY(p->isCommandDone());
}

void TstCommands::reset_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restores");
    QTest::newRow("cancelled") << 0 << false;
    QTest::newRow("confirmed") << int(tavrin::MsgOk) << true;
}

// In the confirmed row the exposure goes from 2500 to 1000 on the click, is set to 3000 by the
// test, and must return to 1000 when the reset thread restores it a second time.
void TstCommands::reset()
{
    QFETCH(int, answer);
    QFETCH(bool, restores);
    treetest::Rig rig;
    QVERIFY(rig.build());
    // The 300 ms delay leaves room to write 3000 between the first restore and the thread's own.
    rig.form->resetThread()->setDelayMs(300);
    QStringList texts;
    int dialogs = 0;
    // The question gets the row's answer; the wait dialog and the result box get Ok.
    testsupport::RecordingAnswerer answers([&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        // The counter is 1 only for the question, so the row's answer applies there, and later
        // dialogs are accepted.
        return treetest::answerBox(d, ++dialogs == 1 ? answer == int(tavrin::MsgOk) : true);
    });
    // Reads the camera node directly, so the result doesn't depend on the tree having refreshed.
    auto exposure = [&] {
        double v = 0;
        Corvan::GenICam::CInternalParameterNode(rig.device->getInternalCamera(), "ExposureTime").getFloatValue(v);
        return v;
    };
    QVERIFY(rig.device->setParamDoubleValue("ExposureTime", 2500));
    rig.form->findChild<QToolButton*>("btnReset")->click();
    if (!restores) {
        // Waits longer than the thread's 300 ms delay, so a reset started despite the refusal
        // would have had time to show.
        QTest::qWait(400);
        QCOMPARE(exposure(), 2500.0);
        QCOMPARE(answers.count(), 1);
        return;
    }
    QCOMPARE(exposure(), 1000.0); // restored at once
    QVERIFY(rig.device->setParamDoubleValue("ExposureTime", 3000));
    QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 3, 10000); // question, wait dialog, result
    QCOMPARE(exposure(), 1000.0);                           // and again by the thread
    QVERIFY2(texts.join(' ').contains("Reset success!"), qPrintable(texts.join('|')));
    QVERIFY(!rig.form->resetWaitDialog()->isVisible());
}

// Availability is changed on the camera first, and the button follows once UpdateParameter rereads
// UserSetLoad.
void TstCommands::resetButtonFollowsUserSetLoad()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    auto* button = rig.form->findChild<QToolButton*>("btnReset");
    QVERIFY(button->isEnabled());
    rig.camera()->setFeatureAvailable("UserSetLoad", false);
    rig.form->UpdateParameter("UserSetLoad");
    QVERIFY(!button->isEnabled());
    rig.camera()->setFeatureAvailable("UserSetLoad", true);
    rig.form->UpdateParameter("UserSetLoad");
    QVERIFY(button->isEnabled());
}

void TstCommands::resetThreadWithoutDeviceStillEnds()
{
    testsupport::ScratchProgramFolder folder;
    CDeviceResetThread thread;
    thread.setDelayMs(0);
    testsupport::ThreadSafeSpy ended(&thread, &CDeviceResetThread::device_reset);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    // The thread object lives on the stack, so its run must have ended before the object is
    // destroyed.
    QVERIFY(thread.wait(5000));
    QCOMPARE(ended.at(0).first().toInt(), 1);
}

QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
