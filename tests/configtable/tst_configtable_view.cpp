// The table's grid after a load: header row, spans, shading, editors and their
// set-up, wheel and scrolling rules; building the grid writes nothing.
#include "TableFixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

using namespace cttest;

namespace {

// Checks the parameter grid that MyTableWidget builds from a simulated reader: its layout, the
// ranges and values of its editors, and its scrolling. Loaded gives the tests that need camera
// data a common start: it loads everything, clears the write log and then builds the grid, so an
// entry found later comes from building or from the test's own actions. Members are destroyed in
// reverse order, so the table goes before the reader whose device it was given. The other tests
// use a bare table, with a record from floatRecord or with nothing at all.
struct Loaded {
    Reader reader;
    MyTableWidget table;
    // Returns false as soon as opening or loading fails, so callers wrap it in QVERIFY and stop
    // before they touch a grid that was never built.
    bool make()
    {
        if (!reader.open())
            return false;
        table.setDevice(reader.device);
        if (!table.loadAllData())
            return false;
        // This has to stand between loadAllData and init: writes made by the load are dropped,
        // while a write made by building the grid would stay in the log.
        reader.sim->clearWriteLog();
        table.resize(900, 500);
        table.init();
        return true;
    }
};

// Makes a float parameter without a camera: readable, range 0 to 10, value 1. The name is left to
// the caller because floatStepByName varies it.
configParamPtr floatRecord(const char* name)
{
    auto record = std::make_shared<configParam>();
    std::strcpy(record->info.name, name);
    record->info.type = PARAM_TYPE_FLOAT;
    record->info.readable = true;
    record->info.floatMin = 0;
    record->info.floatMax = 10;
    record->info.floatValue = 1;
    return record;
}

} // namespace

class TestConfigTableView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applySkin(); }

    void headerRowAndGroupsAreLaidOut()
    {
        Loaded t;
        QVERIFY(t.make());
        MyTableWidget& table = t.table;
        QTableWidget* head = table.headerTableWidget();
        // The heading spans columns 0 and 1, so configuration i stands in column i + 2. Four
        // configurations fill columns 2 to 5, and column 6 must have no item.
        QCOMPARE(head->columnSpan(0, 0), 2);
        QCOMPARE(head->item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("Setting Project"));
        QCOMPARE(head->item(0, 0)->background().color(), MyTableWidget::shadeColor());
        QVERIFY(!(head->item(0, 0)->flags() & Qt::ItemIsEnabled));
        const QStringList configs = table.configNameList();
        for (int i = 0; i < configs.size(); ++i) {
            QTableWidgetItem* item = head->item(0, i + 2);
            QVERIFY(item);
            // Qt::UserRole keeps the untranslated name while the text shows the translation, so
            // this comparison does not depend on the language.
            QCOMPARE(item->data(Qt::UserRole).toString(), configs[i]);
            QCOMPARE(item->text(), t.reader.device->translateChildName("ConfigSelector", configs[i]));
        }
        QVERIFY(!head->item(0, configs.size() + 2));

        // Groups follow each other without gaps: general parameters from row 0, BarCode from row
        // general, MatrixCode from row general + barCodes. The offsets are computed so that a
        // parameter added to a group moves the later ones with it.
        const int general = table.generalParamList().size();
        QCOMPARE(table.rowCount(), table.rowCountOfParams());
        QCOMPARE(table.rowSpan(0, 0), general);
        QCOMPARE(table.item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("General Configuration"));
        // The group column is shaded by group index and not by row: groups 0 and 2 keep the
        // default brush, group 1 gets the shade colour.
        QCOMPARE(table.item(0, 0)->background(), QBrush()); // group 0
        const int barCodes = table.groupParamMap().value("BarCode").size();
        QCOMPARE(table.rowSpan(general, 0), barCodes);
        QCOMPARE(table.item(general, 0)->data(Qt::UserRole).toString(), QStringLiteral("BarCode"));
        QCOMPARE(table.item(general, 0)->background().color(), MyTableWidget::shadeColor()); // group 1
        QCOMPARE(table.item(general + barCodes, 0)->data(Qt::UserRole).toString(), QStringLiteral("MatrixCode"));
        QCOMPARE(table.item(general + barCodes, 0)->background(), QBrush()); // group 2

        // Names in column 1, odd rows shaded, cells and editors likewise.
        for (int row : {0, 1, general, general + 1}) {
            // Shading here goes by the absolute row number and does not restart at a group. If
            // general were 5, row 5 would be shaded and row 6 would not.
            const bool odd = row % 2 == 1;
            QCOMPARE(table.item(row, 1)->background() != QBrush(), odd);
            QWidget* cell = table.cellWidget(row, 2);
            QVERIFY(cell);
            QCOMPARE(isShaded(cell), odd);
            QCOMPARE(cell->whatsThis(), QStringLiteral("Config1"));
        }
        QCOMPARE(table.item(1, 1)->data(Qt::UserRole).toString(), QStringLiteral("GainRaws"));
        QVERIFY(!table.cellWidget(0, 2 + configs.size())); // no fifth configuration
        testsupport::saveScreen(&table, "configtable-view");
    }

    void editorsMatchTheirParameters()
    {
        Loaded t;
        QVERIFY(t.make());
        MyTableWidget& table = t.table;
        auto* exposure = editorOf<QSpinBox>(table, "ConfigExposureTime", "Config3");
        QVERIFY(exposure);
        QCOMPARE(exposure->value(), 3000);
        QCOMPARE(exposure->minimum(), 15);
        QCOMPARE(exposure->maximum(), 100000);
        // 64-bit ranges are clamped into 32 bits at both ends.
        auto* delay = editorOf<QSpinBox>(table, "ConfigTriggerDelay", "Config3");
        QVERIFY(delay);
        QCOMPARE(delay->minimum(), INT_MIN);
        QCOMPARE(delay->maximum(), INT_MAX);
        // -20 lies inside the clamped range, so it must arrive unchanged.
        QCOMPARE(delay->value(), -20);
        auto* gain = editorOf<QDoubleSpinBox>(table, "GainRaws", "Config2");
        QVERIFY(gain);
        QCOMPARE(gain->value(), 2.5);
        QCOMPARE(gain->suffix(), QStringLiteral("dB"));
        // More than 32 entries: only the first 32 are offered.
        auto* mode = editorOf<QComboBox>(table, "ConfigLightMode", "Config3");
        QVERIFY(mode);
        QCOMPARE(mode->count(), 32);
        // The selection is compared by item data. Mode12 is among the 32 entries kept, so cutting
        // the list does not lose the current value.
        QCOMPARE(mode->currentData().toString(), QStringLiteral("Mode12"));
        // Booleans: True first, False second.
        auto* flip = editorOf<QComboBox>(table, "ConfigFlipEnable", "Config2");
        QVERIFY(flip);
        QCOMPARE(flip->itemData(0).toBool(), true);
        QCOMPARE(flip->itemData(1).toBool(), false);
        QCOMPARE(flip->itemText(0), QStringLiteral("True"));
        // Index 0 means true, so the stored value and the index run opposite ways: Config2 holds
        // true and shows index 0, Config1 holds false and shows index 1.
        QCOMPARE(flip->currentIndex(), 0);
        QCOMPARE(editorOf<QComboBox>(table, "ConfigFlipEnable", "Config1")->currentIndex(), 1);
        // A string parameter gets an empty cell.
        QWidget* label = containerOf(table, "ConfigLabel", "Config1");
        QVERIFY(label);
        QVERIFY(label->findChildren<QWidget*>().isEmpty());
        // Building wrote nothing to the camera.
        QCoreApplication::processEvents();
        QVERIFY2(t.reader.writes().isEmpty(), qPrintable(t.reader.writes().join(", ")));
    }

    // The last two rows show that the 0.1 step needs the exact name: another letter case or a
    // missing final s gives a step of 1.0.
    void floatStepByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("step");
        QTest::newRow("Gammas") << "Gammas" << 0.1;
        QTest::newRow("GainRaws") << "GainRaws" << 0.1;
        QTest::newRow("gammas") << "gammas" << 1.0;
        QTest::newRow("Gamma") << "Gamma" << 1.0;
    }
    void floatStepByName()
    {
        QFETCH(QString, name);
        QFETCH(double, step);
        // No device is set, because createParamWidget can build the editor from the record alone.
        MyTableWidget table;
        configParamPtr record = floatRecord(name.toLatin1().constData());
        table.createParamWidget(record, false);
        QVERIFY(record->editor);
        auto* box = record->editor->findChild<QDoubleSpinBox*>(name);
        QVERIFY(box);
        QCOMPARE(box->singleStep(), step);
        delete record->editor.data();
    }

    void unreadableRecordGetsNoEditor()
    {
        MyTableWidget table;
        configParamPtr record = floatRecord("Gammas");
        record->info.readable = false;
        table.createParamWidget(record, true);
        // The editor pointer stays null for an unreadable parameter, so code that uses it has to
        // test it first.
        QVERIFY(!record->editor);
    }

    void wheelChangesNothing()
    {
        Loaded t;
        QVERIFY(t.make());
        t.table.show();
        QList<QWidget*> editors = {editorOf<QSpinBox>(t.table, "ConfigExposureTime", "Config1"),
                                   editorOf<QDoubleSpinBox>(t.table, "Gammas", "Config1"),
                                   editorOf<QComboBox>(t.table, "ConfigLightMode", "Config1")};
        for (QWidget* editor : editors) {
            QVERIFY(editor);
            const QPixmap before = editor->grab();
            // A combo box keeps its state in currentIndex and a spin box in value. Reading the
            // property by name lets one loop serve all three editors.
            const QVariant value = editor->property(qobject_cast<QComboBox*>(editor) ? "currentIndex" : "value");
            // An angle delta of -120 is one wheel notch down. Qt's default handling would lower a
            // spin box by a step and move a combo box to its next entry.
            QWheelEvent wheel(QPointF(5, 5), editor->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(editor, &wheel);
            QCOMPARE(editor->property(qobject_cast<QComboBox*>(editor) ? "currentIndex" : "value"), value);
        }
        QVERIFY(t.reader.writes().isEmpty());
    }

    void scrollToAndCursorUp()
    {
        Loaded t;
        QVERIFY(t.make());
        MyTableWidget& table = t.table;
        // Smaller than the size set by make(), so that the rows overflow. The check of the bar's
        // maximum below guards the rest of the test, which needs room to scroll.
        table.resize(700, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QScrollBar* bar = table.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        // scrollTo never scrolls for row 0.
        bar->setValue(bar->maximum());
        table.scrollTo(table.model()->index(0, 1));
        QCOMPARE(bar->value(), bar->maximum());
        table.scrollTo(table.model()->index(1, 1), QAbstractItemView::PositionAtTop);
        // The bar value stands on both sides, so this holds exactly when the top of row 1 is at
        // viewport position 0.
        QCOMPARE(bar->value(), table.rowViewportPosition(1) + bar->value());

        // Cursor up onto a row whose top lies above the viewport: old value + top - 42.
        table.setCurrentCell(10, 2);
        QCOMPARE(table.currentRow(), 10);
        // The sum is the pixel offset of row 10 in the content. Setting the bar 5 less puts row 10
        // at viewport position 5, so row 9 begins above the viewport.
        bar->setValue(table.rowViewportPosition(10) + bar->value() - 5);
        // Both numbers are taken before the key press, because scrolling changes them.
        const int old = bar->value();
        const int top = table.rowViewportPosition(9);
        QVERIFY(top < 0);
        QTest::keyClick(&table, Qt::Key_Up);
        QCOMPARE(table.currentRow(), 9);
        // With old = 300 and top = -25 the bar ends at 300 - 25 - 42 = 233, which leaves row 9
        // starting 42 pixels below the viewport top.
        QCOMPARE(bar->value(), old + top - 42);
    }

    void headerScrollsWithTheTable()
    {
        Loaded t;
        QVERIFY(t.make());
        t.table.resize(420, 300);
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QScrollBar* bar = t.table.horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The bar's maximum must be at least 60 here, since QScrollBar cuts larger values down to
        // it.
        bar->setValue(60);
        QCOMPARE(t.table.headerTableWidget()->horizontalScrollBar()->value(), 60);
        // The configuration heads stay over their columns.
        QCOMPARE(t.table.headerTableWidget()->columnViewportPosition(3), t.table.columnViewportPosition(3));
    }

    void retranslateBeforeAnyLoad()
    {
        MyTableWidget table;
        // With no device and no data the two fixed headings must still appear, while configuration
        // heads and parameter names are absent.
        table.retranslateUi();
        QCOMPARE(table.headerTableWidget()->item(0, 0)->text(), QStringLiteral("Setting Project"));
        QCOMPARE(table.item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("General Configuration"));
        QVERIFY(!table.headerTableWidget()->item(0, 2));
        QVERIFY(!table.item(0, 1));
    }
};

QTEST_MAIN(TestConfigTableView)
#include "tst_configtable_view.moc"
