// The user-set group dialog on a SimReader-G1 with seven user sets: tiles, the
// start-up switch in the write log, sequences that stop at a refused step.
#include "MgmtFixture.h"

#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Dialogs/MoreConfig.h"

#include <QComboBox>
#include <QGridLayout>

using namespace mgmttest;

namespace {
// Entries handed to linesOf to pick the user-set traffic out of the write log. The selector and
// the default end in "=" because they are logged with a value; the two commands are logged as
// "UserSetSave()" and "UserSetLoad()".
const QStringList kUserSetLines = {"UserSetSelector=", "UserSetSave", "UserSetLoad", "UserSetDefault="};

// Gives nullptr when no tile carries the symbol. The tests use the result directly, so ask for a
// set the dialog is known to show.
CUserCfgSession* tile(CMoreConfig& dialog, const QString& symbol)
{
    for (CUserCfgSession* t : dialog.findChildren<CUserCfgSession*>())
        if (t->userSetSymbol() == symbol)
            return t;
    return nullptr;
}
} // namespace

// Each test opens its own reader under its own serial and loopback address, so selector, default
// and refusals set in one test don't carry over into another.
class TestConfigMgmtUserSets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { cttest::applySkin(); }

    void sevenUserSetsInThreeRows()
    {
        Reader reader;
        QVERIFY(reader.open("CM0401", "127.0.38.41"));
        CMoreConfig dialog;
        dialog.setDevice(reader.device);
        const QStringList sets = {"Default", "UserSet1", "UserSet2", "UserSet3", "UserSet4", "UserSet5", "UserSet6"};
        QCOMPARE(dialog.userSetList(), sets);
        auto* combo = dialog.findChild<QComboBox*>("cmbCfgIndex");
        QCOMPARE(combo->count(), 7);
        // The combo starts on UserSet1, the same set the later tests read back as "UserSetDefault"
        // when nothing has switched it.
        QCOMPARE(combo->currentText(), reader.device->translateChildName("UserSetDefault", "UserSet1"));
        auto* grid = qobject_cast<QGridLayout*>(dialog.findChild<QWidget*>("widgetUserConfigs")->layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        // Three slots are enough because the rowCount check above leaves the test on any other
        // number, which keeps perRow[row] in range.
        QList<int> perRow = {0, 0, 0};
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rs, cs;
            grid->getItemPosition(i, &row, &column, &rs, &cs);
            ++perRow[row];
        }
        // Seven tiles at three to a row give 3 + 3 + 1.
        QCOMPARE(perRow, QList<int>({3, 3, 1}));
        QCOMPARE(tile(dialog, "UserSet4")->findChild<QLabel*>("labCfgIndex")->text(),
                 reader.device->translateChildName("UserSetDefault", "UserSet4"));
        dialog.resize(800, 400);
        testsupport::saveScreen(&dialog, "configmgmt-moreconfig");
    }

    void okSavesLoadsAndSwitchesTheStartup()
    {
        Reader reader;
        QVERIFY(reader.open("CM0402", "127.0.38.42"));
        QVERIFY(reader.device->setParamEnumValue("UserSetSelector", QStringLiteral("UserSet2")));
        CMoreConfig dialog;
        dialog.setDevice(reader.device);
        // Index 5 is "UserSet5", since "Default" takes index 0.
        dialog.findChild<QComboBox*>("cmbCfgIndex")->setCurrentIndex(5);
        // Cleared after the device and the combo are set, so the log holds just what the OK click
        // writes.
        reader.sim->clearWriteLog();
        // Has to exist before the click: it answers the boxes raised by the dialog and records
        // their titles.
        Answers answers;
        dialog.on_btnOK_clicked();
        // The save comes first with no selector write before it, so it goes to the set already
        // selected. The start-up set is written last, once the load has gone through.
        QCOMPARE(linesOf(reader, kUserSetLines), QStringList({"UserSetSave()", "UserSetSelector=UserSet5", "UserSetLoad()",
                                                              "UserSetDefault=UserSet5"}));
        QCOMPARE(answers.titles.value(0), QStringLiteral("Default startup enables configuration group switching prompt"));
    }

    // "expected" holds the lines logged before the refused step; the refused command itself leaves
    // no line. With the load refused, the save and the selection have already happened.
    void refusedStepStopsTheSequence_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("save") << "UserSetSave" << QStringList();
        QTest::newRow("load") << "UserSetLoad" << QStringList({"UserSetSave()", "UserSetSelector=UserSet3"});
    }
    void refusedStepStopsTheSequence()
    {
        QFETCH(QString, refused);
        QFETCH(QStringList, expected);
        Reader reader;
        QVERIFY(reader.open("CM0403", "127.0.38.43"));
        CMoreConfig dialog;
        dialog.setDevice(reader.device);
        dialog.findChild<QComboBox*>("cmbCfgIndex")->setCurrentIndex(3);
        reader.sim->setFeatureWriteRefused(refused.toStdString(), true);
        reader.sim->clearWriteLog();
        Answers answers;
        dialog.on_btnOK_clicked();
        QCOMPARE(linesOf(reader, kUserSetLines), expected);
        QVERIFY(answers.boxes.last().contains("Set parameter failed!"));
        // The default is the last step of the sequence, so a refusal of either command leaves it
        // at UserSet1.
        QCOMPARE(reader.value("UserSetDefault"), QStringLiteral("UserSet1"));
    }

    void tilesLoadAndSaveTheirOwnSet()
    {
        Reader reader;
        QVERIFY(reader.open("CM0404", "127.0.38.44"));
        CMoreConfig dialog;
        dialog.setDevice(reader.device);
        auto* combo = dialog.findChild<QComboBox*>("cmbCfgIndex");
        // Kept to show that the tile buttons act on their own set without moving the combo.
        const int comboBefore = combo->currentIndex();
        reader.sim->clearWriteLog();
        Answers answers;
        tile(dialog, "UserSet6")->on_btnSave_clicked();
        tile(dialog, "UserSet2")->on_btnLoad_clicked();
        QCOMPARE(linesOf(reader, kUserSetLines), QStringList({"UserSetSelector=UserSet6", "UserSetSave()",
                                                              "UserSetSelector=UserSet2", "UserSetLoad()"}));
        QCOMPARE(combo->currentIndex(), comboBefore);
        QCOMPARE(reader.value("UserSetDefault"), QStringLiteral("UserSet1"));

        // Cancel does nothing; a refused selection never runs the command on another set.
        reader.sim->clearWriteLog();
        // Stands for Cancel. The check below uses the whole log, not just the user-set lines, so
        // no write of another kind slips by.
        answers.ok = false;
        tile(dialog, "UserSet3")->on_btnSave_clicked();
        QVERIFY(reader.writes().isEmpty());
        answers.ok = true;
        reader.sim->setEnumEntryRefused("UserSetSelector", "UserSet3", true);
        tile(dialog, "UserSet3")->on_btnSave_clicked();
        QVERIFY(linesOf(reader, kUserSetLines).isEmpty());
        QVERIFY(answers.boxes.last().contains("Set parameter failed!"));
    }

    void pageOpensANewDialogEachTime()
    {
        Reader reader;
        QVERIFY(reader.open("CM0405", "127.0.38.45"));
        CConfigManagement page(reader.device);
        Answers answers;
        answers.ok = false; // closes each dialog without OK
        page.on_btnMoreCfg_clicked();
        // A QPointer turns null when its object is deleted. The first dialog is still there after
        // its click has returned, and the second click is what destroys it.
        QPointer<CMoreConfig> first = page.lastMoreConfigDialog();
        QVERIFY(first);
        page.on_btnMoreCfg_clicked();
        QVERIFY(!first);
        QVERIFY(page.lastMoreConfigDialog());
        QCOMPARE(answers.answerer.count(), 2);
    }
};

QTEST_MAIN(TestConfigMgmtUserSets)
#include "tst_configmgmt_usersets.moc"
