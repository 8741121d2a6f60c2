// Region name dialog and grid dialogs, run through the modal seam.
#include "RegionsFixture.h"
#include "Screens.h"

#include "UIComponent/RegionEdit/GridDialogs.h"
#include "UIComponent/RegionEdit/SetRegionName.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using namespace regionstest;

// Operates the region name dialog, the grid size dialog and the grid tool bar as a user would,
// finding their child widgets by object name and clicking them. For the modal dialogs a
// ScopedDialogAnswerer is installed before tavrin::execModal() and does the typing and clicking
// while the dialog runs, then hands back its result. The tool bar is an ordinary child widget and
// is clicked directly. Object names such as pushButton_ok or btnOK are therefore part of what
// these cases depend on.
class TestRegionsDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void names_data()
    {
        QTest::addColumn<QStringList>("attempts"); // texts typed before each OK; "<cancel>" cancels
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        const QString tooLong = "Length Over 16, Set User Name fail";
        // Five characters of three UTF-8 bytes each, written as escapes so that the text does not
        // depend on the source file's encoding.
        const QString cjk5 = QString::fromUtf8("\xe5\x8c\xba\xe5\x9f\x9f\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89");
        QTest::newRow("16 ascii") << QStringList{"ABCDEFGHIJKLMNOP"} << 1 << "ABCDEFGHIJKLMNOP" << QStringList{};
        QTest::newRow("17 ascii") << QStringList{"ABCDEFGHIJKLMNOPQ", "<cancel>"} << 0 << "initial"
                                  << QStringList{tooLong};
        // The limit of 16 counts UTF-8 bytes: five characters take 15 and fit, six take 18 and are
        // refused although they are far fewer than 16 characters.
        QTest::newRow("5 cjk, 15 bytes") << QStringList{cjk5} << 1 << cjk5 << QStringList{};
        QTest::newRow("6 cjk, 18 bytes") << QStringList{cjk5 + cjk5.left(1), "<cancel>"} << 0 << "initial"
                                         << QStringList{tooLong};
        // Blanks count towards the length and are kept as typed, so this name is neither empty nor
        // trimmed.
        QTest::newRow("blanks only") << QStringList{"   "} << 1 << "   " << QStringList{};
        QTest::newRow("empty") << QStringList{"", "<cancel>"} << 0 << "initial"
                               << QStringList{"The length cannot be zero."};
        // The first OK is refused and leaves the dialog open, so the second text goes into the
        // same dialog and is accepted with result 1.
        QTest::newRow("refused, then corrected") << QStringList{"ABCDEFGHIJKLMNOPQ", "Dock 7"} << 1 << "Dock 7"
                                                 << QStringList{tooLong};
    }
    void names()
    {
        QFETCH(QStringList, attempts);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        QString text = "initial";
        QStringList shown;
        // Called for the name dialog and also for the message boxes that its OK button raises. The
        // boxes are picked out first, recorded and answered, so they never reach the typing loop.
        tavrin::ScopedDialogAnswerer answerer([&](QDialog* dialog) -> int {
            if (qobject_cast<CCommonMessageBox*>(dialog)) {
                shown << messageText(dialog);
                return tavrin::MsgOk;
            }
            // Shown explicitly because the loop below uses visibility to learn whether an OK
            // closed the dialog.
            dialog->show();
            for (const QString& attempt : attempts) {
                if (attempt == "<cancel>") {
                    click(dialog, "pushButton_cancel");
                    break;
                }
                dialog->findChild<QLineEdit*>("lineEdit_name")->setText(attempt);
                click(dialog, "pushButton_ok");
                // An accepted name hides the dialog and ends the loop; a refused one leaves it
                // visible for the next attempt.
                if (!dialog->isVisible())
                    break;
            }
            return dialog->result();
        });
        // The dialog works on the caller's string through the pointer: it takes the starting text
        // from it and writes an accepted name back. After a cancel the string still reads
        // "initial".
        SetRegionName dialog("Set Region Name", &text);
        QCOMPARE(dialog.findChild<QLineEdit*>("lineEdit_name")->text(), QString("initial"));
        QCOMPARE(tavrin::execModal(&dialog), result);
        QCOMPARE(text, name);
        QCOMPARE(shown, messages);
    }

    void nameScreen()
    {
        QString text;
        SetRegionName dialog("Set Region Name", &text);
        dialog.findChild<QLineEdit*>("lineEdit_name")->setText("Dock 7");
        QVERIFY(!testsupport::saveScreen(&dialog, "regions-name-dialog").isEmpty());
    }

    // The column limit is the region count divided by the rows, rounded down: 16 / 5 gives 3 and
    // 10 / 3 gives 3. Asking for 20 rows out of 16 is cut to 16, which leaves one column.
    void gridLimits_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expectRows");
        QTest::addColumn<int>("columnMax");
        QTest::addColumn<QString>("label");
        QTest::newRow("16, 5 rows") << 16 << 5 << 5 << 3 << "Maximum Rows:5\nMaximum Columns:3";
        QTest::newRow("16, 20 rows") << 16 << 20 << 16 << 1 << "Maximum Rows:16\nMaximum Columns:1";
        QTest::newRow("10, 3 rows") << 10 << 3 << 3 << 3 << "Maximum Rows:3\nMaximum Columns:3";
        QTest::newRow("1, 1 row") << 1 << 1 << 1 << 1 << "Maximum Rows:1\nMaximum Columns:1";
    }
    void gridLimits()
    {
        QFETCH(int, maximum);
        QFETCH(int, rows);
        QFETCH(int, expectRows);
        QFETCH(int, columnMax);
        QFETCH(QString, label);
        CGridConfgDlg dialog;
        dialog.setMaxRegionCount(maximum);
        auto* rowBox = dialog.findChild<QSpinBox*>("spinBox_Row");
        auto* columnBox = dialog.findChild<QSpinBox*>("spinBox_column");
        rowBox->setValue(rows);
        QCOMPARE(rowBox->value(), expectRows);
        QCOMPARE(columnBox->maximum(), columnMax);
        // Lowering the maximum must also pull down a column value that no longer fits, or rows
        // times columns could exceed the region count.
        QVERIFY(columnBox->value() <= columnMax);
        QCOMPARE(dialog.findChild<QLabel*>("label_maxValue")->text(), label);
        QVERIFY(rowBox->value() * columnBox->value() <= maximum);
    }

    void gridWithoutRegions()
    {
        CGridConfgDlg dialog;
        // With no regions, no grid of even one cell fits, so both boxes read 0 and are disabled
        // along with OK.
        dialog.setMaxRegionCount(0);
        auto* rowBox = dialog.findChild<QSpinBox*>("spinBox_Row");
        auto* columnBox = dialog.findChild<QSpinBox*>("spinBox_column");
        QVERIFY(!rowBox->isEnabled());
        QVERIFY(!columnBox->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("btnOK")->isEnabled());
        QCOMPARE(rowBox->value(), 0);
        QCOMPARE(columnBox->value(), 0);
        QSignalSpy conf(&dialog, &CGridConfgDlg::sigGridConf);
        tavrin::ScopedDialogAnswerer answerer([](QDialog* d) {
            d->show();
            // Clicking a disabled button does nothing, so the dialog stays open and Cancel ends it
            // with result 0 and no signal.
            d->findChild<QPushButton*>("btnOK")->click();
            d->findChild<QPushButton*>("btnCancel")->click();
            return d->result();
        });
        QCOMPARE(tavrin::execModal(&dialog), 0);
        QCOMPARE(conf.count(), 0);
        // Regions again: the boxes come back.
        dialog.setMaxRegionCount(6);
        QVERIFY(rowBox->isEnabled());
        QVERIFY(rowBox->value() >= 1);
    }

    void gridConfBeforeClose()
    {
        CGridConfgDlg dialog;
        dialog.setMaxRegionCount(10);
        int rows = 0, columns = 0;
        bool visibleAtSignal = false;
        // The visibility is read inside the slot, which runs during the emission, to show that the
        // numbers are delivered before the dialog closes.
        connect(&dialog, &CGridConfgDlg::sigGridConf, this, [&](int r, int c) {
            rows = r;
            columns = c;
            visibleAtSignal = dialog.isVisible();
        });
        tavrin::ScopedDialogAnswerer answerer([](QDialog* d) {
            d->show();
            // Rows go first because they set the column limit: with 10 regions, 3 rows allow up to
            // 3 columns, so 2 is accepted unchanged.
            d->findChild<QSpinBox*>("spinBox_Row")->setValue(3);
            d->findChild<QSpinBox*>("spinBox_column")->setValue(2);
            testsupport::saveScreen(d, "regions-grid-dialog");
            d->findChild<QPushButton*>("btnOK")->click();
            return d->result();
        });
        QCOMPARE(tavrin::execModal(&dialog), 1);
        QCOMPARE(rows, 3);
        QCOMPARE(columns, 2);
        QVERIFY(visibleAtSignal);
    }

    // Maximising keeps the bar on screen while its signal is handled; cancel and save hide it
    // before they emit, so a receiver finds it already gone.
    void gridToolBarHideOrder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("visibleAtSignal");
        QTest::newRow("max") << "btnMax" << true;
        QTest::newRow("cancel") << "btnCancel" << false;
        QTest::newRow("save") << "btnSave" << false;
    }
    void gridToolBarHideOrder()
    {
        QFETCH(QString, button);
        QFETCH(bool, visibleAtSignal);
        QWidget host;
        host.resize(400, 300);
        auto* tools = new CGridSaveDlg(&host);
        host.show();
        // A child created before its parent is shown normally appears with it, so this proves that
        // the bar hides itself until asked for.
        QVERIFY(!tools->isVisible());
        QVERIFY(!tools->isWindow());
        tools->show();
        int emitted = 0;
        // Starts as the opposite of the expected value, so a signal that never arrives cannot pass
        // as a match.
        bool visible = !visibleAtSignal;
        auto record = [&] {
            ++emitted;
            visible = tools->isVisible();
        };
        // All three signals share one recorder, so a count of 1 also rules out a second signal
        // from the same click.
        connect(tools, &CGridSaveDlg::sigGridMax, this, record);
        connect(tools, &CGridSaveDlg::sigGridSave, this, record);
        connect(tools, &CGridSaveDlg::sigGridClose, this, record);
        tools->findChild<QToolButton*>(button)->click();
        QCOMPARE(emitted, 1);
        QCOMPARE(visible, visibleAtSignal);
    }
};

QTEST_MAIN(TestRegionsDialogs)
#include "tst_regions_dialogs.moc"
