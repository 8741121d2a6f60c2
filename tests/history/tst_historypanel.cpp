// The read-result panel: pages, button row, work models, current device and the
// record files it opens, the image-input subscription.
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <thread>

using namespace historytest;

// The tests drive the panel by its buttons, by onPushButtonClicked(), by changeModel() and by
// events, and read back the page index, the button states and the record files. Each one starts
// from a new widget and a new scratch folder.
class TestHistoryPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ScratchProgramFolder> m_folder;

    // Finds a child by its object name and gives null for an unknown one. The tests use the result
    // directly, so a renamed widget shows up as a crash and not as a failed check.
    static QWidget* child(CHistoryWidget& w, const char* name) { return w.findChild<QWidget*>(QLatin1String(name)); }
    static QAbstractButton* button(CHistoryWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QLatin1String(name));
    }
    // The index is 0 for history, 1 for statistics, 2 for quality, 3 for the statistics table of
    // model 0, 4 for auto-tune and 5 for output.
    static int page(CHistoryWidget& w) { return w.findChild<QStackedWidget*>("stackedWidget_2")->currentIndex(); }
    static QTreeWidget* tree(CHistoryWidget& w) { return w.findChild<QTreeWidget*>("treeWidget"); }
    static SAlgorithmResult oneCode() { return result("Complete", {group("Matrix Code", 4000, "Complete", {code("X")})}); }

    static const char* const* actionButtons()
    {
        // The position in this array ties a button to its letter in the enabling table below, so a
        // change of order changes the meaning of each states string. The array is static because
        // its address is returned.
        static const char* const names[] = {"btnExport",  "btnFilter", "btn_history_clear", "btn_quality",
                                            "btn_statistics_clear", "btn_statistics_one_clear"};
        return names;
    }

private slots:
    void initTestCase() { applySkin(); }
    void init() { m_folder.reset(new testsupport::ScratchProgramFolder); }
    void cleanup() { m_folder.reset(); }

    void startsOnStatisticsTableWithoutFiles()
    {
        CHistoryWidget w;
        QCOMPARE(page(w), 0); // construction shows the history page
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(w), 3);
        QVERIFY(button(w, "btnstatistic")->isChecked());
        QVERIFY(!w.isRecordFileOpen());
        QVERIFY(!w.isTextRecordFileOpen());
        // Neither building the widget nor changing the model creates the log folder. The path is
        // relative, so it is looked up in the current directory.
        QVERIFY(!QDir("log").exists());
        QCOMPARE(tree(w)->topLevelItemCount(), 0);
        QVERIFY(w.currentDevice().isEmpty());
        w.resize(840, 315);
        testsupport::saveScreen(&w, "historypanel_start_statistics_table");
    }

    void sameTagChangesNothing()
    {
        CHistoryWidget w;
        w.clearCurrentShow("SimReader-G3_A");
        QVERIFY(w.isRecordFileOpen());
        QVERIFY(w.isTextRecordFileOpen());
        // The path is kept to tell the two cases apart: the same tag must leave it as it is, while
        // another tag must lead to a new one.
        const QString csv = w.recordFilePath();
        QVERIFY(csv.startsWith(QDir::currentPath() + "/log/SimReader-G3_A_"));
        QVERIFY(w.addResult("SimReader-G3_A", "SimReader-G3_A", oneCode()));
        QCOMPARE(tree(w)->topLevelItemCount(), 1);

        // Choosing the current device again must neither empty the list nor start a new file,
        // otherwise a repeated notice about the same device would split its record.
        w.clearCurrentShow("SimReader-G3_A");
        QCOMPARE(tree(w)->topLevelItemCount(), 1);
        QCOMPARE(w.recordFilePath(), csv);
        QVERIFY(w.isRecordFileOpen());

        // Another device: a new file, the list emptied, the old file kept.
        w.clearCurrentShow("SimReader-G3_B");
        QCOMPARE(tree(w)->topLevelItemCount(), 0);
        QVERIFY(w.recordFilePath() != csv);
        QVERIFY(QFile::exists(csv));
        QVERIFY(w.hasStatistics("SimReader-G3_B"));
    }

    void removedDeviceKeepsFilesOpen()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("HP0001", "127.0.0.41");
        QVERIFY(!key.isEmpty());
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        const QString tag = d->getDeviceTag();
        {
            // The inner block destroys the widget while the device and the simulated reader still
            // exist.
            CHistoryWidget w;
            w.clearCurrentShow(tag);
            QVERIFY(w.hasStatistics(tag));
            const QString csv = w.recordFilePath();

            w.removeDevice(nullptr); // ignored
            QCOMPARE(w.currentDevice(), tag);
            w.removeDevice(d.get());
            // Removing the device clears the current tag only; the record files are left open for
            // the steps that follow.
            QVERIFY(w.currentDevice().isEmpty());
            // No device is current at this point, so the call changes nothing and the files stay
            // open.
            w.clearCurrentShow(QString());
            QVERIFY(w.isRecordFileOpen());
            QVERIFY(w.isTextRecordFileOpen());
            QCOMPARE(w.recordFilePath(), csv);

            // The next device closes them.
            w.clearCurrentShow("SimReader-G3_other");
            QVERIFY(w.recordFilePath() != csv);
            // Here a device is current, so the same call is a real change from one device to none,
            // and it closes both files.
            w.clearCurrentShow(QString());
            QVERIFY(!w.isRecordFileOpen());
            QVERIFY(!w.isTextRecordFileOpen());
        }
    }

    void setCurrentDeviceOnlyWhenNoneIsSet()
    {
        CHistoryWidget w;
        // Only notes the device name. No record file is opened, so this alone is not enough for
        // its results to be written.
        w.setCurrentDevice("B");
        QCOMPARE(w.currentDevice(), QString("B"));
        QVERIFY(!w.isRecordFileOpen());
        // Chosen afterwards: its record files open, so its results are written.
        w.clearCurrentShow("B");
        // The tag was already "B" before the call, so the shortcut for an unchanged tag must not
        // apply while the files are closed. Otherwise the results of this device would have
        // nowhere to go.
        QVERIFY(w.isRecordFileOpen());
        QVERIFY(w.isTextRecordFileOpen());

        CHistoryWidget v;
        v.clearCurrentShow("A");
        // A device is already current here, so the other name is ignored. Only clearCurrentShow()
        // switches from one device to another.
        v.setCurrentDevice("B");
        QCOMPARE(v.currentDevice(), QString("A"));
        v.setCurrentDevice("A");
        QCOMPARE(v.currentDevice(), QString("A"));
    }

    void collapseAndExpand()
    {
        CHistoryWidget w;
        w.resize(840, 315);
        w.show();
        w.changeModel(WORK_MODEL_QUICK);
        QCOMPARE(page(w), 0);
        button(w, "btnCollpase")->click();
        // Equal minimum and maximum heights fix the panel at 30, so a surrounding layout cannot
        // stretch it while it is collapsed.
        QCOMPARE(w.maximumHeight(), 30);
        QCOMPARE(w.minimumHeight(), 30);
        for (const char* name : {"stackedWidget_2", "line_5", "btnExport", "btnFilter", "btnHistory", "btnstatistic",
                                 "btnScoreArea", "btn_quality", "btn_history_clear", "btnCollpase"})
            QVERIFY2(!child(w, name)->isVisible(), name);
        QVERIFY(child(w, "btnExpand")->isVisible());
        testsupport::saveScreen(&w, "historypanel_collapsed");

        button(w, "btnExpand")->click();
        // Both limits have to be put back. With only the maximum raised the panel could stay 30
        // high, and with only the minimum raised the two would contradict each other.
        QCOMPARE(w.minimumHeight(), 200);
        QCOMPARE(w.maximumHeight(), 1500);
        // Expanding does not simply show every child again: the quality button and the auto-tune
        // button stay hidden although the page area returns.
        QVERIFY(!child(w, "btn_quality")->isVisible());
        QVERIFY(!child(w, "btnAutoTune")->isVisible());
        QVERIFY(child(w, "stackedWidget_2")->isVisible());
        QVERIFY(child(w, "btnCollpase")->isVisible());
        QVERIFY(!child(w, "btnExpand")->isVisible());
        QCOMPARE(page(w), 0);
        // The no-read rate is never shown.
        QVERIFY(!child(w, "labelReadNoCodeRate")->isVisibleTo(&w));
        testsupport::saveScreen(&w, "historypanel_expanded");
    }

    // Each row gives the button type as a plain number, the page before the call, the page
    // expected after it and the page buttons that must be visible. Buttons not named in the last
    // column must be hidden.
    void buttonTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("visible");
        const QStringList normal{"btnHistory", "btnstatistic", "btnScoreArea"};
        QTest::newRow("tune model") << 10 << 0 << 5 << QStringList{"btnstatistic", "btnOutputResult"};
        QTest::newRow("full parameters") << 8 << 2 << 2 << normal + QStringList{"btnAutoTune"};
        QTest::newRow("auto-tune") << 11 << 0 << 4 << normal + QStringList{"btnAutoTune"};
        // Output has no button in this set, so the panel cannot stay on page 5 and falls back to
        // history. The quality page in the next row still has its button and is kept.
        QTest::newRow("other from output page") << 1 << 5 << 0 << normal;
        QTest::newRow("other from quality page") << 1 << 2 << 2 << normal;
    }
    void buttonTypes()
    {
        QFETCH(int, type);
        QFETCH(int, startPage);
        QFETCH(int, page);
        QFETCH(QStringList, visible);
        CHistoryWidget w;
        w.show();
        // This model starts on page 0, which is why a row with startPage 0 needs no click.
        w.changeModel(WORK_MODEL_QUICK);
        // The index is the page number that a click on the button leads to under this model. No
        // row starts on page 3, which is reached only with model 0.
        static const char* const pageButtons[] = {"btnHistory", "btnstatistic", "btnScoreArea", "",
                                                  "btnAutoTune", "btnOutputResult"};
        if (startPage != 0)
            button(w, pageButtons[startPage])->click();
        // The fetched variable page hides the static function of the same name, so the class name
        // is needed to call it.
        QCOMPARE(TestHistoryPanel::page(w), startPage);
        w.onPushButtonClicked(EN_BUTTON_TYPE(type));
        QCOMPARE(TestHistoryPanel::page(w), page);
        for (const char* name : {"btnHistory", "btnstatistic", "btnScoreArea", "btnAutoTune", "btnOutputResult"})
            QVERIFY2(child(w, name)->isVisible() == visible.contains(name), name);
    }

    // E enabled, D disabled, - unchanged (checked from both starting states).
    void enablingTable_data()
    {
        // Letter i of states belongs to entry i of actionButtons(). "EEEEDD" therefore means that
        // export, filter, clearing the history and quality are enabled, and the two buttons that
        // clear statistics are not.
        QTest::addColumn<QString>("pageButton");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("states");
        QTest::newRow("history") << "btnHistory" << 1 << 0 << "EEEEDD";
        // Both clear buttons for statistics work on the table of model 0. With another model the
        // same page button leads to page 1, where only btn_statistics_one_clear is enabled.
        QTest::newRow("statistics, model 0") << "btnstatistic" << 0 << 3 << "DDDDEE";
        QTest::newRow("statistics, model 2") << "btnstatistic" << 2 << 1 << "DDDDDE";
        QTest::newRow("quality") << "btnScoreArea" << 1 << 2 << "DDDDDD";
        QTest::newRow("auto-tune") << "btnAutoTune" << 1 << 4 << "DDDDDD";
        QTest::newRow("output") << "btnOutputResult" << 1 << 5 << "DDDD--";
    }
    void enablingTable()
    {
        QFETCH(QString, pageButton);
        QFETCH(int, model);
        QFETCH(int, page);
        QFETCH(QString, states);
        // A button that already had the expected state would pass even if the page never touched
        // it. Starting once enabled and once disabled rules that out, and it shows that - really
        // leaves the state alone.
        for (bool startEnabled : {true, false}) {
            CHistoryWidget w;
            w.changeModel(EN_WORK_MODEL(model));
            for (int i = 0; i < 6; ++i)
                child(w, actionButtons()[i])->setEnabled(startEnabled);
            button(w, qPrintable(pageButton))->click();
            QCOMPARE(TestHistoryPanel::page(w), page);
            for (int i = 0; i < 6; ++i) {
                // For - the expected state is the starting one: enabled in the first pass and
                // disabled in the second. E and D expect the same in both.
                const bool expected = states[i] == 'E' || (states[i] == '-' && startEnabled);
                QVERIFY2(child(w, actionButtons()[i])->isEnabled() == expected, actionButtons()[i]);
            }
        }
    }

    void changeModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("checked");
        QTest::newRow("0") << 0 << 3 << "btnstatistic";
        QTest::newRow("1") << 1 << 0 << "btnHistory";
        QTest::newRow("2") << 2 << 0 << "btnHistory";
        QTest::newRow("3") << 3 << 0 << "btnHistory";
    }
    void changeModel()
    {
        QFETCH(int, model);
        QFETCH(int, page);
        QFETCH(QString, checked);
        CHistoryWidget w;
        w.show();
        // Brings up the auto-tune button, so that its absence after changeModel() is a real change
        // and not the state the panel started in.
        w.onPushButtonClicked(BUTTON_FULL_PARAM);
        QVERIFY(child(w, "btnAutoTune")->isVisible());
        // Moves to page 2, which no model starts on, so the page checked afterwards must have been
        // set by changeModel().
        button(w, "btnScoreArea")->click();
        w.changeModel(EN_WORK_MODEL(model));
        QCOMPARE(w.workModel(), EN_WORK_MODEL(model));
        QCOMPARE(TestHistoryPanel::page(w), page);
        QVERIFY(button(w, qPrintable(checked))->isChecked());
        QVERIFY(!child(w, "btnAutoTune")->isVisible());
        // The statistics button follows the model.
        button(w, "btnstatistic")->click();
        QCOMPARE(TestHistoryPanel::page(w), model == 0 ? 3 : 1);
    }

    void loadImageEventKeepsStartName()
    {
        CHistoryWidget w;
        // Sends one text parameter and returns the size of the payload afterwards. A result of 1
        // shows that no subscriber added an answer to it.
        auto notify = [](const QString& text) {
            EventPayload payload;
            payload.push_back(makeStringParam(text));
            CEventCenter::instance()->notifyEvent(CHistoryWidget::LoadImageEventName(), payload);
            return payload.size();
        };
        // Sent from another thread, as the image input worker does; the panel appends nothing.
        size_t answers = 0;
        // The thread writes answers and the main thread reads it only after join(), so the two
        // never touch it at the same time.
        std::thread t([&] { answers = notify("start;/pictures/in;put 1.png"); });
        t.join();
        QCOMPARE(answers, size_t(1));
        // Only the first semicolon separates the command from the name; the one inside
        // "/pictures/in;put 1.png" belongs to the path. No event loop runs between join() and this
        // check, so the name must already be stored when notifyEvent() returns.
        QCOMPARE(w.pendingInputName(), QString("/pictures/in;put 1.png"));
        notify("wait");
        notify("stop");
        // A start without a name, like wait and stop, must not wipe the name of the earlier start.
        notify("start");
        QCOMPARE(w.pendingInputName(), QString("/pictures/in;put 1.png"));
        EventPayload notText;
        // The first parameter is not a text here, and the next payload has no parameter at all.
        // The handler has to check both before it reads the text, and the name stays as it was.
        notText.push_back(makeCommandParam());
        CEventCenter::instance()->notifyEvent(CHistoryWidget::LoadImageEventName(), notText);
        EventPayload empty;
        CEventCenter::instance()->notifyEvent(CHistoryWidget::LoadImageEventName(), empty);
        QCOMPARE(w.pendingInputName(), QString("/pictures/in;put 1.png"));
        notify("start;second.png");
        QCOMPARE(w.pendingInputName(), QString("second.png"));
    }

    void unsubscribesOnDestruction()
    {
        // The count is compared with its value before the widget and not with zero, since other
        // subscriptions may exist. A subscription left behind would let a later event call into a
        // destroyed widget.
        const int before = CEventCenter::instance()->eventCount();
        { CHistoryWidget w; }
        QCOMPARE(CEventCenter::instance()->eventCount(), before);
    }

    void screensOfEachPage()
    {
        CHistoryWidget w;
        w.resize(900, 315);
        w.show();
        w.clearCurrentShow("SimReader-G3_A");
        w.changeModel(WORK_MODEL_QUICK);
        QVERIFY(w.addResult("SimReader-G3_A", "SimReader-G3_A",
                            result("Complete", {group("Barcode", 2500, "Complete", {code("4006381333931", "EAN13"),
                                                                                      code("12345670", "EAN8")}),
                                                group("Matrix Code", 3100, "NoRead", {})})));
        QVERIFY(w.addResult("SimReader-G3_A", "SimReader-G3_A",
                            result("Complete", {group("Matrix Code", 4000, "Complete", {code("LOT-4711/A")})})));
        // These pages are reached by their buttons. Auto-tune and output follow through
        // onPushButtonClicked(), which changes the page and the set of buttons together.
        const char* const pages[] = {"btnHistory", "btnstatistic", "btnScoreArea"};
        for (const char* name : pages) {
            button(w, name)->click();
            testsupport::saveScreen(&w, QStringLiteral("historypanel_page_%1").arg(name));
        }
        w.onPushButtonClicked(BUTTON_AUTO_TUNE);
        QCOMPARE(page(w), 4);
        testsupport::saveScreen(&w, "historypanel_page_autotune");
        w.onPushButtonClicked(BUTTON_TUNE_MODEL);
        QCOMPARE(page(w), 5);
        testsupport::saveScreen(&w, "historypanel_page_output");
        // Leaves the output page for the statistics table, so this last picture shows the same two
        // results under model 0.
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(w), 3);
        testsupport::saveScreen(&w, "historypanel_page_table");
    }
};

QTEST_MAIN(TestHistoryPanel)
#include "tst_historypanel.moc"
