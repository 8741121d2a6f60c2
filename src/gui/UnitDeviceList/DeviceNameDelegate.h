// Paints a device row's name so that a narrow list shortens the model part and keeps
// the bracketed address (or serial) at its end whole: "SimRe… [127.0.10.20]".
#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

class CDeviceNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text shown for `name` in `width` pixels.
    static QString fittedName(const QString& name, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
