#include "UnitCentralWidget/Groups/LabelColumn.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

CNameLabel::CNameLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

void CNameLabel::setColumnWidth(int width)
{
    if (width == m_columnWidth)
        return;
    m_columnWidth = width;
    updateGeometry();
}

QSize CNameLabel::sizeHint() const { return QSize(m_columnWidth, QLabel::sizeHint().height()); }

QSize CNameLabel::minimumSizeHint() const
{
    return QSize(std::min(kMinWidth, m_columnWidth), QLabel::minimumSizeHint().height());
}

void CLabelColumn::addLabel(CNameLabel* label, int iconWidth)
{
    if (!label)
        return;
    m_entries.push_back({label, iconWidth});
    label->installEventFilter(this);
    if (QWidget* row = label->parentWidget())
        row->installEventFilter(this);
    refresh();
}

int CLabelColumn::naturalWidth(const QLabel* label)
{
    const QString text = label->toolTip().isEmpty() ? label->text() : label->toolTip();
    const QMargins margins = label->contentsMargins();
    // A little slack: a label elides text that fills it to the last pixel.
    return label->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * label->margin() + 4;
}

void CLabelColumn::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    int natural = 0;
    for (const SEntry& e : m_entries) {
        CNameLabel* label = e.label;
        if (!label || (label->parentWidget() && label->parentWidget()->isHidden()))
            continue;
        label->ensurePolished();
        natural = std::max(natural, naturalWidth(label));
    }
    for (const SEntry& e : m_entries) {
        CNameLabel* label = e.label;
        if (!label)
            continue;
        int cap = natural;
        QWidget* row = label->parentWidget();
        if (row && row->layout()) {
            const QMargins m = row->layout()->contentsMargins();
            const int spacing = std::max(0, row->layout()->spacing());
            const int room = row->width() - m.left() - m.right() - e.iconWidth - 2 * spacing;
            cap = static_cast<int>(room * kMaxShare);
        }
        label->setColumnWidth(std::max(int(CNameLabel::kMinWidth), std::min(natural, cap)));
    }
    m_refreshing = false;
}

bool CLabelColumn::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTipChange: // a control showed a (new) name
    case QEvent::ShowToParent:  // a row was shown or hidden with its feature
    case QEvent::HideToParent:
        refresh();
        break;
    case QEvent::Resize: // a row got another width
        if (!qobject_cast<QLabel*>(watched))
            refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
