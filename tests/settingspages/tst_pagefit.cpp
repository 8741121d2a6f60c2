// The reader pages in the settings area's width: nothing wider than the area, no
// parameter name cut, sliders long enough to use, tab titles and text values shown
// from their start; grid rows in one column there and in two on a wide page; the
// selectors standing at the entry whose rows follow them.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Groups/GroupConfigWithGridLayout.h"
#include "UnitCentralWidget/Groups/LabelColumn.h"
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"
#include "UnitCentralWidget/Pages/CommunicationSettings.h"
#include "UnitCentralWidget/Pages/GridPages.h"
#include "UnitCentralWidget/Pages/ImageDetailedSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTextStream>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace pagestest;

namespace {

constexpr int kAreaWidth = 420; // the settings area at the program's default size

// Where every widget of `page` stands, whether it shows and what its labels say.
QString layoutState(QWidget* page)
{
    QString state;
    QTextStream out(&state);
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets << page;
    for (QWidget* w : widgets) {
        const QRect g = w->geometry();
        out << g.x() << ',' << g.y() << ',' << g.width() << ',' << g.height() << (w->isVisible() ? '+' : '-');
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        out << ';';
    }
    return state;
}

// Runs the pending layout work of `page` until two passes in a row change nothing.
bool settle(QWidget* page)
{
    QString last = layoutState(page);
    int unchanged = 0;
    for (int pass = 0; pass < 200 && unchanged < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        if (page->layout())
            page->layout()->activate();
        const QString now = layoutState(page);
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return unchanged >= 2;
}

// What a user would see cut or squeezed on `page`, one line per fault.
QStringList faults(QWidget* page)
{
    QStringList out;
    if (page->width() > kAreaWidth)
        out << QString("page %1 px wide").arg(page->width());
    for (QScrollArea* s : page->findChildren<QScrollArea*>())
        if (s->isVisible() && s->horizontalScrollBar()->isVisible())
            out << "horizontal scroll bar in " + s->objectName();
    for (CNameLabel* l : page->findChildren<CNameLabel*>())
        if (l->isVisible() && l->text() != l->toolTip())
            out << QString("name \"%1\" shown as \"%2\"").arg(l->toolTip(), l->text());
    for (QSlider* s : page->findChildren<QSlider*>())
        if (s->isVisible() && s->width() < 60)
            out << QString("slider %1 px").arg(s->width());
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (e->isVisible() && e->cursorPosition() != 0 && !e->hasFocus())
            out << QString("value \"%1\" shown from %2").arg(e->text()).arg(e->cursorPosition());
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const int right = w->mapTo(page, QPoint(w->width(), 0)).x();
        if (right > page->width() && !qobject_cast<QScrollArea*>(w->parentWidget()))
            out << QString("%1 \"%2\" ends at %3").arg(w->metaObject()->className(), w->objectName()).arg(right);
    }
    return out;
}

void unfold(QWidget* page)
{
    for (CGroupConfig* g : page->findChildren<CGroupConfig*>())
        g->setExpand(true);
}

QString comboText(QWidget* page, const QString& selector)
{
    QWidget* row = page->findChild<QWidget*>(selector + "_wg");
    auto* combo = row ? row->findChild<QComboBox*>() : nullptr;
    return combo ? combo->currentText() : QString();
}

// The two simulated readers, one row each.
void readerRows()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("G3") << "SimReader-G3.json";
    QTest::newRow("G1") << "SimReader-G1.json";
}

} // namespace

class TestPageFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void gridPagesInTheArea_data() { readerRows(); }
    void gridPagesInTheArea()
    {
        QFETCH(QString, description);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CIOControlSettings io(r.device);
        CDataProcessing data(r.device);
        CCommunicationSettings comm(r.device);
        const QString tag = QTest::currentDataTag();
        for (QWidget* page : {static_cast<QWidget*>(&io), static_cast<QWidget*>(&data)}) {
            page->resize(kAreaWidth, 700);
            page->show();
            QVERIFY(settle(page));
            QVERIFY2(faults(page).isEmpty(), qPrintable(faults(page).join("\n")));
            for (CGroupConfigWithGridLayout* g : page->findChildren<CGroupConfigWithGridLayout*>())
                QCOMPARE(g->columnCount(), 1);
        }
        comm.resize(kAreaWidth, 700);
        comm.show();
        int channels = 0;
        for (QToolButton* b : comm.findChildren<QToolButton*>(QRegularExpression("_btn$"))) {
            if (b->isHidden())
                continue;
            ++channels;
            b->click();
            QVERIFY(settle(&comm));
            // The channel titles stand whole, none beyond the page.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            QVERIFY2(faults(&comm).isEmpty(), qPrintable(b->objectName() + ":\n" + faults(&comm).join("\n")));
            if (b->objectName() == "EthernetT_btn")
                testsupport::saveScreen(&comm, "pagefit_comm_" + tag);
        }
        QVERIFY(channels >= 4);
        testsupport::saveScreen(&io, "pagefit_io_" + tag);
        testsupport::saveScreen(&data, "pagefit_data_" + tag);
    }

    void listPagesInTheArea_data() { readerRows(); }
    void listPagesInTheArea()
    {
        QFETCH(QString, description);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CAlgorithmDetailedSetting reading;
        reading.setDevice(r.device);
        CImageDetailedSetting image;
        image.setDevice(r.device);
        for (QWidget* page : {static_cast<QWidget*>(&reading), static_cast<QWidget*>(&image)}) {
            page->resize(kAreaWidth - 20, 900); // inside the area's scroll area
            page->show();
            unfold(page);
            QVERIFY(settle(page));
            QStringList found = faults(page);
            found.erase(std::remove_if(found.begin(), found.end(), [](const QString& f) { return f.startsWith("page "); }),
                        found.end());
            QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        }
        testsupport::saveScreen(&reading, "pagefit_reading_" + QString(QTest::currentDataTag()));
    }

    // A group nested in another (a camera category among its entries) stands inside the
    // outer group's box, clear of its edges, so that both boxes show whole.
    void nestedGroupsInsideTheirGroup()
    {
        Reader r("SimReader-G3.json");
        QVERIFY(r.ok());
        CAlgorithmDetailedSetting reading;
        reading.setDevice(r.device);
        reading.resize(kAreaWidth - 20, 900);
        reading.show();
        unfold(&reading);
        QVERIFY(settle(&reading));
        int nested = 0;
        for (CGroupConfig* inner : reading.findChildren<CGroupConfig*>()) {
            QWidget* up = inner->parentWidget();
            while (up && !qobject_cast<CGroupConfig*>(up))
                up = up->parentWidget();
            if (!up || !inner->isVisible())
                continue;
            ++nested;
            QWidget* outerBox = up->findChild<QWidget*>("GroupConfigBorder", Qt::FindDirectChildrenOnly);
            QWidget* innerBox = inner->findChild<QWidget*>("GroupConfigBorder", Qt::FindDirectChildrenOnly);
            QVERIFY(outerBox && innerBox);
            const QRect box(innerBox->mapTo(outerBox, QPoint(0, 0)), innerBox->size());
            const QRect room = outerBox->rect().adjusted(4, 0, -4, -4);
            QVERIFY2(room.contains(box), qPrintable(QString("%1 at %2,%3 %4x%5 in %6x%7")
                                                        .arg(inner->findChild<QLabel*>("label_groupName")->text())
                                                        .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                        .arg(outerBox->width()).arg(outerBox->height())));
            // Nothing after it in the outer box, nor the next group, runs into it.
            for (QWidget* sibling : up->parentWidget()->findChildren<CGroupConfig*>(QString(), Qt::FindDirectChildrenOnly))
                if (sibling != up && sibling->isVisible())
                    QVERIFY(!sibling->geometry().intersects(up->geometry()));
        }
        QVERIFY(nested > 0);
        testsupport::saveScreen(&reading, "pagefit_reading_nested");
    }

    // A long name takes its whole width where the page has room, and a second line
    // (or, beyond that, an ellipsis and its tool tip) where it has not.
    void labelColumnFollowsTheNames()
    {
        Reader r;
        QVERIFY(r.ok());
        CDataProcessing data(r.device);
        data.resize(1400, 800);
        data.show();
        QVERIFY(settle(&data));
        auto* longest = data.findChild<CNameLabel*>("MatrixCodeLengthFilterEnable");
        auto* shortest = data.findChild<CNameLabel*>("BarCodeLengthMax");
        QVERIFY(longest && shortest);
        QCOMPARE(longest->text(), longest->toolTip());
        QVERIFY(longest->width() >= CLabelColumn::naturalWidth(longest));
        // One column: the short names are as wide as the long ones.
        const auto* group = data.findChildren<CGroupConfigWithGridLayout*>().first();
        for (CNameLabel* l : group->findChildren<CNameLabel*>())
            if (l->isVisible() && l->objectName() != "config") // not the captions
                QCOMPARE(l->width(), group->findChildren<CNameLabel*>().first()->width());
        data.resize(kAreaWidth, 800);
        QVERIFY(settle(&data));
        QCOMPARE(longest->text(), longest->toolTip());
        data.resize(300, 800); // narrower than the program lets the area get
        QVERIFY(settle(&data));
        QVERIFY(longest->text().endsWith(QChar(0x2026)));
        QCOMPARE(longest->toolTip(), r.device->translateName("MatrixCodeLengthFilterEnable"));
    }

    void twoColumnsWhenWide()
    {
        Reader r;
        QVERIFY(r.ok());
        CCommunicationSettings comm(r.device);
        comm.resize(1400, 800);
        comm.show();
        QVERIFY(settle(&comm));
        CCommunicationSettingNode* ethernet = comm.nodes().front();
        QVERIFY(ethernet->statusBeside());
        for (CGroupConfigWithGridLayout* g : ethernet->gridGroups())
            QCOMPARE(g->columnCount(), 2);
        QGridLayout* grid = ethernet->gridGroups().front()->grid();
        QWidget* protocol = ethernet->gridGroups().front()->findChild<QWidget*>("TransferProtocol_wg");
        QVERIFY(protocol);
        int row = 0, column = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(protocol), &row, &column, &rs, &cs);
        QCOMPARE(qMakePair(row, column), qMakePair(0, 1));
        testsupport::saveScreen(&comm, "pagefit_comm_wide");
        // Narrow: one column in reading order, the status view under the groups.
        comm.resize(kAreaWidth, 800);
        QVERIFY(settle(&comm));
        QVERIFY(!ethernet->statusBeside());
        grid->getItemPosition(grid->indexOf(protocol), &row, &column, &rs, &cs);
        QCOMPARE(qMakePair(row, column), qMakePair(1, 0));
        comm.resize(1400, 800);
        QVERIFY(settle(&comm));
        QVERIFY(ethernet->statusBeside());
        QCOMPARE(ethernet->gridGroups().front()->columnCount(), 2);
    }

    // The selector shows the entry whose rows stand right under it, after the page's
    // reads and after the once-a-second re-read of its locked rows.
    void selectorsAgreeWithTheirRows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("entry");
        QTest::newRow("lines") << "io" << "LineSelector" << "Line0";
        QTest::newRow("rules") << "data" << "RegularExpSelector" << "Rule1";
        QTest::newRow("links") << "comm" << "CommSelector" << "TCPServer";
    }
    void selectorsAgreeWithTheirRows()
    {
        QFETCH(QString, page);
        QFETCH(QString, selector);
        QFETCH(QString, entry);
        Reader r;
        QVERIFY(r.ok());
        std::unique_ptr<QWidget> widget;
        if (page == "io")
            widget.reset(new CIOControlSettings(r.device));
        else if (page == "data")
            widget.reset(new CDataProcessing(r.device));
        else
            widget.reset(new CCommunicationSettings(r.device));
        widget->resize(kAreaWidth, 700);
        widget->show();
        QVERIFY(settle(widget.get()));
        const QString shown = r.device->translateChildName(selector, entry);
        QCOMPARE(r.value(selector.toLatin1().constData()), entry);
        QTRY_COMPARE(comboText(widget.get(), selector), shown);
        for (CBaseSettingWithGridLayout* p : widget->findChildren<CBaseSettingWithGridLayout*>())
            p->onExistLockParamUpdate();
        if (auto* p = qobject_cast<CBaseSettingWithGridLayout*>(widget.get()))
            p->onExistLockParamUpdate();
        QCOMPARE(r.value(selector.toLatin1().constData()), entry);
        QTRY_COMPARE(comboText(widget.get(), selector), shown);
    }
};

QTEST_MAIN(TestPageFit)
#include "tst_pagefit.moc"
