// The tree view: filter by name and level, sampling of the rows on screen, row
// editability, state texts and icons, skin colours, and a screen per skin.
#include <Screens.h>
#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QItemDelegate>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Categories with features of several levels:
//   Acquisition: ExposureTime (0), ExposureAuto (1), Gain (0), ExpertTrigger (2)
//   ExposureCategory: Width (0)
//   Network: DeviceIP (0) with sub-property SubnetExposure (0)
struct Rig {
    // Members are destroyed in reverse order of declaration: the factories go before the managers
    // they are set for, and the browser goes last. Keep that order in mind when adding a member.
    QtTreePropertyBrowser browser;
    QtGroupPropertyManager groups;
    QtDoublePropertyManager doubles;
    QtEnumPropertyManager enums;
    QtStringPropertyManager strings;
    // A second string manager, because factories are set per manager: rows made by strings edit in
    // a line edit, while rows made here get the push button factory.
    QtStringPropertyManager commands;
    QtDoubleSpinBoxFactory spinFactory;
    QtEnumEditorFactory enumFactory;
    QtLineEditFactory lineFactory;
    QtPushButtonFactory buttonFactory;
    // Raw pointers under the name a property had when it was recorded. row() and shownRows() look
    // properties up here, so a test that makes one without add() has to insert it by hand before
    // asking for its row. A second property of the same name would replace the first.
    QMap<QString, QtProperty*> byName;

    // Sets the factories, then builds the three category trees in full, and hands the finished
    // top-level properties to the browser last. The browser therefore starts with complete trees
    // in the order Acquisition, ExposureCategory, Network, which the insertion tests count on when
    // they index top-level rows.
    Rig()
    {
        browser.setFactoryForManager(&doubles, &spinFactory);
        browser.setFactoryForManager(&enums, &enumFactory);
        browser.setFactoryForManager(&strings, &lineFactory);
        browser.setFactoryForManager(&commands, &buttonFactory);
        QtProperty* acq = add(groups.addProperty("Acquisition"));
        acq->addSubProperty(feature(doubles.addProperty("ExposureTime"), 0));
        acq->addSubProperty(feature(enums.addProperty("ExposureAuto"), 1));
        acq->addSubProperty(feature(doubles.addProperty("Gain"), 0));
        acq->addSubProperty(feature(strings.addProperty("ExpertTrigger"), 2));
        QtProperty* cat = add(groups.addProperty("ExposureCategory"));
        cat->addSubProperty(feature(doubles.addProperty("Width"), 0));
        QtProperty* net = add(groups.addProperty("Network"));
        QtProperty* ip = feature(strings.addProperty("DeviceIP"), 0);
        net->addSubProperty(ip);
        ip->addSubProperty(feature(strings.addProperty("SubnetExposure"), 0));
        // The names are listed by index from 0, so the value 2 that screens() sets later stands
        // for "Continuous".
        enums.setEnumNames(byName["ExposureAuto"], {"Off", "Once", "Continuous"});
        for (QtProperty* top : {acq, cat, net})
            browser.addProperty(top);
    }
    // Returns its argument, so that recording can be nested in the calls that build the tree.
    QtProperty* add(QtProperty* p)
    {
        byName.insert(p->propertyName(), p);
        return p;
    }
    // The level is compared with the browser's filter level: a row passes while its level is not
    // above it. At filter level 1, ExposureAuto (1) stays and ExpertTrigger (2) goes.
    QtProperty* feature(QtProperty* p, int level)
    {
        p->setVisibilityLevel(level);
        return add(p);
    }
    // Gives nullptr for a property that has no item in the browser. When a property sits at
    // several places, the first item stands for it.
    QTreeWidgetItem* row(const QString& name) const
    {
        QtProperty* p = byName.value(name);
        const QList<QtBrowserItem*> items = browser.items(p);
        return items.isEmpty() ? nullptr : browser.treeItem(items.first());
    }
    // isHidden() tells a row's own flag, not that of its ancestors. A child left unflagged under a
    // hidden category would still be listed, so an empty result proves that the filter marked the
    // recorded rows one by one.
    QStringList shownRows() const
    {
        QStringList names;
        for (auto it = byName.begin(); it != byName.end(); ++it)
            if (QTreeWidgetItem* r = row(it.key()); r && !r->isHidden())
                names << it.key();
        names.sort();
        return names;
    }
};

// Rows of a fixed height, to exercise the sampling with other heights.
class FixedHeightDelegate : public QItemDelegate {
public:
    explicit FixedHeightDelegate(int height) : m_height(height) {}
    // Option and index are ignored, so rows are equally high whatever their font, text or depth.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(50, m_height); }

private:
    int m_height;
};

// A plain 16 by 16 icon. Two calls give icons with different cache keys even for one colour,
// whereas copies of one icon share the key; stateTextsAndIcon() uses this to tell that the very
// icon it set is shown.
QIcon colourIcon(const QColor& c)
{
    QPixmap pm(16, 16);
    pm.fill(c);
    return QIcon(pm);
}

} // namespace

// The data functions fill the table for the test of the same name, which then runs once per row.
// The tests build their own browser, so no filter, value or state carries over from one to the
// next.
class TstTree : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void rowsAddedAfterFilterStayUnfiltered();
    void sampling_data();
    void sampling();
    void rowsAre32High();
    void editabilityFollowsState();
    void disablingClosesOpenEditor();
    void stateTextsAndIcon();
    void rowsReadTheirPropertyWhenAsked();
    void subtreeJoinsShownTreeInOneInsertion();
    void skinColours_data();
    void skinColours();
    void screens_data();
    void screens();
};

// The rows pin down the filter's rules: case does not matter, a row needs both its name and its
// level to pass, a parent is shown for the sake of a passing descendant, and a category's own name
// does not count. The expected lists have to be in the sorted order that shownRows() returns.
void TstTree::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{"Acquisition", "DeviceIP", "ExpertTrigger", "ExposureAuto", "ExposureCategory",
                          "ExposureTime", "Gain", "Network", "SubnetExposure", "Width"};
    QTest::newRow("empty, Guru") << "" << 2 << all;
    // ExposureTime passes by name and level. ExposureAuto (1) and ExpertTrigger (2) match the text
    // but lie above level 0. SubnetExposure passes and brings DeviceIP and Network with it, though
    // neither of those contains "exp".
    for (const char* text : {"exp", "EXP", "Exp"})
        QTest::newRow(qPrintable(QString("%1, Beginner").arg(text))) << text << 0
                                                                    << QStringList{"Acquisition", "DeviceIP", "ExposureTime",
                                                                                   "Network", "SubnetExposure"};
    // ExposureCategory contains the text, but its one child Width does not, so both are hidden.
    // ExpertTrigger passes the level but has only "exp" in common with the text.
    QTest::newRow("exposure, Guru: category not by its own name")
        << "exposure" << 2
        << QStringList{"Acquisition", "DeviceIP", "ExposureAuto", "ExposureTime", "Network", "SubnetExposure"};
    QTest::newRow("empty, Expert") << "" << 1
                                   << QStringList{"Acquisition", "DeviceIP", "ExposureAuto", "ExposureCategory",
                                                  "ExposureTime", "Gain", "Network", "SubnetExposure", "Width"};
    QTest::newRow("no match") << "zzz" << 2 << QStringList{};
    // DeviceIP matches and keeps its parent Network on screen, but passes nothing down:
    // SubnetExposure has to match by itself and does not.
    QTest::newRow("parent passes, child fails") << "deviceip" << 0 << QStringList{"DeviceIP", "Network"};
}

// Checks the default level first, since other tests rely on it, then applies three filter changes
// in a row, so the result shows the state after repeated filtering and not just after a first one.
void TstTree::filter()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    Rig rig;
    QCOMPARE(rig.browser.filterLevel(), 2);
    // None of the names contains this text, so the rows have to be brought back by the later
    // calls. A filter that could hide but not show again would fail here.
    rig.browser.setFilterText("something else first");
    rig.browser.setFilterLevel(level);
    rig.browser.setFilterText(text);
    QTEST(rig.shownRows(), "shown");
}

// The filter is applied to the rows present when it is set. A row added later is shown until the
// next filter change, which then judges it with all the others.
void TstTree::rowsAddedAfterFilterStayUnfiltered()
{
    Rig rig;
    rig.browser.setFilterText("gain");
    QVERIFY(rig.row("Width")->isHidden());
    // The name lacks "gain", so the text filter in force would hide this row if it were applied on
    // insertion. Level 2 equals the default filter level and would pass.
    QtProperty* late = rig.doubles.addProperty("LateFeature");
    late->setVisibilityLevel(2);
    rig.byName["ExposureCategory"]->addSubProperty(late);
    rig.byName.insert("LateFeature", late);
    QVERIFY(!rig.row("LateFeature")->isHidden());
    // Changing the level runs the whole filter again. The late row now fails twice: its level 2 is
    // above 1, and its name does not match the text still set.
    rig.browser.setFilterLevel(1);
    QVERIFY(rig.row("LateFeature")->isHidden());
}

// The expected count is the view height divided by the sampling step, rounded up, so that a partly
// shown last row counts too: 300 / 32 = 9.4 gives 10, and 300 / 24 = 12.5 gives 13. With rows of 8
// px the result is empty instead of 38 points.
void TstTree::sampling_data()
{
    QTest::addColumn<int>("topRows");
    QTest::addColumn<bool>("hideSecond");
    QTest::addColumn<int>("rowHeight"); // 0: the browser's own rows
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("points");

    QTest::newRow("one top-level row samples with 32") << 1 << false << 0 << 300 << 10;
    QTest::newRow("hidden second row samples with 32") << 20 << true << 0 << 300 << 10;
    QTest::newRow("rows of 24 in 300 px") << 20 << false << 24 << 300 << 13;
    QTest::newRow("rows below 10 px give nothing") << 20 << false << 8 << 300 << 0;
}

// Builds 40 properties, gives the view an exact height and counts what visibleProperties()
// returns. The window has to be on screen first, because row positions and view size are settled
// only by the layout.
void TstTree::sampling()
{
    QFETCH(int, topRows);
    QFETCH(bool, hideSecond);
    QFETCH(int, rowHeight);
    QFETCH(int, viewHeight);

    QtTreePropertyBrowser browser;
    QtDoublePropertyManager doubles;
    QList<QtProperty*> props;
    for (int i = 0; i < 40; ++i) {
        QtProperty* p = doubles.addProperty(QString("F%1").arg(i, 2, 10, QChar('0')));
        props << p;
        // The first topRows properties become top-level rows and the rest are dealt out below them
        // in turn. With 20 top rows, F25 goes under F05 (25 % 20 = 5); with 1, the other 39 all go
        // under F00.
        if (i < topRows)
            browser.addProperty(p);
        else
            props.at(i % topRows)->addSubProperty(p);
    }
    FixedHeightDelegate fixed(rowHeight);
    if (rowHeight)
        browser.treeWidget()->setItemDelegate(&fixed);
    // Without this the header would take some of the height that the expected counts divide up.
    browser.setHeaderVisible(false);
    browser.resize(300, viewHeight);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    if (hideSecond) {
        // Level 2 still passes the browser's default filter level, so raising the property alone
        // hides nothing; lowering the filter to 1 is what makes the browser judge the rows again.
        props.at(1)->setVisibilityLevel(2);
        browser.setFilterLevel(1);
    }
    QCOMPARE(browser.treeWidget()->height(), viewHeight);
    // Every sampled point lands on a row here: the rows fill the view.
    const QList<QtProperty*> seen = browser.visibleProperties();
    // The cast is needed because QTEST compares with the column's exact type, and the size of a
    // list need not be an int.
    QTEST(int(seen.size()), "points");
    // The case with rows of 8 px expects an empty list, on which first() must not be called.
    if (!seen.isEmpty())
        QCOMPARE(seen.first(), props.first());
}

// The large font would need more than 32 px (30 points are 40 px at 96 dpi), so the check fails if
// row height follows the font.
void TstTree::rowsAre32High()
{
    Rig rig;
    QFont big = rig.browser.font();
    big.setPointSize(30);
    rig.browser.setFont(big);
    rig.browser.resize(400, 600);
    rig.browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.browser));
    // One row of each depth and kind. visualItemRect() is empty for a row inside a collapsed
    // parent, so the height also proves that the parents are expanded.
    for (const char* name : {"Acquisition", "ExposureTime", "Network", "SubnetExposure"})
        QCOMPARE(rig.browser.treeWidget()->visualItemRect(rig.row(name)).height(), 32);
}

// A row is editable when its property is enabled and available and so are the properties above it.
// The test switches the parent off and on again and watches both the parent and its sub-property.
void TstTree::editabilityFollowsState()
{
    Rig rig;
    auto editable = [&](const QString& name) {
        return bool(rig.row(name)->flags() & Qt::ItemIsEditable);
    };
    QtProperty* ip = rig.byName["DeviceIP"];
    QVERIFY(editable("DeviceIP"));
    ip->setAvailable(false);
    QVERIFY(!editable("DeviceIP"));
    QVERIFY(!editable("SubnetExposure"));
    QVERIFY(rig.row("DeviceIP")->flags() & Qt::ItemIsEnabled); // still selectable
    ip->setAvailable(true);
    QVERIFY(editable("DeviceIP"));
    QVERIFY(editable("SubnetExposure"));

    ip->setEnabled(false);
    QVERIFY(!editable("DeviceIP"));
    // The child is disabled while its parent already is, so the parent's return is the step that
    // could wrongly make the child editable again.
    rig.byName["SubnetExposure"]->setEnabled(false);
    ip->setEnabled(true);
    QVERIFY(editable("DeviceIP"));
    QVERIFY2(!editable("SubnetExposure"), "a disabled sub-property stays not editable");

    // A property added under a row that is not editable starts not editable.
    ip->setAvailable(false);
    QtProperty* late = rig.strings.addProperty("Late");
    ip->addSubProperty(late);
    rig.byName.insert("Late", late);
    QVERIFY(!editable("Late"));
}

// Opens a real editor on the Gain row, disables the property under it and waits for the editor to
// be destroyed. A leftover editor could still write to a feature that no longer accepts values.
void TstTree::disablingClosesOpenEditor()
{
    Rig rig;
    rig.browser.resize(400, 400);
    rig.browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.browser));
    QtProperty* gain = rig.byName["Gain"];
    rig.browser.editItem(rig.browser.items(gain).first());
    // Item views parent their editors to the viewport, hence the search there. QPointer turns null
    // when the widget is destroyed, which the wait below relies on; a plain pointer would dangle.
    QPointer<QWidget> editor = rig.browser.treeWidget()->viewport()->findChild<QDoubleSpinBox*>();
    QVERIFY(editor);
    gain->setEnabled(false);
    // Views delete their editors through the event loop, so the test has to keep events running
    // instead of checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), 2000);
    // Not editable: no editor opens.
    rig.browser.editItem(rig.browser.items(gain).first());
    QVERIFY(!rig.browser.treeWidget()->viewport()->findChild<QDoubleSpinBox*>());
}

// cellText() decides from the property alone, which lets the command below be tested without a row
// in the browser. It replaces text in the value column only, and passes the given text through for
// column 0 and for a null property.
void TstTree::stateTextsAndIcon()
{
    Rig rig;
    QtProperty* ip = rig.byName["DeviceIP"];
    rig.strings.setValue(ip, "192.168.1.30", false);
    QCOMPARE(rig.row("DeviceIP")->text(1), QString("192.168.1.30"));
    QCOMPARE(QtPropertyEditorDelegate::cellText(ip, 1, "own"), QString("own"));
    ip->setAvailable(false);
    QCOMPARE(QtPropertyEditorDelegate::cellText(ip, 1, "own"), QString("{Not Available}"));
    QCOMPARE(QtPropertyEditorDelegate::cellText(ip, 0, "name"), QString("name"));
    QCOMPARE(QtPropertyEditorDelegate::cellText(nullptr, 1, "own"), QString("own"));

    QtProperty* cmd = rig.commands.addProperty("UserSetSave");
    cmd->setCommand(true);
    QCOMPARE(QtPropertyEditorDelegate::cellText(cmd, 1, "Save"), QString("{Command}"));
    cmd->setCommandDone(false);
    QCOMPARE(QtPropertyEditorDelegate::cellText(cmd, 1, "Save"), QString("{Executing}"));
    // The command is still marked as executing here, so this shows the precedence: not available
    // comes before executing, and executing before the plain command text.
    cmd->setAvailable(false);
    QCOMPARE(QtPropertyEditorDelegate::cellText(cmd, 1, "Save"), QString("{Not Available}"));

    QtProperty* gain = rig.byName["Gain"];
    const QIcon mark = colourIcon(Qt::red);
    gain->setStateIcon(mark);
    // The icon is set already, but the row shows it just for out-of-range state 1. States 2 and 0
    // leave the cell without an icon while the property keeps it.
    gain->setOutOfRange(1);
    QCOMPARE(rig.row("Gain")->icon(1).cacheKey(), mark.cacheKey());
    gain->setOutOfRange(2);
    QVERIFY(rig.row("Gain")->icon(1).isNull());
    gain->setOutOfRange(0);
    QVERIFY(rig.row("Gain")->icon(1).isNull());

    QVERIFY(rig.row("Acquisition")->isFirstColumnSpanned());
    QVERIFY(!rig.row("Gain")->isFirstColumnSpanned());
}

// Rows fetch texts and tips from their property on request, and a costly tip is made at most once.
// The counter in the tip source shows when that happens: not while painting, once for two reads,
// and not again after a plain tip has replaced it.
void TstTree::rowsReadTheirPropertyWhenAsked()
{
    Rig rig;
    QtProperty* gain = rig.byName["Gain"];
    int made = 0;
    gain->setTipSource([&made] {
        ++made;
        return QString("<b>Gain</b> of the sensor");
    });
    rig.doubles.setValue(gain, 3, false);
    rig.browser.resize(420, 470);
    rig.browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.browser));
    QTreeWidget* tree = rig.browser.treeWidget();
    tree->expandAll();
    QApplication::processEvents();
    QCOMPARE(made, 0); // painting needs no tip

    QTreeWidgetItem* row = rig.row("Gain");
    QCOMPARE(row->statusTip(0), QString("<b>Gain</b> of the sensor"));
    QCOMPARE(row->statusTip(0), QString("<b>Gain</b> of the sensor"));
    QCOMPARE(made, 1);
    QCOMPARE(row->text(1), QLocale().toString(3.0, 'f', 2));

    // Changes after the row was read and painted reach the row and the view.
    QSignalSpy dataChanged(tree->model(), &QAbstractItemModel::dataChanged);
    rig.doubles.setValue(gain, 7.25, false);
    QVERIFY(dataChanged.count() > 0);
    QCOMPARE(row->text(1), QLocale().toString(7.25, 'f', 2));
    rig.strings.setValue(rig.byName["DeviceIP"], "192.168.1.30", false);
    // The tip of the value column is the value itself, that of the name column the property's
    // name.
    QCOMPARE(rig.row("DeviceIP")->toolTip(1), QString("192.168.1.30"));
    gain->setPropertyName("Gain (dB)");
    QCOMPARE(row->text(0), QString("Gain (dB)"));
    QCOMPARE(row->toolTip(0), QString("Gain (dB)"));
    gain->setStatusTip("plain");
    QCOMPARE(row->statusTip(0), QString("plain"));
    QCOMPARE(made, 1);
    // A row without value has no value cell.
    QVERIFY(rig.row("Acquisition")->data(1, Qt::DisplayRole).isNull());
}

// A property with sub-properties added under a shown row, and one added at the top:
// each joins the view whole, at its place, expanded and spanned as new rows are.
void TstTree::subtreeJoinsShownTreeInOneInsertion()
{
    Rig rig;
    rig.browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.browser));
    QTreeWidget* tree = rig.browser.treeWidget();
    // Watching starts with the window shown and the first three categories in place, so the counts
    // below concern the new subtrees alone.
    QSignalSpy inserted(tree->model(), &QAbstractItemModel::rowsInserted);

    QtProperty* trigger = rig.groups.addProperty("Trigger");
    QtProperty* mode = rig.enums.addProperty("TriggerMode");
    rig.enums.setEnumNames(mode, {"Off", "On"});
    QtProperty* timing = rig.groups.addProperty("TriggerTiming");
    timing->addSubProperty(rig.doubles.addProperty("TriggerDelay"));
    trigger->addSubProperty(mode);
    trigger->addSubProperty(timing);
    // The second argument is the sibling to insert after, which puts Trigger between ExposureAuto
    // and Gain. The subtree has four rows, yet the model may signal one insertion: the rows have
    // to be linked together before they join the tree.
    rig.byName["Acquisition"]->insertSubProperty(trigger, rig.byName["ExposureAuto"]);
    QCOMPARE(inserted.count(), 1);

    QTreeWidgetItem* acq = rig.row("Acquisition");
    QStringList names;
    for (int i = 0; i < acq->childCount(); ++i)
        names << acq->child(i)->text(0);
    QCOMPARE(names, QStringList({"ExposureTime", "ExposureAuto", "Trigger", "Gain", "ExpertTrigger"}));
    QTreeWidgetItem* row = acq->child(2);
    QCOMPARE(row->childCount(), 2);
    QCOMPARE(row->child(0)->text(1), QString("Off"));
    QCOMPARE(row->child(1)->child(0)->text(0), QString("TriggerDelay"));
    QVERIFY(row->isExpanded());
    QVERIFY(row->child(1)->isExpanded());
    QVERIFY(row->isFirstColumnSpanned());
    QVERIFY(row->child(1)->isFirstColumnSpanned());
    QVERIFY(!row->child(0)->isFirstColumnSpanned());
    // Rows that arrive as part of a subtree must also be known to the browser's lookup from row to
    // item, or editing them would find no property.
    QCOMPARE(rig.browser.browserItem(row->child(0))->property(), mode);

    QtProperty* top = rig.groups.addProperty("Image");
    top->addSubProperty(rig.doubles.addProperty("Brightness"));
    // Again the sibling to insert after: Image lands at index 1 and ExposureCategory moves to 2.
    // The count of 2 below is cumulative, so this subtree added one signal as well.
    rig.browser.insertProperty(top, rig.byName["Acquisition"]);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(1)->text(0), QString("Image"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QString("Brightness"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QString("ExposureCategory"));

    // A run of top-level properties: its rows end as rows added one by one do.
    QtProperty* io = rig.groups.addProperty("IO");
    QtProperty* lines = rig.groups.addProperty("Lines");
    lines->addSubProperty(rig.doubles.addProperty("LineDebounce"));
    io->addSubProperty(lines);
    QtProperty* user = rig.groups.addProperty("UserSet");
    user->addSubProperty(rig.strings.addProperty("UserSetName"));
    // Both properties go to the end, at indexes 4 and 5. Expansion and spanning are checked at
    // each depth, since they belong to the view and can be set on a row only once it is in the
    // tree.
    rig.browser.addProperties({io, user});
    QCOMPARE(tree->topLevelItemCount(), 6);
    QTreeWidgetItem* ioRow = tree->topLevelItem(4);
    QCOMPARE(ioRow->text(0), QString("IO"));
    QCOMPARE(tree->topLevelItem(5)->text(0), QString("UserSet"));
    QVERIFY(ioRow->isExpanded() && ioRow->child(0)->isExpanded());
    QVERIFY(ioRow->isFirstColumnSpanned() && ioRow->child(0)->isFirstColumnSpanned());
    QVERIFY(!ioRow->child(0)->child(0)->isFirstColumnSpanned());
    QVERIFY(!tree->topLevelItem(5)->child(0)->isFirstColumnSpanned());
}

// Skin names are matched exactly. Unknown names, the empty name and "zev" in lower case all get
// the same dark set. Text colours are greys, so one number stands for red, green and blue.
void TstTree::skinColours_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QColor>("hover");
    QTest::addColumn<int>("enabledHovered");
    QTest::addColumn<int>("enabledPlain");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<QColor>("selectedEnabled");

    QTest::newRow("brastel") << "brastel" << QColor(90, 114, 152) << 51 << 77 << 153 << QColor(Qt::white);
    QTest::newRow("Zev") << "Zev" << QColor(215, 217, 219) << 51 << 77 << 168 << QColor(Qt::black);
    QTest::newRow("Tavrin2.4") << "Tavrin2.4" << QColor(214, 214, 214) << 51 << 77 << 189 << QColor(Qt::black);
    QTest::newRow("other") << "Night" << QColor(50, 51, 53) << 188 << 188 << 107 << QColor(Qt::white);
    QTest::newRow("empty") << "" << QColor(50, 51, 53) << 188 << 188 << 107 << QColor(Qt::white);
    QTest::newRow("case differs") << "zev" << QColor(50, 51, 53) << 188 << 188 << 107 << QColor(Qt::white);
}

void TstTree::skinColours()
{
    QFETCH(QString, skin);
    auto grey = [](int g) { return QColor(g, g, g); };
    QTEST(QtPropertyEditorDelegate::hoverColor(skin), "hover");
    QFETCH(int, enabledHovered);
    QFETCH(int, enabledPlain);
    QFETCH(int, disabled);
    QCOMPARE(QtPropertyEditorDelegate::textColor(skin, true, true), grey(enabledHovered));
    QCOMPARE(QtPropertyEditorDelegate::textColor(skin, true, false), grey(enabledPlain));
    // Disabled text has the same colour hovered or not, which is why the table has a single column
    // for it.
    QCOMPARE(QtPropertyEditorDelegate::textColor(skin, false, true), grey(disabled));
    QCOMPARE(QtPropertyEditorDelegate::textColor(skin, false, false), grey(disabled));
    QTEST(QtPropertyEditorDelegate::selectedTextColor(skin, true), "selectedEnabled");
    // The colour of a selected disabled row and that of an executing command do not depend on the
    // skin.
    QCOMPARE(QtPropertyEditorDelegate::selectedTextColor(skin, false), grey(166));
    QCOMPARE(QtPropertyEditorDelegate::executingColor(), QColor(255, 231, 227));
}

void TstTree::screens_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("background");
    QTest::newRow("Tavrin2.4") << "Tavrin2.4" << "#f4f4f4";
    QTest::newRow("brastel") << "brastel" << "#dfe6f0";
    QTest::newRow("Zev") << "Zev" << "#ffffff";
    QTest::newRow("default") << "default" << "#232427";
}

// Rows in every state: category, plain values, disabled, not available, command,
// executing command, out of range, modified (bold), selected and hovered.
void TstTree::screens()
{
    QFETCH(QString, skin);
    QFETCH(QString, background);
    Rig rig;
    rig.browser.setSkinName(skin);
    rig.browser.treeWidget()->setStyleSheet(QString("QTreeWidget { background: %1; }").arg(background));
    rig.doubles.setValue(rig.byName["ExposureTime"], 12.5, false);
    rig.enums.setValue(rig.byName["ExposureAuto"], 2, false);
    QtProperty* gain = rig.byName["Gain"];
    rig.doubles.setValue(gain, 48, false);
    gain->setStateIcon(colourIcon(QColor(230, 120, 0)));
    gain->setOutOfRange(1);
    rig.strings.setValue(rig.byName["ExpertTrigger"], "read only", false);
    rig.byName["ExpertTrigger"]->setEnabled(false);
    rig.doubles.setValue(rig.byName["Width"], 1280, false);
    rig.byName["Width"]->setModified(true);
    rig.strings.setValue(rig.byName["DeviceIP"], "192.168.1.30", false);
    rig.byName["SubnetExposure"]->setAvailable(false);
    QtProperty* cmds = rig.groups.addProperty("Commands");
    QtProperty* save = rig.commands.addProperty("UserSetSave");
    rig.commands.setValue(save, "Save", false);
    save->setCommand(true);
    QtProperty* tune = rig.commands.addProperty("AutoTune");
    rig.commands.setValue(tune, "Auto tune", false);
    tune->setCommand(true);
    // Leaves this command executing, so the screen has one command in each of the two states.
    tune->setCommandDone(false);
    cmds->addSubProperty(save);
    cmds->addSubProperty(tune);
    rig.browser.addProperty(cmds);

    rig.browser.resize(420, 470);
    rig.browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.browser));
    QTreeWidget* tree = rig.browser.treeWidget();
    tree->expandAll();
    tree->setCurrentItem(rig.row("ExposureAuto"));
    // Hover the Gain row.
    const QRect gainRect = tree->visualItemRect(rig.row("Gain"));
    // The pointer is first put in a corner, so that the second move is a real change of position
    // wherever the pointer was before. Events are then processed to let the hover be painted
    // before the picture is taken.
    QTest::mouseMove(tree->viewport(), QPoint(2, 2));
    QTest::mouseMove(tree->viewport(), gainRect.center());
    QApplication::processEvents();
    QVERIFY(!testsupport::saveScreen(&rig.browser, "propertybrowser_tree_" + skin).isEmpty());
}

QTEST_MAIN(TstTree)
#include "tst_tree.moc"
