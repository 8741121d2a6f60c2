// Tree view of properties: name in column 0, value in column 1, rows 32 px high,
// with a name and visibility-level filter, skin colours, and the value cells of
// unavailable properties and commands.
#pragma once

#include "qtpropertybrowser.h"

#include <QColor>
#include <QHash>
#include <QItemDelegate>
#include <QPointer>

class QTreeWidget;
class QTreeWidgetItem;
class QtTreePropertyBrowser;
class QtPropertyRow;

class QtPropertyEditorDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit QtPropertyEditorDelegate(QtTreePropertyBrowser* browser);

    void setSkinName(const QString& name) { m_skinName = name; }
    QString skinName() const { return m_skinName; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void setEditorData(QWidget*, const QModelIndex&) const override {}

    // Closes the open editor of a property (deferred deletion).
    void closeEditor(QtProperty* property);
    QWidget* editor(QtProperty* property) const;

    // Colour decisions by skin name.
    static QColor hoverColor(const QString& skin);
    static QColor textColor(const QString& skin, bool enabled, bool hovered);
    static QColor selectedTextColor(const QString& skin, bool enabled);
    // Text drawn in a cell: the property's state texts in the value column.
    static QString cellText(const QtProperty* property, int column, const QString& own);
    // Fill of the value cell of a running command.
    static QColor executingColor() { return QColor(255, 231, 227); }

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override;

private:
    void slotEditorDestroyed(QObject* object);

    QtTreePropertyBrowser* m_browser;
    QString m_skinName;
    mutable QMap<QWidget*, QtProperty*> m_editorToProperty;
    mutable QMap<QtProperty*, QWidget*> m_propertyToEditor;
    // State of the cell being painted, read by drawDisplay.
    mutable struct {
        const QtProperty* property = nullptr;
        int column = 0;
        bool enabled = true;
        bool hovered = false;
    } m_cell;
};

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT
public:
    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setFilterText(const QString& text);
    QString filterText() const { return m_filterText; }
    void setFilterLevel(int level);
    int filterLevel() const { return m_filterLevel; }
    void setSkinName(const QString& name);
    QString skinName() const;
    QList<QtProperty*> visibleProperties() const;
    void setNewItemsExpanded(bool expanded) { m_newItemsExpanded = expanded; }
    bool newItemsExpanded() const { return m_newItemsExpanded; }

    void setExpanded(QtBrowserItem* item, bool expanded);
    bool isExpanded(QtBrowserItem* item) const;
    bool isItemVisible(QtBrowserItem* item) const;
    void setHeaderVisible(bool visible);
    bool isHeaderVisible() const;
    void editItem(QtBrowserItem* item);
    void setCurrentItem(QtBrowserItem* item) override;

    // The view and its rows, for the form that drives them and for tests.
    QTreeWidget* treeWidget() const { return m_tree; }
    QTreeWidgetItem* treeItem(QtBrowserItem* item) const;
    QtBrowserItem* browserItem(QTreeWidgetItem* row) const;
    bool isRowEditable(QtBrowserItem* item) const;

signals:
    void collapsed(QtBrowserItem* item);
    void expanded(QtBrowserItem* item);

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override;
    void subtreeInserted(QtBrowserItem* item) override;
    void insertionsBegin() override;
    void insertionsEnd() override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;
    void itemsAboutToBeCleared() override;

private:
    friend class QtPropertyEditorDelegate;
    void applyFilter();
    void settleRows(QTreeWidgetItem* row);
    void updateRow(QtBrowserItem* item);
    void enableRow(QTreeWidgetItem* row);
    void disableRow(QTreeWidgetItem* row);
    QWidget* createEditorFor(QtProperty* property, QWidget* parent);
    QtProperty* propertyOf(const QModelIndex& index) const;
    bool hasChildren(const QModelIndex& index) const;

    QTreeWidget* m_tree;
    QtPropertyEditorDelegate* m_delegate;
    QHash<QtBrowserItem*, QtPropertyRow*> m_treeItems;
    // During a run of insertions: items whose new rows are expanded and spanned at its
    // end (a span lays out the whole view at once).
    int m_insertionRuns = 0;
    QList<QtBrowserItem*> m_unsettled;
    QString m_filterText;
    // Before the first setFilterLevel every level up to Guru is shown.
    int m_filterLevel = 2;
    bool m_newItemsExpanded = true;
};
