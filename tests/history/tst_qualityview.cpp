// The code quality view: three grade trees filled from the selected history row,
// grades worse than the OK grade highlighted.
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitHistoryWidget/HistoryWidget.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

using namespace historytest;

namespace {
// Drives the code quality panel of CHistoryWidget with hand-made results and reads its three trees
// back by object name. pairs() makes the score and grade lists, graded() packs them into a result
// with a single code, and addResult() hands that to the widget, where the selected row of the
// history list decides what the trees show. The quality page is made when first opened, so tree()
// clicks its button if a tree is missing. Each test works on a widget of its own and a fresh
// scratch folder.
const QString kTag = QStringLiteral("SimReader-G3_QV0001");

// Row k of a list: score "s<prefix><k>", grade from `grades`.
QStringList pairs(const QString& prefix, int items, const QString& grades)
{
    // Scores and grades alternate, two strings a row, so 8 items give 16 strings. Grades repeat by
    // modulo: "AC" gives A to even rows and C to odd ones. An empty grades string would divide by
    // zero.
    QStringList out;
    for (int k = 0; k < items; ++k)
        out << QStringLiteral("s%1%2").arg(prefix).arg(k) << QString(grades.at(k % grades.size()));
    return out;
}

SAlgorithmResult graded(const QStringList& bar, const QStringList& iso, const QStringList& dpm)
{
    // The first list goes to the bar tree, the second to the ISO tree and the third to the DPM
    // tree. With one code in one group, the result's own row carries the lists.
    SAlgorithmCodeItem c = code("DM-1", "DataMatrix");
    c.iso15416 = bar;
    c.iso15415 = iso;
    c.iso29158 = dpm;
    return result("Complete", {group("Matrix Code", 4000, "Complete", {c})});
}
} // namespace

class TestQualityView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ScratchProgramFolder> m_folder;

    // A tree of the panel; the quality page is shown first where it is not made yet.
    static QTreeWidget* tree(CHistoryWidget& w, const char* name)
    {
        // Clicking only while the tree is missing leaves an open page alone on later calls. A
        // misspelt name gives null, which the callers use unchecked.
        if (!w.findChild<QTreeWidget*>(name))
            w.findChild<QAbstractButton*>("btnScoreArea")->click();
        return w.findChild<QTreeWidget*>(name);
    }
    static QStringList column(QTreeWidget* t, int c)
    {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            out << t->topLevelItem(i)->text(c);
        return out;
    }
    static QList<int> selectedRows(QTreeWidget* t)
    {
        // Selection is how the widget marks a bad grade, so the selected rows are the highlighted
        // ones.
        QList<int> out;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->isSelected())
                out << i;
        return out;
    }

private slots:
    void initTestCase() { applySkin(); }
    // Runs before each test function and each data row. cleanup() has dropped the previous folder
    // by then, so two never exist at once.
    void init() { m_folder.reset(new testsupport::ScratchProgramFolder); }
    void cleanup() { m_folder.reset(); }

    void rowsOfTheThreeTrees()
    {
        CHistoryWidget w;
        // No capital letter comes after Z, so with these defaults no grade from A to F counts as
        // worse.
        QCOMPARE(w.okGrades(), QString("ZZZ"));
        // The quality and auto-tune pages are made when first shown.
        for (const char* name : {"scoreAreaTabWidget", "BarTreeWidget", "AutoTune", "treeWidget_2"})
            QVERIFY2(!w.findChild<QWidget*>(name), name);
        w.findChild<QAbstractButton*>("btnScoreArea")->click();
        QVERIFY(!w.findChild<QWidget*>("AutoTune"));
        QCOMPARE(tree(w, "BarTreeWidget")->topLevelItemCount(), 8);
        QCOMPARE(tree(w, "ISOTreeWidget")->topLevelItemCount(), 13);
        QCOMPARE(tree(w, "DPMTreeWidget")->topLevelItemCount(), 13);
        QCOMPARE(tree(w, "BarTreeWidget")->topLevelItem(0)->text(0), QString("Total"));
        // Rows below the total are indented by four spaces, in the value columns too, so expected
        // texts must include them.
        QCOMPARE(tree(w, "BarTreeWidget")->topLevelItem(7)->text(0), QString("    Defects"));
        QCOMPARE(tree(w, "DPMTreeWidget")->topLevelItem(1)->text(0), QString("    CellContrast"));
        QCOMPARE(tree(w, "ISOTreeWidget")->topLevelItem(12)->text(0), QString("    VersionInformationDamage"));
        QCOMPARE(tree(w, "ISOTreeWidget")->topLevelItem(3)->flags(), Qt::NoItemFlags);
    }

    void filledFromTheSelectedRow()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        // Nothing is highlighted before the OK grades are set.
        QVERIFY(w.addResult(kTag, kTag, graded(pairs("b", 8, "F"), pairs("i", 13, "F"), pairs("d", 13, "F"))));
        // Even F stays unmarked here, because the OK grades are still ZZZ.
        QVERIFY(selectedRows(tree(w, "BarTreeWidget")).isEmpty());
        w.setOKGrade('B', 'C', 'D');
        QCOMPARE(w.okGrades(), QString("BCD"));
        // The scores equal those of the first result and only the grades differ, so column 1 is
        // what proves that the trees moved on to the new row.
        QVERIFY(w.addResult(kTag, kTag, graded(pairs("b", 8, "AC"), pairs("i", 13, "ABCD"), pairs("d", 13, "DE"))));
        QTreeWidget* bar = tree(w, "BarTreeWidget");
        QTreeWidget* iso = tree(w, "ISOTreeWidget");
        QTreeWidget* dpm = tree(w, "DPMTreeWidget");
        QCOMPARE(column(bar, 2).first(), QString("sb0"));
        QCOMPARE(column(bar, 2).last(), QString("    sb7"));
        QCOMPARE(column(bar, 1).mid(0, 3), (QStringList{"A", "    C", "    A"}));
        QCOMPARE(column(iso, 2).at(12), QString("    si12"));
        QCOMPARE(column(dpm, 1).at(1), QString("    E"));
        QCOMPARE(selectedRows(bar), (QList<int>{1, 3, 5, 7}));        // C worse than B
        // Row k has grade k % 4 of "ABCD", so D falls on rows 3, 7 and 11. Rows 2, 6 and 10 hold
        // C, which equals the OK grade and stays plain.
        QCOMPARE(selectedRows(iso), (QList<int>{3, 7, 11}));          // D worse than C
        QCOMPARE(selectedRows(dpm), (QList<int>{1, 3, 5, 7, 9, 11})); // E worse than D
        // A highlighted row gets the selectable flag together with the selection; a plain row has
        // no flags at all.
        QVERIFY(bar->topLevelItem(1)->flags() & Qt::ItemIsSelectable);
        QCOMPARE(bar->topLevelItem(0)->flags(), Qt::NoItemFlags);

        w.findChild<QAbstractButton*>("btnScoreArea")->click();
        w.resize(900, 420);
        w.show();
        auto* tabs = w.findChild<QTabWidget*>("scoreAreaTabWidget");
        const char* const names[] = {"quality_iso15416", "quality_iso15415", "quality_dpm"};
        for (int i = 0; i < 3; ++i) {
            tabs->setCurrentIndex(i);
            testsupport::saveScreen(&w, names[i]);
        }

        // A summary row empties every value and every highlight.
        QVERIFY(w.addResult(kTag, kTag,
                            result("Complete", {group("Barcode", 100, "Complete", {code("1"), code("2")})})));
        QTreeWidget* list = tree(w, "treeWidget");
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        for (QTreeWidget* t : {bar, iso, dpm}) {
            // Emptied rows may keep their indentation, so the joined text is trimmed before it is
            // compared.
            QCOMPARE(column(t, 1).join("").trimmed(), QString());
            QCOMPARE(column(t, 2).join("").trimmed(), QString());
            QVERIFY(selectedRows(t).isEmpty());
        }
        // Its child carries the code's lists.
        list->setCurrentItem(list->topLevelItem(0)->child(0));
        QCOMPARE(column(bar, 2).first(), QString("10"));
    }

    void gradeAgainstOK_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("A") << "A" << false;
        QTest::newRow("B") << "B" << false;
        QTest::newRow("C") << "C" << false;
        // The OK grade is C, so D is the first one worse. Lower-case d is marked too, as its
        // character code lies above that of C, while the character beyond 255 is not, although its
        // code is higher still.
        QTest::newRow("D") << "D" << true;
        QTest::newRow("F") << "F" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("beyond 255") << QString(QChar(0x4e2d)) << false;
        QTest::newRow("lower-case d") << "d" << true;
    }
    void gradeAgainstOK()
    {
        QFETCH(QString, grade);
        QFETCH(bool, highlighted);
        CHistoryWidget w;
        w.setOKGrade('C', 'C', 'C');
        for (const char* name : {"BarTreeWidget", "ISOTreeWidget", "DPMTreeWidget"}) {
            QTreeWidget* t = tree(w, name);
            w.setQualityRow(t, 2, "7", grade);
            QCOMPARE(t->topLevelItem(2)->isSelected(), highlighted);
            QCOMPARE(t->topLevelItem(2)->text(1), "    " + grade);
            // Writing a good grade into the same row must take back both the selection and the
            // flags, or an old highlight would stay.
            w.setQualityRow(t, 2, "7", "A"); // back to normal
            QVERIFY(!t->topLevelItem(2)->isSelected());
            QCOMPARE(t->topLevelItem(2)->flags(), Qt::NoItemFlags);
        }
        // The bar tree has rows 0 to 7, so 8 is the first index past the end. The call only has to
        // return.
        w.setQualityRow(tree(w, "BarTreeWidget"), 8, "1", "F"); // no such row
    }

    void scoresShownAsDash_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("others");
        QTest::newRow("-1") << "-1" << "-" << "-";
        // 255 becomes a dash in the bar tree alone, -1 in all three; 254 shows that the rule stops
        // right below 255.
        QTest::newRow("255") << "255" << "-" << "255";
        QTest::newRow("254") << "254" << "254" << "254";
    }
    void scoresShownAsDash()
    {
        QFETCH(QString, score);
        QFETCH(QString, bar);
        QFETCH(QString, others);
        CHistoryWidget w;
        w.setQualityRow(tree(w, "BarTreeWidget"), 0, score, "A");
        w.setQualityRow(tree(w, "ISOTreeWidget"), 0, score, "A");
        w.setQualityRow(tree(w, "DPMTreeWidget"), 0, score, "A");
        QCOMPARE(tree(w, "BarTreeWidget")->topLevelItem(0)->text(2), bar);
        QCOMPARE(tree(w, "ISOTreeWidget")->topLevelItem(0)->text(2), others);
        QCOMPARE(tree(w, "DPMTreeWidget")->topLevelItem(0)->text(2), others);
    }

    void languageChangeRebuildsRows()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        QVERIFY(w.addResult(kTag, kTag, graded(pairs("b", 8, "A"), pairs("i", 13, "A"), pairs("d", 13, "A"))));
        QCOMPARE(column(tree(w, "ISOTreeWidget"), 2).first(), QString("si0"));
        QTranslator zh;
        QVERIFY(zh.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm")));
        qApp->installTranslator(&zh);
        w.retranslateUi();
        QTreeWidget* iso = tree(w, "ISOTreeWidget");
        QCOMPARE(iso->topLevelItemCount(), 13);
        QVERIFY(iso->topLevelItem(0)->text(0) != QString("Total"));
        // The rebuilt rows start empty, since only a change of the selected history row fills
        // them.
        QCOMPARE(column(iso, 2).join("").trimmed(), QString());
        // The list keeps its rows; selecting one fills the new rows again.
        tree(w, "treeWidget")->setCurrentItem(nullptr);
        // The current item was set to null just before, because choosing the item that is already
        // current emits no change signal and would leave the rows empty.
        tree(w, "treeWidget")->setCurrentItem(tree(w, "treeWidget")->topLevelItem(0));
        QCOMPARE(column(iso, 2).first(), QString("si0"));
        qApp->removeTranslator(&zh);
        w.retranslateUi();
        QCOMPARE(iso->topLevelItem(0)->text(0), QString("Total"));
    }
};

QTEST_MAIN(TestQualityView)
#include "tst_qualityview.moc"
