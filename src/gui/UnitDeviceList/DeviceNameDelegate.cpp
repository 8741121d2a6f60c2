#include "UnitDeviceList/DeviceNameDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {
// Between the name's end and a strip standing over the cell.
constexpr int kCoveredGap = 4;
}

QString CDeviceNameDelegate::fittedName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const int open = name.lastIndexOf(QLatin1String(" ["));
    if (open <= 0 || !name.endsWith(QLatin1Char(']')))
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    const QString tail = name.mid(open);
    const int tailWidth = metrics.horizontalAdvance(tail);
    if (tailWidth >= width)
        return metrics.elidedText(name, Qt::ElideLeft, width);
    // The model's end tells models of one family apart: it is kept with its start.
    const QString head = metrics.elidedText(name.left(open), Qt::ElideMiddle, width - tailWidth);
    // Nothing of the model left: the address alone.
    return head == QStringLiteral("…") || head.isEmpty() ? name.mid(open + 1) : head + tail;
}

QString CDeviceNameDelegate::shownText(const QAbstractItemView* view, const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.rect = view->visualRect(index);
    option.decorationSize = view->iconSize();
    initStyleOption(&option, index);
    return option.text;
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
    int width = textRect.width() - 2 * margin;
    // The part of the cell a strip stands over is not the name's.
    if (const int covered = m_covered ? m_covered(option->rect) : 0)
        width = qMin(width, option->rect.right() + 1 - covered - kCoveredGap - textRect.left() - margin);
    option->text = fittedName(option->text, option->fontMetrics, width);
}
