// The name labels of one group's rows as a column: each prefers the width of the
// widest full name, up to a share of its row, and gives way only when the row is
// squeezed; a name wider than its label is elided by its control (which keeps the
// whole name in the tool tip).
#pragma once

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <map>

// A row's name label whose preferred width the column sets; a name too wide for it
// takes a second line.
class CNameLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 100; // as the rows always made their labels

    explicit CNameLabel(QWidget* parent = nullptr);
    void setColumnWidth(int width);
    int columnWidth() const { return m_columnWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_columnWidth = kMinWidth;
};

// Each label is measured when added and again only when its own name, font or style
// changes, or its row is shown or hidden; the widest of the shown rows is kept as a
// running maximum, so a group of n rows costs n measurements. Only a change of that
// maximum sizes every label (a page builds at most CGroupConfig::kMaxEntries rows).
class CLabelColumn : public QObject {
    Q_OBJECT
public:
    // Share of a row's width (after its icon) a name label may prefer at most.
    static constexpr double kMaxShare = 0.5;

    explicit CLabelColumn(QObject* parent = nullptr) : QObject(parent) {}

    // A name label placed in a row widget, after an icon `iconWidth` wide; its full
    // text is its tool tip once its control has shown it (else its text).
    void addLabel(CNameLabel* label, int iconWidth);
    // The width one full name needs in its label.
    static int naturalWidth(const QLabel* label);
    // The widest full name of the shown rows (0 when none is shown).
    int widest() const { return m_widths.empty() ? 0 : m_widths.rbegin()->first; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SEntry {
        QPointer<CNameLabel> label;
        int iconWidth = 0;
        int natural = -1; // as counted in m_widths; -1: not counted (row hidden)
    };
    // Measures entry `i` again (or takes it out while its row is hidden).
    void remeasure(int i);
    // Sizes the label of entry `i` by the column's width and its row's room.
    void size(int i);
    void sizeAll();

    QVector<SEntry> m_entries;
    QHash<const QObject*, int> m_index; // label or row -> entry
    std::map<int, int> m_widths;         // natural width -> shown labels that need it
};
