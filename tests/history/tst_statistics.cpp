// Read statistics of the read-result panel: figures, rate rule, the table of GigE
// readers and the resets that reach the readers.
#include "HistoryFixture.h"
#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <limits>

using namespace historytest;

namespace {
// Tests the read statistics of CHistoryWidget, both with counters built here and passed to
// addResult() and with simulated readers that hold counters of their own. The widget keeps an
// entry for each device tag; the labels show the current device, and the table lists the GigE
// readers that Listed has put into the application state. Resets are proved at the reader, by
// counting commands in the camera's write log with resets(). Configuration, application state and
// translators are shared by the whole process, so cleanup(), Listed and the language test put them
// back.
SAlgorithmResult counters(qint64 total, qint64 complete, qint64 partial, qint64 noRead = 0)
{
    SAlgorithmResult r = result("Complete", {group("Matrix Code", 4000, "Complete", {code("X")})});
    r.totalCount = total;
    r.completeCount = complete;
    r.partialCount = partial;
    r.noReadCount = noRead;
    return r;
}

// The label is used unchecked, so the name must be that of an existing QLabel.
QString text(CHistoryWidget& w, const char* label) { return w.findChild<QLabel*>(label)->text(); }

int resets(const testsupport::SimReaders::SimCamera& cam)
{
    // Counts from the last clearWriteLog() on, so tests compare running totals: a second reset of
    // the same reader gives 2, not 1.
    int n = 0;
    for (const auto& line : cam->writeLog())
        n += QString::fromLatin1(line.c_str()).startsWith("ResultStatisticsReset") ? 1 : 0;
    return n;
}

// Adds the devices to the application state for the table, and takes them out again.
struct Listed {
    // Kept so that the destructor takes out exactly the devices that the constructor added.
    QVector<CRvDevicePtr> devices;
    explicit Listed(QVector<CRvDevicePtr> d) : devices(std::move(d))
    {
        for (const CRvDevicePtr& x : devices)
            CApplicationState::instance()->addDevice(x);
    }
    // A failing QCOMPARE returns from the test at once, so the removal sits in a destructor. Tests
    // declare the simulators first, then Listed, then the widget; the widget is therefore
    // destroyed while its devices are still listed, and the simulators go last.
    ~Listed()
    {
        for (const CRvDevicePtr& x : devices)
            CApplicationState::instance()->removeDevice(x);
    }
};
} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ScratchProgramFolder> m_folder;

private slots:
    void initTestCase() { applySkin(); }
    void init() { m_folder.reset(new testsupport::ScratchProgramFolder); }
    void cleanup()
    {
        m_folder.reset();
        // figures() changes this process-wide flag, and other tests expect partial reads to count
        // as success, so it goes back to 1 after every test and data row.
        CConfiguration::instance()->statisticPartialSuccess = 1;
    }

    void figures_data()
    {
        // With the flag at 1, succeeded is complete plus partial, otherwise complete alone. Failed
        // is total less succeeded, but not below 0.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("complete");
        QTest::addColumn<qint64>("partial");
        QTest::addColumn<int>("partialSuccess");
        QTest::addColumn<QString>("succeed");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("rate");
        QTest::newRow("nothing read") << qint64(0) << qint64(0) << qint64(0) << 1 << "0" << "0" << "0.000%";
        QTest::newRow("partial counts") << qint64(3) << qint64(2) << qint64(1) << 1 << "3" << "0" << "100.000%";
        // With the flag at 0 the partial read counts as failed: 2 of 3 is 66.667% and 3 - 2 leaves
        // 1 failed.
        QTest::newRow("partial fails") << qint64(3) << qint64(2) << qint64(1) << 0 << "2" << "1" << "66.667%";
        QTest::newRow("100000/99999") << qint64(100000) << qint64(99999) << qint64(0) << 1 << "99999" << "1"
                                      << "99.999%";
        // 999999 of 1000000 is 99.9999%, which three decimals would round up to 100.000%. The rate
        // has to stay at 99.999% as long as a read has failed.
        QTest::newRow("rounds to 100") << qint64(1000000) << qint64(999999) << qint64(0) << 1 << "999999" << "1"
                                       << "99.999%";
        QTest::newRow("all read") << qint64(7) << qint64(7) << qint64(0) << 1 << "7" << "0" << "100.000%";
        // The rate treats any non-zero flag as on; the figures only 1.
        QTest::newRow("flag 2") << qint64(4) << qint64(2) << qint64(2) << 2 << "2" << "2" << "100.000%";
        // 3 reads out of 2 give 150.000%: the rate is not capped, while failed shows 0 instead of
        // -1.
        QTest::newRow("counters disagree") << qint64(2) << qint64(3) << qint64(0) << 1 << "3" << "0" << "150.000%";
    }
    void figures()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, complete);
        QFETCH(qint64, partial);
        QFETCH(int, partialSuccess);
        QFETCH(QString, succeed);
        QFETCH(QString, failed);
        QFETCH(QString, rate);
        // Set before the result is added, so that the figures and the rate are worked out under
        // this row's rule.
        CConfiguration::instance()->statisticPartialSuccess = partialSuccess;
        CHistoryWidget w;
        w.clearCurrentShow("A");
        QCOMPARE(text(w, "labelReadCodeRate"), QString("0.000%"));
        // Each row passes a no-read count of 1, yet "all read" expects 0 failed. The failed figure
        // thus comes from total and succeeded, not from the no-read counter.
        QVERIFY(w.addResult("A", "A", counters(total, complete, partial, 1)));
        QCOMPARE(text(w, "labelTotalCountVal"), QString::number(total));
        QCOMPARE(text(w, "labelSucceedCountVal"), succeed);
        QCOMPARE(text(w, "labelFailedCountVal"), failed);
        QCOMPARE(text(w, "labelReadCodeRate"), rate);
        // The label and the formatter must agree, so a change to the rate rule has to reach both.
        QCOMPARE(w.formatSucceedRate(w.statistics("A")), rate);
        // Another device's result changes its own entry only.
        QVERIFY(w.addResult("B", "A", counters(9, 1, 0)));
        QCOMPARE(text(w, "labelTotalCountVal"), QString::number(total));
        // The first tag names the reader the result came from and the second the one being shown.
        // B's entry is filled although the labels stay with A.
        QCOMPARE(w.statistics("B").totalCount, qint64(9));
    }

    void noReadRate()
    {
        CHistoryWidget w;
        // A total of 0 must give 0.000% instead of a division by zero.
        QCOMPARE(w.formatNoReadRate(counters(0, 0, 0, 0)), QString("0.000%"));
        QCOMPARE(w.formatNoReadRate(counters(3, 2, 0, 1)), QString("33.333%"));
        // Unlike the success rate, this one is plainly rounded: 99.9999% becomes 100.000%.
        QCOMPARE(w.formatNoReadRate(counters(1000000, 0, 0, 999999)), QString("100.000%"));
    }

    void unknownModelCountsAsConfiguration_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("-1") << -1;
        QTest::newRow("4") << 4;
        QTest::newRow("7") << 7;
        QTest::newRow("255") << 255;
        QTest::newRow("int max") << std::numeric_limits<int>::max();
    }
    void unknownModelCountsAsConfiguration()
    {
        // A model number from outside (signal argument, stored setting) may be any int.
        QFETCH(int, model);
        CHistoryWidget w;
        // Reads the page index anew on each call. Page 3 holds the table of readers, page 1 the
        // figures of the current one.
        auto page = [&w] { return w.findChild<QStackedWidget*>("stackedWidget_2")->currentIndex(); };
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(), 3);
        w.changeModel(EN_WORK_MODEL(model));
        // The number is stored unchanged, even though the widget has no page change for it.
        QCOMPARE(int(w.workModel()), model);
        QCOMPARE(page(), 3);
        // Changing to an unknown model leaves the page where it was; the refresh is what moves it
        // from 3 to 1.
        w.refreshStatistics();
        QCOMPARE(page(), 1);
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(), 3);
    }

    void pageFollowsTheModel()
    {
        CHistoryWidget w;
        auto page = [&w] { return w.findChild<QStackedWidget*>("stackedWidget_2")->currentIndex(); };
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(), 3);
        w.changeModel(WORK_MODEL_EXPERT); // clicks History
        // Changing to the expert model leaves the statistics, so the button has to be clicked
        // before the page can be checked.
        w.findChild<QAbstractButton*>("btnstatistic")->click();
        QCOMPARE(page(), 1);
        w.changeModel(WORK_MODEL_EXPERT);
        w.findChild<QAbstractButton*>("btnstatistic")->click();
        // A refresh moves a page that no longer fits the model.
        w.changeModel(EN_WORK_MODEL(7)); // stores the model, changes no page
        QCOMPARE(page(), 1);
        w.changeModel(WORK_MODEL_NORMAL);
        QCOMPARE(page(), 3);
        // From the normal model's page the unknown model again changes nothing by itself, so page
        // 3 stays until the refresh below.
        w.changeModel(EN_WORK_MODEL(7));
        QCOMPARE(page(), 3);
        w.refreshStatistics();
        QCOMPARE(page(), 1);
    }

    void readersInTheTable()
    {
        // Declared first so that it is destroyed last, after the widget and the devices connected
        // to its simulated cameras.
        testsupport::SimReaders sims;
        const QString gigeKey = sims.addGigE("ST0001", "127.0.0.61", "SimReader-G3.json", "Line 4");
        const QString plainKey = sims.addGigE("ST0002", "127.0.0.62");
        const QString usbKey = sims.addUsb("ST0003");
        // An empty key means that the simulated reader could not be added, so the test stops here
        // instead of failing later in a less clear way.
        QVERIFY(!gigeKey.isEmpty() && !plainKey.isEmpty() && !usbKey.isEmpty());
        CRvDevicePtr gige = sims.connect(gigeKey);
        CRvDevicePtr plain = sims.connect(plainKey);
        CRvDevicePtr usb = sims.connect(usbKey);
        QVERIFY(gige && plain && usb);
        // The USB reader is listed as well, so its absence from the table shows that the widget
        // filters it out.
        Listed listed({gige, plain, usb});

        CHistoryWidget w;
        w.resize(1000, 300);
        w.changeModel(WORK_MODEL_NORMAL);
        w.clearCurrentShow(gige->getDeviceTag());
        QVERIFY(w.addResult(gige->getDeviceTag(), gige->getDeviceTag(), counters(10, 8, 1)));
        QVERIFY(w.addResult(usb->getDeviceTag(), gige->getDeviceTag(), counters(4, 4, 0)));
        QCOMPARE(w.statistics(usb->getDeviceTag()).totalCount, qint64(4)); // counted, not listed

        QStandardItemModel* model = w.statisticsModel();
        // Two rows for three listed devices: the plain GigE reader appears although it has sent no
        // result, the USB reader does not.
        QCOMPARE(model->rowCount(), 2);
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->item(r, 0)->text();
        QVERIFY(names.contains("Line 4[127.0.0.61]"));
        QVERIFY(names.contains(plain->getModelName() + "[127.0.0.62]"));
        // The order of rows is not taken for granted, so the row is looked up by its name.
        const int row = names.indexOf("Line 4[127.0.0.61]");
        QCOMPARE(model->item(row, 1)->data(Qt::DisplayRole).toULongLong(), 10ull);
        // 8 complete and 1 partial make 9 succeeded out of 10, which leaves 1 failed and a rate of
        // 90.000%.
        QCOMPARE(model->item(row, 2)->data(Qt::DisplayRole).toULongLong(), 9ull);
        QCOMPARE(model->item(row, 3)->data(Qt::DisplayRole).toULongLong(), 1ull);
        QCOMPARE(model->item(row, 4)->text(), QString("90.000%"));
        for (int c = 0; c < 5; ++c) {
            // Each cell of the row carries the device key, so the reader can be found from
            // whichever column was clicked.
            QCOMPARE(model->item(row, c)->data(Qt::UserRole + 1).toString(), gigeKey);
            QVERIFY(!model->item(row, c)->isEditable());
        }
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Device Name"));
        w.show();
        testsupport::saveScreen(&w, "statistics_table");
        w.changeModel(WORK_MODEL_QUICK);
        // In the quick model the statistics button opens the figures, so the second picture shows
        // the labels and not the table.
        w.findChild<QAbstractButton*>("btnstatistic")->click();
        testsupport::saveScreen(&w, "statistics_figures");
    }

    // The table's columns stay inside its width: the set widths where they fit, else shares
    // that keep every caption and cell whole, down to the panel's least width.
    void columnsFitTheTable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("setWidths");
        // The set widths add up to 320 + 4 * 160 = 960 px. They fit into 1300 but not into 880,
        // where the columns must share the room.
        QTest::newRow("wide") << 1300 << true;
        QTest::newRow("window") << 880 << false;
        QTest::newRow("least") << 200 << false; // the panel keeps its buttons' width
    }
    void columnsFitTheTable()
    {
        QFETCH(int, width);
        QFETCH(bool, setWidths);
        testsupport::SimReaders sims;
        const QString keyA = sims.addGigE("FT0001", "127.0.0.181", "SimReader-G3.json", "Packing line north");
        const QString keyB = sims.addGigE("FT0002", "127.0.0.182");
        CRvDevicePtr a = sims.connect(keyA);
        CRvDevicePtr b = sims.connect(keyB);
        QVERIFY(a && b);
        Listed listed({a, b});
        CHistoryWidget w;
        w.resize(width, 260);
        w.changeModel(WORK_MODEL_NORMAL);
        w.clearCurrentShow(a->getDeviceTag());
        // Large counters next to a long reader name make the cells wide, so narrow columns would
        // cut them off.
        QVERIFY(w.addResult(a->getDeviceTag(), a->getDeviceTag(), counters(123456, 120000, 456)));
        QVERIFY(w.addResult(b->getDeviceTag(), a->getDeviceTag(), counters(7, 7, 0)));
        w.show();
        auto* view = w.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->model()->rowCount(), 2);
        // Lets the layout that follows show() finish; measured earlier, the widths could still be
        // the old ones.
        QCoreApplication::processEvents();
        testsupport::saveScreen(&w, QStringLiteral("statistics_table_%1").arg(width));

        QHeaderView* header = view->header();
        // The viewport leaves out the frame and any scroll bar, so this is the room the columns
        // really have.
        const int room = view->viewport()->width();
        const int set[] = {320, 160, 160, 160, 160};
        for (int c = 0; c < 5; ++c) {
            // QTreeView makes sizeHintForColumn() protected while QAbstractItemView has it public.
            // The cast gives access, and the virtual call still runs the tree view's own version.
            const int needs = qMax(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c));
            const QString what = QStringLiteral("column %1 at %2 + %3 px, needs %4, table %5 px")
                                     .arg(c).arg(view->columnViewportPosition(c)).arg(view->columnWidth(c)).arg(needs).arg(room);
            QVERIFY2(view->columnWidth(c) >= needs, qPrintable(what));
            // The right edge is checked for each column, so one that runs out of the table is
            // named in the message.
            QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= room, qPrintable(what));
            // The first four columns must have exactly their set width. The last may be wider, as
            // it can take the room left over.
            if (setWidths)
                QVERIFY2(c == 4 ? view->columnWidth(c) >= set[c] : view->columnWidth(c) == set[c], qPrintable(what));
        }
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        // A name too long for its column is whole in its tool tip.
        QStandardItemModel* model = w.statisticsModel();
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->item(r, 0)->toolTip(), model->item(r, 0)->text());
    }

    // A column the user widens by dragging its border keeps its width when the table is
    // rebuilt; a new width of the table fits the columns again.
    void draggedColumnKept()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("FT0003", "127.0.0.183");
        CRvDevicePtr device = sims.connect(key);
        QVERIFY(device);
        Listed listed({device});
        CHistoryWidget w;
        w.resize(880, 260);
        w.changeModel(WORK_MODEL_NORMAL);
        w.clearCurrentShow(device->getDeviceTag());
        w.show();
        QCoreApplication::processEvents();
        auto* view = w.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QHeaderView* header = view->header();
        const int before = view->columnWidth(1);
        // Drags the border between "Total" and "Succeeded" 40 px to the right.
        QWidget* grip = header->viewport();
        // One pixel left of where column 2 starts is still inside column 1, close enough to the
        // border for the header to begin a resize.
        const QPoint border(header->sectionViewportPosition(2) - 1, header->height() / 2);
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, border);
        // Both offsets count from the pressed point, so the column ends up 40 px wider, not 60.
        // The header resizes only while a move reports the left button as held, hence the events
        // built by hand.
        for (int dx : {20, 40}) { // QTest's moves carry no button
            QMouseEvent move(QEvent::MouseMove, border + QPoint(dx, 0), grip->mapToGlobal(border + QPoint(dx, 0)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grip, &move);
        }
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, border + QPoint(40, 0));
        QCOMPARE(view->columnWidth(1), before + 40);
        w.resetDeviceStatistics(device->getDeviceTag()); // rows made anew
        QCoreApplication::processEvents();
        QCOMPARE(view->model()->rowCount(), 1);
        // The rows have been replaced, so the dragged width must not depend on them.
        QCOMPARE(view->columnWidth(1), before + 40);
        // Going from 880 to 1000 px changes the table's width, which ends the hold of the dragged
        // width and fits the columns anew.
        w.resize(1000, 260);
        QCoreApplication::processEvents();
        for (int c = 0; c < 5; ++c)
            QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= view->viewport()->width(),
                     qPrintable(QString::number(c)));
        QVERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // The captions never show their keys: English without a translator (the window
    // builds the panel before it installs its translators), and the language of a
    // translator installed or removed later, with no call of the panel.
    void headersFollowTheTranslators()
    {
        CHistoryWidget w;
        QStandardItemModel* model = w.statisticsModel();
        // Asks the model on each call, so the same lambda shows the captions before and after a
        // change of language.
        auto headers = [model] {
            QStringList h;
            for (int c = 0; c < model->columnCount(); ++c)
                h << model->headerData(c, Qt::Horizontal).toString();
            return h;
        };
        QCOMPARE(headers(), (QStringList{"Device Name", "Total", "Succeeded", "Failed", "Success Rate"}));
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm")));
        QCoreApplication::installTranslator(&chinese);
        // Qt passes a language change to the widgets through posted events. QTRY_COMPARE keeps the
        // event loop running until the caption has changed, where a plain compare could come too
        // early.
        QTRY_COMPARE(headers().first(), QString::fromUtf8("\xe8\xae\xbe\xe5\xa4\x87\xe5\x90\x8d\xe7\xa7\xb0"));
        QCOMPARE(headers().at(1), QString::fromUtf8("\xe6\x80\xbb\xe6\x95\xb0"));
        // Removing the translator must bring the English captions back in the same way, again
        // without a call to the panel.
        QCoreApplication::removeTranslator(&chinese);
        QTRY_COMPARE(headers().first(), QString("Device Name"));
    }

    void resetsReachTheReaders()
    {
        testsupport::SimReaders sims;
        const QString keyA = sims.addGigE("RS0001", "127.0.0.71");
        const QString keyB = sims.addGigE("RS0002", "127.0.0.72");
        CRvDevicePtr a = sims.connect(keyA);
        CRvDevicePtr b = sims.connect(keyB);
        QVERIFY(a && b);
        Listed listed({a, b});
        for (const QString& key : {keyA, keyB}) {
            // The counters are set at the camera itself, as if by another client, so the widget
            // can know them only by reading the device. 12 is made up of 9 complete, 2 partial and
            // 1 no-read.
            QVERIFY(sims.camera(key)->setValueFromOtherClient("StatisPipelineTotal", "12"));
            QVERIFY(sims.camera(key)->setValueFromOtherClient("StatisPipelineComplete", "9"));
            QVERIFY(sims.camera(key)->setValueFromOtherClient("StatisPipelinePartial", "2"));
            QVERIFY(sims.camera(key)->setValueFromOtherClient("StatisPipelineNoRead", "1"));
            // Empties the log, so that whatever is counted below was written after this point.
            sims.camera(key)->clearWriteLog();
        }
        CHistoryWidget w;
        w.changeModel(WORK_MODEL_QUICK);
        w.clearCurrentShow(a->getDeviceTag());
        // Fetches the counters from the reader, without a result being added: total 12, succeeded
        // 9 + 2 = 11.
        w.updateDeviceStatistics(a->getDeviceTag());
        QCOMPARE(text(w, "labelTotalCountVal"), QString("12"));
        QCOMPARE(text(w, "labelSucceedCountVal"), QString("11"));
        QCOMPARE(w.statistics(a->getDeviceTag()).noReadCount, qint64(1));
        // An unknown tag must not leave an empty entry behind, which the next check confirms.
        w.updateDeviceStatistics("no such device"); // nothing
        QVERIFY(!w.hasStatistics("no such device"));

        // Clear all, answered with Cancel: no command.
        int asked = 0;
        QString question;
        auto press = [&](const char* button) {
            // button is copied because it is a parameter of press() and gone by the time the
            // dialog opens. asked and question are taken by reference, so they must outlive the
            // answerer.
            return [&, button](QDialog* d) {
                ++asked;
                if (auto* label = d->findChild<QLabel*>("lbMsg"))
                    question = label->text();
                d->findChild<QPushButton*>(button)->click();
                // Accepted is returned for btnCancel too, so the outcome rests on the button
                // clicked and not on this value.
                return int(QDialog::Accepted);
            };
        };
        testsupport::RecordingAnswerer answerer(press("btnCancel"));
        w.on_btn_statistics_clear_clicked();
        QCOMPARE(asked, 1);
        QVERIFY2(question.contains("Do you want to reset the result statistics for all connected device?"),
                 qPrintable(question));
        // After Cancel neither camera may have got the command, although the question was asked.
        QCOMPARE(resets(sims.camera(keyA)) + resets(sims.camera(keyB)), 0);
        answerer.setAnswer(press("btnOK"));
        w.on_btn_statistics_clear_clicked();
        QCOMPARE(resets(sims.camera(keyA)), 1);
        QCOMPARE(resets(sims.camera(keyB)), 1);

        // One reader: the current one, without a question; its counters read back 0.
        QVERIFY(sims.camera(keyA)->setValueFromOtherClient("StatisPipelineTotal", "5"));
        w.on_btn_statistics_one_clear_clicked();
        QCOMPARE(resets(sims.camera(keyA)), 2);
        QCOMPARE(resets(sims.camera(keyB)), 1);
        // Still the two questions from clear all, so resetting a single reader opened no dialog.
        QCOMPARE(answerer.count(), 2);
        w.updateDeviceStatistics(a->getDeviceTag());
        QCOMPARE(text(w, "labelTotalCountVal"), QString("0"));
        QCOMPARE(text(w, "labelReadCodeRate"), QString("0.000%"));
        w.addResult(a->getDeviceTag(), a->getDeviceTag(), counters(3, 3, 0));
        // Empties the widget's own entry. No command goes to the reader, as its count is still 2
        // at the end of this test.
        w.resetDeviceStatistics(a->getDeviceTag());
        QCOMPARE(w.statistics(a->getDeviceTag()).totalCount, qint64(0));

        // The context menu of a table row resets that row's reader.
        w.changeModel(WORK_MODEL_NORMAL);
        w.resize(900, 300);
        // The table must be laid out before visualRect() can give a usable cell position.
        w.show();
        QTreeView* view = w.findChild<QTreeView*>("treeView");
        QCOMPARE(w.statisticsModel()->rowCount(), 2);
        int rowB = -1;
        for (int r = 0; r < 2; ++r)
            if (w.statisticsModel()->item(r, 0)->data(Qt::UserRole + 1).toString() == keyB)
                rowB = r;
        QVERIFY(rowB >= 0);
        const QRect cell = view->visualRect(w.statisticsModel()->index(rowB, 3));
        w.onStatisticsContextMenu(QPoint(2000, 2000)); // beside the rows: nothing
        QVERIFY(!w.statisticsMenu()->isVisible());
        // Opening the menu over a row fixes which reader the reset action works on, so it has to
        // come before trigger(). Hiding the menu does not lose that choice.
        w.onStatisticsContextMenu(cell.center());
        QVERIFY(w.statisticsMenu()->isVisible());
        w.statisticsMenu()->hide();
        w.resetAction()->trigger();
        // B had 1 from clear all and now has 2. A keeps its 2, although it is still the current
        // device, so the menu follows the row and not the current reader.
        QCOMPARE(resets(sims.camera(keyB)), 2);
        QCOMPARE(resets(sims.camera(keyA)), 2);
        QCOMPARE(w.resetAction()->text(), QString("Statistics Reset"));
    }
    // A refused reset logs the texts as they are, without a second level tag.
    void refusedResetsLogTheirOwnTexts()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("RS0003", "127.0.0.73");
        CRvDevicePtr d = sims.connect(key);
        QVERIFY(d);
        Listed listed({d});
        // From here on the camera turns the reset command down, so each of the three ways to reset
        // has to log an error.
        sims.camera(key)->setFeatureWriteRefused("ResultStatisticsReset", true);
        CHistoryWidget w;
        w.changeModel(WORK_MODEL_NORMAL);
        w.clearCurrentShow(d->getDeviceTag());
        w.resize(900, 300);
        w.show();
        LogCapture log;
        // Throws away what the setup has logged, so the lines taken later come from the resets
        // alone.
        log.take();
        // Confirms the question of clear all, which would otherwise stop before any command is
        // tried.
        testsupport::RecordingAnswerer answerer([](QDialog* dlg) {
            dlg->findChild<QPushButton*>("btnOK")->click();
            return int(QDialog::Accepted);
        });
        w.on_btn_statistics_clear_clicked();
        w.on_btn_statistics_one_clear_clicked();
        QTreeView* view = w.findChild<QTreeView*>("treeView");
        QCOMPARE(w.statisticsModel()->rowCount(), 1);
        w.onStatisticsContextMenu(view->visualRect(w.statisticsModel()->index(0, 1)).center());
        w.statisticsMenu()->hide();
        w.resetAction()->trigger();
        // A refused write does not show up in the camera's log, so the count stays at 0 after
        // three tries.
        QCOMPARE(resets(sims.camera(key)), 0);
        const QStringList lines = log.take();
        const QString all = lines.join('\n');
        // Three resets give three error lines in two wordings: two with "Set", one with a small
        // "set" and two spaces. The double space is part of the expected text.
        QVERIFY2(LogCapture::countContaining(lines, "[ERROR]Set ResultStatisticsReset error") == 2, qPrintable(all));
        QVERIFY2(LogCapture::countContaining(lines, "[ERROR]set  ResultStatisticsReset error") == 1, qPrintable(all));
        // A space after the tag would mean that the text had passed through a logger that puts its
        // own tag in front, so these forms must not occur.
        QVERIFY2(LogCapture::countContaining(lines, "[ERROR] Set ResultStatisticsReset") == 0, qPrintable(all));
        QVERIFY2(LogCapture::countContaining(lines, "[ERROR] set  ResultStatisticsReset") == 0, qPrintable(all));
        QVERIFY2(LogCapture::countContaining(lines, "[ERROR] [ERROR]") == 0, qPrintable(all));
    }
};

// Creates the QApplication that widgets need before it runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
