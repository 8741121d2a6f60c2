#include "UnitDeviceList/DeviceNameDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>

QString CDeviceNameDelegate::fittedName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const int open = name.lastIndexOf(QLatin1String(" ["));
    if (open <= 0 || !name.endsWith(QLatin1Char(']')))
        return metrics.elidedText(name, Qt::ElideRight, width);
    const QString tail = name.mid(open);
    const int tailWidth = metrics.horizontalAdvance(tail);
    if (tailWidth >= width)
        return metrics.elidedText(name, Qt::ElideLeft, width);
    const QString head = metrics.elidedText(name.left(open), Qt::ElideRight, width - tailWidth);
    // Nothing of the model left: the address alone.
    return head == QStringLiteral("…") || head.isEmpty() ? name.mid(open + 1) : head + tail;
}

void CDeviceNameDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!option->features.testFlag(QStyleOptionViewItem::HasDisplay))
        return;
    const QWidget* view = option->widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, option, view);
    // The item's own text margins, as the style takes them off when it paints.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    option->text = fittedName(option->text, option->fontMetrics, textRect.width() - 2 * margin);
}
