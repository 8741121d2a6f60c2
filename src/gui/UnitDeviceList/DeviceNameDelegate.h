// Paints a device row's name so that a narrow cell shortens the model part in its middle
// and keeps the bracketed address (or serial) at its end whole: "Sim…r-G3 [127.0.10.20]".
// Models that differ only at their end ("SimReader-G1", "SimReader-G3") stay apart.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QFontMetrics;

class CDeviceNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text shown for `name` in `width` pixels.
    static QString fittedName(const QString& name, const QFontMetrics& metrics, int width);

    // How many pixels at a cell's right end something stands over (the hover strip), for
    // the cell's rectangle in the view's viewport.
    using Covered = std::function<int(const QRect&)>;
    void setCovered(Covered covered) { m_covered = std::move(covered); }

    // The text painted for `index` in `view` now.
    QString shownText(const QAbstractItemView* view, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Covered m_covered;
};
