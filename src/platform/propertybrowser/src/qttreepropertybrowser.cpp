/*
 * Shows a property browser's items as a two-column tree, with names on the left and values on the
 * right. The base class reports items through itemInserted, subtreeInserted, itemChanged and
 * itemRemoved; m_treeItems maps each item to its row, and a row leads back to its item and
 * property. Rows fetch their texts on demand, and the delegate paints them, substitutes command
 * texts and tracks open editors. Work that needs a row to be in the tree is postponed to the end
 * of an insertion run. A row is editable only while its parent row is.
 */
#include "qttreepropertybrowser.h"

#include "qtpropertymanager.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using propertybrowser::assertGuiThread;

namespace {

// Height of each row in pixels. visibleProperties also starts from it when it has no row to
// measure.
constexpr int kRowHeight = 32;

// The tree: a click on a value cell, or an editing key, edits the row's value.
class PropertyTreeView : public QTreeWidget {
public:
    explicit PropertyTreeView(QWidget* parent) : QTreeWidget(parent) {}
    // Lets the browser turn an index handed to the delegate into a row; an invalid index gives
    // null.
    QTreeWidgetItem* rowOf(const QModelIndex& index) const { return itemFromIndex(index); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class goes first so that the row becomes current before its editor opens. The
        // row is looked up afterwards because the base handler sends signals whose slots may
        // change the tree.
        QTreeWidget::mousePressEvent(event);
        QTreeWidgetItem* item = itemAt(event->pos());
        // logicalIndexAt turns the x position into a column, so a press on the name only selects.
        // Both flags are compared with the full mask because a plain non-zero test would pass with
        // just one of them set.
        if (item && event->button() == Qt::LeftButton && header()->logicalIndexAt(event->pos().x()) == 1 &&
            (item->flags() & (Qt::ItemIsEditable | Qt::ItemIsEnabled)) == (Qt::ItemIsEditable | Qt::ItemIsEnabled))
            editItem(item, 1);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_F2:
            // While an editor is open these keys take the normal path through the base class and
            // do not start a second edit.
            if (state() != QAbstractItemView::EditingState) {
                QTreeWidgetItem* item = currentItem();
                if (item && (item->flags() & Qt::ItemIsEditable)) {
                    event->accept();
                    editItem(item, 1);
                    return;
                }
            }
            break;
        default:
            break;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

// Editable is the flag that stands for an enabled row here. disableRow removes only this flag and
// leaves Qt::ItemIsEnabled alone, so a disabled row can still be selected and expanded.
bool isEditable(const QTreeWidgetItem* row) { return row->flags() & Qt::ItemIsEditable; }

} // namespace

// A row of one browser item. Its texts come from the property when the view asks for
// them: rows that are never shown format nothing. The value cell is kept until the
// property changes.
class QtPropertyRow : public QTreeWidgetItem {
public:
    // Own type number in the range Qt reserves for applications; browserItem checks it before it
    // casts a row to this class.
    static constexpr int Type = QTreeWidgetItem::UserType + 0x5052;

    explicit QtPropertyRow(QtBrowserItem* item) : QTreeWidgetItem(Type), m_item(item)
    {
        // Rows start out editable. updateRow takes the flag away again if the property or the
        // parent row does not allow editing.
        setFlags(flags() | Qt::ItemIsEditable);
    }
    QtBrowserItem* item() const { return m_item; }
    // Where the row goes among its siblings when its subtree is complete.
    int insertAt = 0;

    // The property changed: the cells are read again.
    void propertyChanged()
    {
        // Only marks the cache; the texts are rebuilt when the view next asks for column 1.
        // Several changes between two paints thus cost one formatting.
        m_value.stale = true;
        emitDataChanged();
    }

    QVariant data(int column, int role) const override
    {
        const QtProperty* property = m_item->property();
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
            case Qt::ToolTipRole: return property->propertyName();
            case Qt::StatusTipRole: return property->statusTip();
            case Qt::WhatsThisRole: return property->whatsThis();
            default: break;
            }
        } else if (column == 1 && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole ||
                                   role == Qt::DecorationRole)) {
            // A property without a value has nothing to read, so the base class answers with
            // whatever is stored in the row itself.
            if (!property->hasValue())
                return QTreeWidgetItem::data(column, role);
            // The text, tooltip and icon are refreshed together on the first request after a
            // change, whichever role asks first.
            if (m_value.stale)
                readValue(property);
            if (role == Qt::ToolTipRole)
                return m_value.toolTip;
            if (role == Qt::DecorationRole)
                return m_value.icon.isNull() ? QVariant() : QVariant(m_value.icon);
            return m_value.text;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    // Const because data() is const; that is why m_value is mutable. The tooltip falls back to the
    // display text when the property has none of its own, and an outOfRange() of 1 replaces the
    // value icon with the state icon.
    void readValue(const QtProperty* property) const
    {
        const QString display = property->displayText();
        const QString tip = property->valueToolTip();
        m_value.toolTip = tip.isEmpty() ? display : tip;
        m_value.icon = property->outOfRange() == 1 ? property->stateIcon() : property->valueIcon();
        m_value.text = display.isEmpty() ? property->valueText() : display;
        m_value.stale = false;
    }

    // Not owned: deleting the row leaves the browser item alone.
    QtBrowserItem* m_item;
    mutable struct {
        QString text;
        QString toolTip;
        QIcon icon;
        bool stale = true;
    } m_value;
};

// ---- QtPropertyEditorDelegate ------------------------------------------------------

QtPropertyEditorDelegate::QtPropertyEditorDelegate(QtTreePropertyBrowser* browser) : QItemDelegate(browser), m_browser(browser) {}

// Skin names are compared exactly, including case. Any other name gets the dark default, which
// goes with the light default text in textColor.
QColor QtPropertyEditorDelegate::hoverColor(const QString& skin)
{
    if (skin == QLatin1String("brastel"))
        return QColor(90, 114, 152);
    if (skin == QLatin1String("Zev"))
        return QColor(215, 217, 219);
    if (skin == QLatin1String("Tavrin2.4"))
        return QColor(214, 214, 214);
    return QColor(50, 51, 53);
}

// The disabled state is tested before hovering, so a disabled cell keeps its grey under the mouse.
// The default skin ignores hovering altogether.
QColor QtPropertyEditorDelegate::textColor(const QString& skin, bool enabled, bool hovered)
{
    int grey;
    if (skin == QLatin1String("brastel"))
        grey = !enabled ? 153 : hovered ? 51 : 77;
    else if (skin == QLatin1String("Zev"))
        grey = !enabled ? 168 : hovered ? 51 : 77;
    else if (skin == QLatin1String("Tavrin2.4"))
        grey = !enabled ? 189 : hovered ? 51 : 77;
    else
        grey = enabled ? 188 : 107;
    return QColor(grey, grey, grey);
}

QColor QtPropertyEditorDelegate::selectedTextColor(const QString& skin, bool enabled)
{
    if (!enabled)
        return QColor(166, 166, 166);
    if (skin == QLatin1String("Zev") || skin == QLatin1String("Tavrin2.4"))
        return QColor(Qt::black);
    return QColor(Qt::white);
}

// The order of the tests sets the priority: an unavailable property shows that text even while its
// command runs, and a running command shows its progress text instead of its caption. The
// replacement happens only while painting, so the model keeps returning the property's own text.
QString QtPropertyEditorDelegate::cellText(const QtProperty* property, int column, const QString& own)
{
    if (!property || column != 1)
        return own;
    if (!property->isAvailable())
        return property->notAvailableText();
    if (!property->isCommandDone())
        return property->executingText();
    if (property->isCommand())
        return property->commandText();
    return own;
}

// Returning null tells the view that there is nothing to edit. A created editor is entered in both
// maps, so that closeEditor can find it by property and slotEditorDestroyed can find the property
// by widget.
QWidget* QtPropertyEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() != 1)
        return nullptr;
    QtProperty* property = m_browser->propertyOf(index);
    if (!property)
        return nullptr;
    QWidget* editor = m_browser->createEditorFor(property, parent);
    if (!editor)
        return nullptr;
    editor->setAutoFillBackground(true);
    m_editorToProperty.insert(editor, property);
    m_propertyToEditor.insert(property, editor);
    // Editors may be deleted by the view as well as by closeEditor; listening to destroyed clears
    // the maps in both cases, and no dangling widget pointer stays behind.
    connect(editor, &QObject::destroyed, this, &QtPropertyEditorDelegate::slotEditorDestroyed);
    return editor;
}

void QtPropertyEditorDelegate::slotEditorDestroyed(QObject* object)
{
    for (auto it = m_editorToProperty.begin(); it != m_editorToProperty.end(); ++it) {
        // The editor is already partly destroyed at this point, so only its address is compared
        // and nothing is called on it. The return straight after erase matters because the
        // iterator is no longer valid.
        if (static_cast<QObject*>(it.key()) == object) {
            m_propertyToEditor.remove(it.value());
            m_editorToProperty.erase(it);
            return;
        }
    }
}

// Deletion is deferred because the call may come from a signal of the editor itself, for instance
// when an edit leads to its own property being disabled. Until the event loop deletes the widget,
// editor() still returns it.
void QtPropertyEditorDelegate::closeEditor(QtProperty* property)
{
    if (QWidget* editor = m_propertyToEditor.value(property))
        editor->deleteLater();
}

QWidget* QtPropertyEditorDelegate::editor(QtProperty* property) const { return m_propertyToEditor.value(property); }

void QtPropertyEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // One pixel less at the bottom: a 32-pixel cell gets a 31-pixel editor, and the lowest line of
    // the row stays uncovered.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}

QSize QtPropertyEditorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The fixed height ignores the font and the icon, which matches the uniform row heights
    // switched on in the browser's constructor.
    return QSize(QItemDelegate::sizeHint(option, index).width() + 3, kRowHeight);
}

void QtPropertyEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // m_cell carries the state of the current cell to drawDisplay, which QItemDelegate::paint
    // calls without an index. It is reset for each cell so that a row without a property does not
    // inherit the state of the cell painted before.
    m_cell = {};
    QtProperty* property = m_browser->propertyOf(index);
    QStyleOptionViewItem opt = option;
    m_cell.property = property;
    m_cell.column = index.column();
    if (property) {
        m_cell.enabled = property->isEnabled();
        if (property->isModified())
            opt.font.setBold(true);
    }
    const bool selected = opt.state & QStyle::State_Selected;
    // A selected cell does not count as hovered, so the hover fill and hover text colour never mix
    // with the selection colours.
    m_cell.hovered = (opt.state & QStyle::State_MouseOver) && !selected;

    if (index.column() == 1 && property && property->isCommand() && !property->isCommandDone()) {
        // Filled before the base class paints, so that text and icon end up on top. A running
        // command takes precedence over the hover colour.
        painter->fillRect(opt.rect, executingColor());
    } else if (m_cell.hovered) {
        QRect fill = opt.rect;
        // A row without children stretches the fill over its indentation to the left edge. A row
        // with children does not, which leaves its expand arrow uncovered.
        if (index.column() == 0 && !m_browser->hasChildren(index))
            fill.setLeft(0);
        painter->fillRect(fill, hoverColor(m_skinName));
    }

    // Without this flag the base class draws no focus rectangle around the current cell.
    opt.state &= ~QStyle::State_HasFocus;
    QItemDelegate::paint(painter, opt, index);

    const QColor grid = QColor(static_cast<QRgb>(
        QApplication::style()->styleHint(QStyle::SH_Table_GridLineColor, &opt)));
    painter->save();
    painter->setPen(QPen(grid));
    // Only the name column draws a line, at its right edge, and this forms the divider between the
    // two columns.
    if (index.column() == 0)
        painter->drawLine(opt.rect.right(), opt.rect.y(), opt.rect.right(), opt.rect.bottom());
    painter->restore();
}

void QtPropertyEditorDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                                           const QString& text) const
{
    const QString shown = cellText(m_cell.property, m_cell.column, text);

    QStyleOptionViewItem opt = option;
    const QColor selectedText = selectedTextColor(m_skinName, m_cell.enabled);
    QColor plainText = textColor(m_skinName, m_cell.enabled, m_cell.hovered);
    // The light fill of a running command needs dark text in every skin.
    const QtProperty* p = m_cell.property;
    // The threshold splits the greys from textColor: in the default skin an enabled 188 is above
    // 120 and becomes 77, whereas a disabled 107 is dark enough and stays.
    if (p && m_cell.column == 1 && p->isAvailable() && !p->isCommandDone() && plainText.lightness() > 120)
        plainText = QColor(77, 77, 77);
    // The base class picks the colour group from the widget state and the colour role from the
    // selection, so both roles are set in all three groups to make the colours hold in an inactive
    // window too.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        opt.palette.setColor(group, QPalette::HighlightedText, selectedText);
        opt.palette.setColor(group, QPalette::Text, plainText);
    }
    QItemDelegate::drawDisplay(painter, opt, rect, shown);
}

// ---- QtTreePropertyBrowser -------------------------------------------------------

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QtAbstractPropertyBrowser(parent), m_tree(new PropertyTreeView(this)), m_delegate(new QtPropertyEditorDelegate(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);

    m_tree->setObjectName(QStringLiteral("propertyTree"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->header()->setSectionsMovable(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setIconSize(QSize(36, 18));
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->setRootIsDecorated(true);
    // Qt's own triggers are off, so editing starts only through the mouse and key handlers of
    // PropertyTreeView or through editItem.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setMouseTracking(true);
    m_tree->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_tree->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // current is null when the tree loses its current row; browserItem passes that on as a null
    // item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { noteCurrentItem(browserItem(current)); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        if (QtBrowserItem* item = browserItem(row))
            emit expanded(item);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) {
        if (QtBrowserItem* item = browserItem(row))
            emit collapsed(item);
    });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // Rows go with the view; the base class then drops its items without the view.
    disconnect(m_tree, nullptr, this, nullptr);
    m_treeItems.clear();
    delete m_tree;
    m_tree = nullptr;
}

void QtTreePropertyBrowser::setSkinName(const QString& name) { m_delegate->setSkinName(name); }
QString QtTreePropertyBrowser::skinName() const { return m_delegate->skinName(); }

void QtTreePropertyBrowser::setFilterText(const QString& text)
{
    m_filterText = text;
    applyFilter();
}

void QtTreePropertyBrowser::setFilterLevel(int level)
{
    m_filterLevel = level;
    applyFilter();
}

void QtTreePropertyBrowser::applyFilter()
{
    assertGuiThread("QtTreePropertyBrowser::applyFilter");
    if (!m_tree)
        return;
    // A category shows when a descendant shows; any other row when it passes, or
    // (rows with sub-properties) when a descendant passes. Hidden flags are
    // changed only where they differ.
    std::function<bool(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* row) -> bool {
        // Children are visited before their parent is decided, because a parent's visibility
        // depends on them. With the filter text wid, a row Size that has the children Width and
        // Height is shown because of Width, while Height is hidden. The text does not pass
        // downwards: children of a matching row still have to match themselves.
        bool childShown = false;
        for (int i = 0, n = row->childCount(); i < n; ++i)
            childShown = visit(row->child(i)) || childShown;
        QtBrowserItem* item = browserItem(row);
        QtProperty* property = item ? item->property() : nullptr;
        bool shown = childShown;
        // Group rows never match by their own name or level; they follow their descendants alone,
        // so a group without a shown descendant is hidden.
        if (property && !qobject_cast<QtGroupPropertyManager*>(property->propertyManager())) {
            shown = shown || (property->visibilityLevel() <= m_filterLevel &&
                              property->propertyName().contains(m_filterText, Qt::CaseInsensitive));
        }
        // Hidden and shown are opposites, so equal values mean that the flag is wrong and has to
        // be flipped.
        if (row->isHidden() == shown)
            row->setHidden(!shown);
        return shown;
    };
    for (int i = 0, n = m_tree->topLevelItemCount(); i < n; ++i)
        visit(m_tree->topLevelItem(i));
}

// Finds the rows on screen by probing the view at its middle, once per row height, instead of
// walking the tree. With a height of 100 and rows of 32 pixels it probes at 0, 32, 64 and 96. The
// result follows the order on screen, and probes that hit no row add nothing.
QList<QtProperty*> QtTreePropertyBrowser::visibleProperties() const
{
    QList<QtProperty*> list;
    int rowHeight = kRowHeight;
    QTreeWidgetItem* second = m_tree->topLevelItem(1);
    if (second && !second->isHidden()) {
        const QRect rect = m_tree->visualItemRect(second);
        // The bottom of a QRect is its last pixel row, hence the + 1: from 32 to 63 makes 32. An
        // empty rectangle gives 0.
        rowHeight = rect.bottom() - rect.top() + 1;
    }
    // A height of 0 would keep the probe position at 0 and the loop below would never end.
    if (rowHeight < 10)
        return list;
    const int width = m_tree->width();
    const int height = m_tree->height();
    for (int k = 0; k * rowHeight < height; ++k) {
        if (QTreeWidgetItem* row = m_tree->itemAt(width / 2, k * rowHeight)) {
            if (QtBrowserItem* item = browserItem(row))
                list.append(item->property());
        }
    }
    return list;
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* item, bool expand)
{
    if (QTreeWidgetItem* row = m_treeItems.value(item))
        row->setExpanded(expand);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = m_treeItems.value(item);
    return row && row->isExpanded();
}

// Reports only the row's own hidden flag, as set by the filter. A row in a collapsed parent or
// scrolled out of view still counts as visible.
bool QtTreePropertyBrowser::isItemVisible(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = m_treeItems.value(item);
    return row && !row->isHidden();
}

void QtTreePropertyBrowser::setHeaderVisible(bool visible) { m_tree->header()->setVisible(visible); }
bool QtTreePropertyBrowser::isHeaderVisible() const { return m_tree->header()->isVisible(); }

void QtTreePropertyBrowser::editItem(QtBrowserItem* item)
{
    if (QTreeWidgetItem* row = m_treeItems.value(item))
        if (isEditable(row))
            m_tree->editItem(row, 1);
}

bool QtTreePropertyBrowser::isRowEditable(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = m_treeItems.value(item);
    return row && isEditable(row);
}

void QtTreePropertyBrowser::setCurrentItem(QtBrowserItem* item)
{
    m_tree->setCurrentItem(m_treeItems.value(item));
    // Called directly as well, because the tree sends no currentItemChanged when the row is
    // already the current one.
    noteCurrentItem(item);
}

QWidget* QtTreePropertyBrowser::createEditorFor(QtProperty* property, QWidget* parent)
{
    return createEditor(property, parent);
}

QtProperty* QtTreePropertyBrowser::propertyOf(const QModelIndex& index) const
{
    // The cast is valid because the constructor always creates m_tree as a PropertyTreeView.
    QtBrowserItem* item = browserItem(static_cast<PropertyTreeView*>(m_tree)->rowOf(index));
    return item ? item->property() : nullptr;
}

bool QtTreePropertyBrowser::hasChildren(const QModelIndex& index) const
{
    // Children hang on column 0 in a tree widget's model, so an index from the value column is
    // first moved there. The index must be valid, as an invalid one has no model.
    return index.model()->hasChildren(index.siblingAtColumn(0));
}

QTreeWidgetItem* QtTreePropertyBrowser::treeItem(QtBrowserItem* item) const { return m_treeItems.value(item); }

// Gives null for a null row or a row of another type, so callers can pass on whatever the tree
// hands them.
QtBrowserItem* QtTreePropertyBrowser::browserItem(QTreeWidgetItem* row) const
{
    return row && row->type() == QtPropertyRow::Type ? static_cast<QtPropertyRow*>(row)->item() : nullptr;
}

void QtTreePropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem)
{
    auto* row = new QtPropertyRow(item);
    // Registered before updateRow is called, because updateRow finds the row through this map.
    m_treeItems.insert(item, row);
    // Enabled state settled before it joins the tree, so no setter notifies the view.
    updateRow(item);
    // A row under a row still being built joins it at once (no view sees it yet); the
    // first row of a new subtree joins the tree with its whole subtree, in one insertion
    // (subtreeInserted).
    QTreeWidgetItem* parentRow = item->parent() ? m_treeItems.value(item->parent()) : nullptr;
    QTreeWidgetItem* afterRow = afterItem ? m_treeItems.value(afterItem) : nullptr;
    // Without a predecessor, or with one that has no row, the new row goes first among its
    // siblings.
    if (!afterRow) {
        row->insertAt = 0;
    } else if (parentRow) {
        const int n = parentRow->childCount();
        // Appending is the common case when a browser is filled, and comparing with the last child
        // first avoids a linear search for it. With three children, inserting after the last gives
        // 3 and inserting after the first gives 1.
        row->insertAt = n > 0 && parentRow->child(n - 1) == afterRow ? n : parentRow->indexOfChild(afterRow) + 1;
    } else {
        const int n = m_tree->topLevelItemCount();
        row->insertAt = n > 0 && m_tree->topLevelItem(n - 1) == afterRow ? n : m_tree->indexOfTopLevelItem(afterRow) + 1;
    }
    if (parentRow && !parentRow->treeWidget())
        parentRow->insertChild(row->insertAt, row);
}

void QtTreePropertyBrowser::subtreeInserted(QtBrowserItem* item)
{
    QtPropertyRow* row = m_treeItems.value(item);
    // Rows inside a new subtree were already attached to their parent in itemInserted, so only the
    // top row of the subtree gets past this check.
    if (!row || row->treeWidget() || row->parent())
        return;
    if (QtBrowserItem* parent = item->parent()) {
        QtPropertyRow* parentRow = m_treeItems.value(parent);
        if (!parentRow)
            return;
        parentRow->insertChild(row->insertAt, row);
    } else {
        m_tree->insertTopLevelItem(row->insertAt, row);
    }
    // During an insertion run the item is only noted down, and insertionsEnd settles all of them
    // at once. The list holds items, not rows, so a row deleted in the meantime is never touched.
    if (m_insertionRuns > 0)
        m_unsettled.append(item);
    else
        settleRows(row);
}

// A counter, not a flag, so runs can be nested. Each call needs a matching insertionsEnd; only the
// outermost one settles the rows.
void QtTreePropertyBrowser::insertionsBegin() { ++m_insertionRuns; }

void QtTreePropertyBrowser::insertionsEnd()
{
    if (--m_insertionRuns > 0)
        return;
    // The list is emptied before the loop because expanding a row emits signals, and a slot may
    // start a new run that needs the list for itself. The items are only used as lookup keys here,
    // so one removed in between simply finds no row.
    const QList<QtBrowserItem*> items = std::exchange(m_unsettled, {});
    for (QtBrowserItem* item : items)
        if (QTreeWidgetItem* row = m_treeItems.value(item))
            settleRows(row);
}

// Expansion and spanning of a new row and its subtree; both hold only for rows in a tree.
void QtTreePropertyBrowser::settleRows(QTreeWidgetItem* row)
{
    if (m_newItemsExpanded)
        row->setExpanded(true);
    QtBrowserItem* item = browserItem(row);
    if (item && !item->property()->hasValue())
        row->setFirstColumnSpanned(true);
    // Parents are settled before their children, down through the whole subtree, since only its
    // top row was noted for this.
    for (int i = 0, n = row->childCount(); i < n; ++i)
        settleRows(row->child(i));
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* item)
{
    QTreeWidgetItem* row = m_treeItems.take(item);
    if (!row)
        return;
    // Outside a run the list is already empty, so there is nothing to search.
    if (m_insertionRuns > 0)
        m_unsettled.removeOne(item);
    m_delegate->closeEditor(item->property());
    // Deleting a row also deletes its child rows and takes it out of its parent or tree. Entries
    // of descendants must be gone from m_treeItems by now, or they would point to deleted rows.
    delete row;
}

void QtTreePropertyBrowser::itemsAboutToBeCleared()
{
    // One reset of the tree instead of a removal (and its model signals) per row.
    for (auto it = m_treeItems.cbegin(); it != m_treeItems.cend(); ++it)
        m_delegate->closeEditor(it.key()->property());
    m_tree->clear();
    m_treeItems.clear();
    m_unsettled.clear();
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* item) { updateRow(item); }

// Brings a row in line with its property, both for a new row and after a change. The value cache
// is always dropped, whereas spanning and flags are touched only when they differ.
void QtTreePropertyBrowser::updateRow(QtBrowserItem* item)
{
    QtPropertyRow* row = m_treeItems.value(item);
    if (!row)
        return;
    QtProperty* property = item->property();
    row->propertyChanged();
    // A row that is not in a tree yet is skipped here and gets its span later from settleRows.
    if (row->treeWidget() && !property->hasValue() && !row->isFirstColumnSpanned())
        row->setFirstColumnSpanned(true);

    QTreeWidgetItem* parentRow = item->parent() ? m_treeItems.value(item->parent()) : nullptr;
    // A row follows its parent: under a parent that is not editable it stays disabled, even if its
    // own property is enabled and available.
    const bool shouldEnable = property->isEnabled() && property->isAvailable() && (!parentRow || isEditable(parentRow));
    if (shouldEnable != isEditable(row)) {
        if (shouldEnable)
            enableRow(row);
        else
            disableRow(row);
    }
}

void QtTreePropertyBrowser::disableRow(QTreeWidgetItem* row)
{
    // If this row is not editable, none of its descendants are, so the walk can stop here.
    // updateRow and enableRow keep to this rule by turning a row on only under an editable parent.
    if (!isEditable(row))
        return;
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    // An editor still open on a row that has just been disabled could otherwise go on changing the
    // value.
    if (QtBrowserItem* item = browserItem(row))
        m_delegate->closeEditor(item->property());
    for (int i = 0, n = row->childCount(); i < n; ++i)
        disableRow(row->child(i));
}

// The row gets its flags before its children do, which keeps the rule that an editable row has an
// editable parent. A child whose own property is disabled is left as it is, together with
// everything below it.
void QtTreePropertyBrowser::enableRow(QTreeWidgetItem* row)
{
    row->setFlags(row->flags() | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    for (int i = 0, n = row->childCount(); i < n; ++i) {
        QTreeWidgetItem* child = row->child(i);
        QtBrowserItem* item = browserItem(child);
        if (item && item->property()->isEnabled())
            enableRow(child);
    }
}
