// The configuration table: headers, rows and how they are shown.
#include "UIComponent/Widgets/MyTableWidgetShared.h"

using namespace Corvan::Logic;
using namespace mytable;

// ---------------------------------------------------------------- view

void MyTableWidget::initHeaderTable()
{
    // Builds a one-row table that lies over the real horizontal header and shows the configuration
    // names. It must run before initTableView and resizing of the header, which read its row
    // height.
    headerTable = new QTableWidget(this);
    headerTable->setObjectName(QStringLiteral("headerTable"));
    headerTable->horizontalHeader()->hide();
    headerTable->verticalHeader()->hide();
    headerTable->setShowGrid(true);
    headerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    headerTable->horizontalHeader()->setStretchLastSection(false);
    headerTable->setFocusPolicy(Qt::NoFocus);
    headerTable->setFrameShape(QFrame::NoFrame);
    headerTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Keeps the header row above the viewport among the sibling widgets, so scrolled cells pass
    // beneath it.
    viewport()->stackUnder(headerTable);
    headerTable->setColumnCount(kColumns);
    headerTable->setRowCount(1);
    headerTable->setRowHeight(0, kHeadHeight);
    // 150 + 150 here equals the 120 + 180 that initTableView gives the table's own first two
    // columns, so configuration columns start at x = 300 in both tables.
    headerTable->setColumnWidth(0, 150);
    headerTable->setColumnWidth(1, 150);
    // Each pair of bars is tied in both directions. This ends after one round, because setValue
    // emits valueChanged only when the value differs.
    connect(headerTable->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, headerTable->verticalScrollBar(), &QScrollBar::setValue);
    connect(headerTable->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, headerTable->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Scrolling is what brings pending cells into view, so both bars also trigger their creation.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MyTableWidget::makeCellsInView);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &MyTableWidget::makeCellsInView);
    updateHeaderTableGeometry();
    headerTable->show();
}

// The native header stays visible although headerTable covers it: its fixed height reserves the
// strip in which headerTable lies.
void MyTableWidget::initTableView()
{
    clearContents();
    setColumnCount(kColumns);
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setFixedHeight(headerTable->rowHeight(0));
    // The call without a section sets every section, so it has to come before the two that pin the
    // label columns. Fixed label columns keep the 300-pixel offset shared with headerTable.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    setColumnWidth(0, 120);
    setColumnWidth(1, 180);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->hide();
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Must match the mode of headerTable: the bars exchange raw values, which mean pixels only
    // while both tables scroll per pixel.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Lays headerTable inside the frame and over the native header. Its width is the viewport's, so it
// ends where a vertical scroll bar begins.
void MyTableWidget::updateHeaderTableGeometry()
{
    if (headerTable)
        headerTable->setGeometry(frameWidth(), frameWidth(), viewport()->width(), horizontalHeader()->height());
}

void MyTableWidget::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, since the geometry and the visible range below are computed from
    // the viewport size it leaves.
    QTableWidget::resizeEvent(event);
    updateHeaderTableGeometry();
    makeCellsInView();
}

void MyTableWidget::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    makeCellsInView();
}

QModelIndex MyTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = QTableWidget::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveUp && index.row() > 0) {
        const int top = visualRect(index).top();
        if (top < headerTable->rowHeight(1))
            verticalScrollBar()->setValue(verticalScrollBar()->value() + top - headerTable->rowHeight(0)
                                          - headerTable->rowHeight(1));
    }
    return index;
}

// Requests for row 0, or for an invalid index (row -1), leave the scroll position as it is.
void MyTableWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.row() > 0)
        QTableWidget::scrollTo(index, hint);
}

// Without a device the untranslated key itself serves as the text.
QString MyTableWidget::nameText(const QString& key) const
{
    return device ? device->translateName(key, false) : key;
}

QString MyTableWidget::childText(const QString& parent, const QString& child) const
{
    return device ? device->translateChildName(parent, child, false) : child;
}

void MyTableWidget::init()
{
    initTable();
    // init may run again for a new grid; a second connection would make onUpdateParam run twice
    // for each signal.
    if (!updatesConnected) {
        connect(this, &MyTableWidget::update_receive, this, &MyTableWidget::onUpdateParam);
        updatesConnected = true;
    }
}

void MyTableWidget::initTable()
{
    // Without a connected device the previous grid stays untouched, because nothing has been
    // cleared yet.
    if (!device || !device->isConnected())
        return;
    // clear() removes items but not spans, so old merged cells would otherwise survive into a grid
    // with different group sizes.
    clearSpans();
    clear();
    setRowCount(0);
    headerTable->clearSpans();
    headerTable->clear();

    auto label = [](const QString& text, const QString& key, Qt::Alignment align, bool shade) {
        auto* item = new QTableWidgetItem(text);
        // The text is translated, so the untranslated key travels in UserRole and identifies the
        // row or column in any language.
        item->setData(Qt::UserRole, key);
        item->setTextAlignment(int(align));
        item->setFlags(labelFlags(item));
        if (shade)
            item->setBackground(shadeColor());
        return item;
    };

    headerTable->setSpan(0, 0, 1, 2);
    headerTable->setItem(0, 0, label(tr("Setting Project"), kCorner, Qt::AlignCenter, true));
    // Columns 2 to 9 hold configurations, so at most eight are shown; index 8 would need column 10
    // and ends the loop.
    for (int i = 0; i < configNames.size() && i + kFirstConfigColumn < kColumns; ++i) {
        const QString& symbol = configNames.at(i);
        headerTable->setColumnWidth(i + kFirstConfigColumn, 100);
        headerTable->setItem(0, i + kFirstConfigColumn,
                             label(childText(kSelector, symbol), symbol, Qt::AlignCenter, true));
    }

    QStringList categories = groupParams.keys();
    // General parameters come from generalParams and fill the top rows, so their category must not
    // appear a second time among the groups.
    categories.removeAll(kGeneral);
    // The rows must exist before setSpan and setItem address them.
    setRowCount(paramCount);

    const int generalCount = generalParams.size();
    if (generalCount > 1)
        setSpan(0, 0, generalCount, 1);
    setItem(0, 0, label(tr("General Configuration"), kGeneral, Qt::AlignCenter, false));
    int row = 0;
    for (const QString& name : qAsConst(generalParams)) {
        setItem(row, 1, label(nameText(name), name, Qt::AlignLeft | Qt::AlignVCenter, row % 2 == 1));
        ++row;
    }
    int group = 1;
    for (const QString& category : qAsConst(categories)) {
        const QStringList& children = groupParams[category];
        // Groups follow each other without gaps: after 3 general parameters, a category with 4
        // children starts at row 3, spans rows 3 to 6, and the next starts at row 7. Each record's
        // row must follow this same order, or editors land beside the wrong label.
        const int first = row;
        if (children.size() > 1)
            setSpan(first, 0, children.size(), 1);
        setItem(first, 0, label(nameText(category), category, Qt::AlignCenter, group % 2 == 1));
        for (const QString& child : children) {
            setItem(row, 1, label(nameText(child), child, Qt::AlignLeft | Qt::AlignVCenter, row % 2 == 1));
            ++row;
        }
        ++group;
    }

    // Cells get their containers as they come into view: a grid of every parameter in
    // eight configurations would otherwise make thousands of editors nobody looks at.
    pendingCells.clear();
    // Updates held for cells of the earlier grid are dropped, or makeCell would lay them over the
    // values of the new one.
    lateUpdates.clear();
    madeCells = 0;
    for (auto it = configRows.cbegin(); it != configRows.cend(); ++it) {
        const int k = configNames.indexOf(it.key());
        // Records of an unlisted configuration, or of one past the last column, get no cell.
        if (k < 0 || k + kFirstConfigColumn >= kColumns)
            continue;
        for (const configParamPtr& record : it.value()) {
            if (!record)
                continue;
            // The records can outlive a grid, so a container left from the last one is deleted
            // before makeCell stores another in the same record.
            if (record->editor) // from an earlier grid
                delete record->editor.data();
            if (!record->info.readable) {
                TABLE_LOG(PELLOR_LEVEL_INFO, "MyTableWidget::createParamWidget", "param name: %s is not readable",
                          record->info.name);
                continue;
            }
            // The key is the grid position, so makeCellsInView can look cells up directly; the
            // third configuration (k = 2) goes to column 4.
            pendingCells.insert(qMakePair(record->row, k + kFirstConfigColumn), record);
        }
    }
    makeCellsInView();
}

// Callers remove the record from pendingCells first, so that one position is never built twice.
void MyTableWidget::makeCell(const configParamPtr& record, int column, const QString& config)
{
    createParamWidget(record, record->row % 2 == 1);
    // Taken before the editor check, so the entry leaves lateUpdates even when no container could
    // be made.
    const updateParamItemPtr late = lateUpdates.take(record.get());
    if (!record->editor)
        return;
    // What the cell would show had it been made with the grid.
    if (late)
        showItemValues(record->editor, *late);
    // The container carries the configuration symbol and the inner editor's object name carries
    // the parameter name; together they identify the cell.
    record->editor->setWhatsThis(config);
    // Disabling the container disables the editor in it: a read-only value is shown but can't be
    // changed.
    record->editor->setEnabled(record->info.writable);
    // The table takes ownership of the container here; the record only keeps a pointer to it.
    setCellWidget(record->row, column, record->editor);
    ++madeCells;
}

void MyTableWidget::makeCellsInView()
{
    // Runs on every scroll step, resize and show, so it leaves at once when no cell is waiting.
    if (pendingCells.isEmpty() || rowCount() == 0)
        return;
    // Before the first show the viewport has no size yet: the table's own stands in.
    const int h = std::max(viewport()->height(), height());
    const int w = std::max(viewport()->width(), width());
    const int firstRow = std::max(0, rowAt(0));
    int lastRow = rowAt(h - 1);
    // No row at the bottom edge means the rows end above it, so the range runs to the last row.
    if (lastRow < 0)
        lastRow = rowCount() - 1;
    int firstColumn = columnAt(0);
    int lastColumn = columnAt(w - 1);
    // Columns 0 and 1 hold labels and are never pending, so the range starts at column 2 at the
    // earliest.
    firstColumn = std::max(kFirstConfigColumn, firstColumn < 0 ? 0 : firstColumn);
    lastColumn = lastColumn < 0 ? kColumns - 1 : lastColumn;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // take() yields null for a position that was already built or never had a readable
            // record, so repeated calls over the same area are harmless.
            const configParamPtr record = pendingCells.take(qMakePair(row, column));
            if (record)
                makeCell(record, column, configNames.value(column - kFirstConfigColumn));
        }
}

// Gives access to a cell that may not have been scrolled into view, building it on demand. The
// search compares values because the map is keyed by position. The result is null if the record
// has no container.
QWidget* MyTableWidget::ensureCellWidget(const configParamPtr& record)
{
    if (!record)
        return nullptr;
    for (auto it = pendingCells.begin(); it != pendingCells.end(); ++it)
        if (it.value() == record) {
            // The column is copied out before erase() invalidates the iterator.
            const int column = it.key().second;
            pendingCells.erase(it);
            makeCell(record, column, configNames.value(column - kFirstConfigColumn));
            break;
        }
    return record->editor;
}

// Builds the editor from the values already in record->info. The change slots are connected last,
// so filling in those values does not count as a user edit.
void MyTableWidget::createParamWidget(const configParamPtr& record, bool shade)
{
    if (!record)
        return;
    const SParamInfo& info = record->info;
    const QString name = QString::fromLocal8Bit(info.name);
    if (!info.readable) {
        TABLE_LOG(PELLOR_LEVEL_INFO, "MyTableWidget::createParamWidget", "param name: %s is not readable", info.name);
        return;
    }
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);

    QWidget* editor = nullptr;
    switch (info.type) {
    case PARAM_TYPE_INT: {
        auto* box = new mySpinBox;
        // Range before value: a spin box clamps to its current range, so with QSpinBox's default 0
        // to 99 a value of 500 would become 99. clamp32 likewise turns 4294967295 into 2147483647
        // instead of letting it wrap.
        box->setRange(clamp32(info.intMin), clamp32(info.intMax));
        box->setValue(clamp32(info.intValue));
        // An increment of 0 or less becomes 1, so the arrows always move the value upwards or
        // downwards.
        box->setSingleStep(std::max(1, clamp32(info.intInc)));
        editor = box;
        break;
    }
    case PARAM_TYPE_FLOAT: {
        auto* box = new myDoubleSpinBox;
        if (name == QLatin1String("Gammas") || name == QLatin1String("GainRaws"))
            box->setSingleStep(0.1);
        box->setRange(info.floatMin, info.floatMax);
        box->setValue(info.floatValue);
        // strnlen bounds the read at the array size, in case the unit fills the array without a
        // terminator.
        box->setSuffix(QString::fromLocal8Bit(info.floatUnit, int(strnlen(info.floatUnit, PARAM_UNIT_LEN))));
        editor = box;
        break;
    }
    case PARAM_TYPE_ENUM: {
        auto* box = new myComboBox;
        // The reported count is limited to the array's capacity, so the loop can't index past
        // enumEntries.
        const int count = std::clamp<int>(info.enumCount, 0, PARAM_MAX_ENUM_ENTRIES);
        for (int i = 0; i < count; ++i) {
            const QString symbol = QString::fromLocal8Bit(info.enumEntries[i], int(strnlen(info.enumEntries[i], PARAM_SYMBOL_LEN)));
            // The text is translated while the item data keeps the symbol, which retranslateUi
            // needs to translate again.
            box->addItem(childText(name, symbol), symbol);
        }
        // Selection goes by translated text, so the entries must be in place first. If no entry
        // matches, the first one stays selected.
        box->setCurrentText(
            childText(name, QString::fromLocal8Bit(info.enumSymbol, int(strnlen(info.enumSymbol, PARAM_SYMBOL_LEN)))));
        editor = box;
        break;
    }
    case PARAM_TYPE_BOOL: {
        auto* box = new myComboBox;
        // True is index 0 and False index 1; the line choosing the current index and retranslateUi
        // both depend on this order.
        box->addItem(tr("True"), true);
        box->addItem(tr("False"), false);
        box->setCurrentIndex(info.boolValue ? 0 : 1);
        editor = box;
        break;
    }
    // Other types get an empty container, so the cell exists but has nothing to edit.
    default:
        break;
    }
    if (editor) {
        editor->setObjectName(name);
        layout->addWidget(editor);
        connectEditor(editor, info.type, true);
    }
    container->setLayout(layout);
    if (shade) {
        container->setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Base, shadeColor());
        container->setPalette(palette);
    }
    // The record points to the container, not to the editor inside, which has to be found through
    // its object name.
    record->editor = container;
}

// Connects or disconnects the change slot that fits the type. Disconnecting lets code set a value
// without it being handled as an edit; the type must be the one used when connecting. An editor of
// another class is left alone.
void MyTableWidget::connectEditor(QWidget* editor, int type, bool on)
{
    switch (type) {
    case PARAM_TYPE_INT:
        if (auto* box = qobject_cast<QSpinBox*>(editor)) {
            if (on)
                connect(box, &QSpinBox::editingFinished, this, &MyTableWidget::onIntParamChange);
            else
                disconnect(box, &QSpinBox::editingFinished, this, &MyTableWidget::onIntParamChange);
        }
        break;
    case PARAM_TYPE_FLOAT:
        if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
            if (on)
                connect(box, &QDoubleSpinBox::editingFinished, this, &MyTableWidget::onDoubleParamChange);
            else
                disconnect(box, &QDoubleSpinBox::editingFinished, this, &MyTableWidget::onDoubleParamChange);
        }
        break;
    case PARAM_TYPE_ENUM:
    case PARAM_TYPE_BOOL:
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const auto slot = type == PARAM_TYPE_ENUM ? &MyTableWidget::onEnumParamChange
                                                      : &MyTableWidget::onBoolParamChange;
            // Unlike editingFinished, currentIndexChanged also fires when code changes the
            // selection.
            if (on)
                connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
            else
                disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
        }
        break;
    default:
        break;
    }
}

// Replaces the labels and the combo box texts in place, so editors and their values survive a
// language change. Rows are counted in the same order as in initTable.
void MyTableWidget::retranslateUi()
{
    headerTable->setSpan(0, 0, 1, 2);
    auto* corner = new QTableWidgetItem(tr("Setting Project"));
    corner->setData(Qt::UserRole, kCorner);
    corner->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
    headerTable->setItem(0, 0, corner);
    for (int i = 0; i < configNames.size() && i + kFirstConfigColumn < kColumns; ++i) {
        auto* head = new QTableWidgetItem(childText(kSelector, configNames.at(i)));
        head->setData(Qt::UserRole, configNames.at(i));
        head->setTextAlignment(Qt::AlignCenter);
        headerTable->setItem(0, i + kFirstConfigColumn, head);
    }
    // Before any grid exists there is no row, and setItem needs one to hold the general label.
    if (rowCount() == 0)
        setRowCount(1);
    auto* general = new QTableWidgetItem(tr("General Configuration"));
    general->setData(Qt::UserRole, kGeneral);
    general->setTextAlignment(Qt::AlignCenter);
    setItem(0, 0, general);
    auto leftItem = [](const QString& text, const QString& key) {
        auto* item = new QTableWidgetItem(text);
        item->setData(Qt::UserRole, key);
        item->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        return item;
    };
    int row = 0;
    for (const QString& name : qAsConst(generalParams))
        setItem(row++, 1, leftItem(nameText(name), name));
    for (auto it = groupParams.cbegin(); it != groupParams.cend(); ++it) {
        if (it.key() == kGeneral)
            continue;
        // The spans set by initTable remain, so only the group's first row needs a label.
        setItem(row, 0, leftItem(nameText(it.key()), it.key()));
        for (const QString& child : it.value())
            setItem(row++, 1, leftItem(nameText(child), child));
    }
    for (const QString& symbol : qAsConst(configNames)) {
        const auto rows = configRows.constFind(symbol);
        if (rows == configRows.cend())
            continue;
        for (const configParamPtr& record : rows.value()) {
            // Cells not built yet need no work: createParamWidget asks for the translations when
            // it makes them.
            if (!record->editor)
                continue;
            const QString name = QString::fromLocal8Bit(record->info.name);
            auto* box = record->editor->findChild<QComboBox*>(name);
            // Spin boxes end up here, as they hold no translated entries.
            if (!box)
                continue;
            if (record->info.type == PARAM_TYPE_ENUM) {
                // Rebuilds each text from the stored symbol. The current index doesn't move, so
                // onEnumParamChange is not triggered.
                for (int j = 0; j < box->count(); ++j)
                    box->setItemText(j, childText(name, box->itemData(j).toString()));
            } else if (record->info.type == PARAM_TYPE_BOOL && box->count() == 2) {
                box->setItemText(0, tr("True"));
                box->setItemText(1, tr("False"));
            }
        }
    }
}
