// The name labels of one group's rows as a column: each prefers the width of the
// widest full name, up to a share of its row, and gives way only when the row is
// squeezed; a name wider than its label is elided by its control (which keeps the
// whole name in the tool tip).
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QVector>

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

class CLabelColumn : public QObject {
    Q_OBJECT
public:
    // Share of a row's width (after its icon) a name label may prefer at most.
    static constexpr double kMaxShare = 0.5;

    explicit CLabelColumn(QObject* parent = nullptr) : QObject(parent) {}

    // A name label placed in a row widget, after an icon `iconWidth` wide; its full
    // text is its tool tip once its control has shown it (else its text).
    void addLabel(CNameLabel* label, int iconWidth);
    // Sizes every label again (also done on a resize of a row and a text change).
    void refresh();
    // The width one full name needs in its label.
    static int naturalWidth(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SEntry {
        QPointer<CNameLabel> label;
        int iconWidth = 0;
    };
    QVector<SEntry> m_entries;
    bool m_refreshing = false;
};
