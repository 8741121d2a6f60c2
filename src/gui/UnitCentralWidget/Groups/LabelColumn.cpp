/*
 * Gives the name labels of a group one shared width. Events on a label or its row reach
 * eventFilter(), which either measures the name again through remeasure() or just fits the label
 * to its row through size(). The measured widths are counted in m_widths, whose largest key is the
 * column's width, and setColumnWidth() hands the result to the layout through the size hints.
 */
#include "UnitCentralWidget/Groups/LabelColumn.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

CNameLabel::CNameLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

void CNameLabel::setColumnWidth(int width)
{
    // Resizes arrive often; an unchanged width must not start another layout pass.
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
    if (!label || m_index.contains(label))
        return;
    const int i = m_entries.size();
    m_entries.push_back({label, iconWidth, -1});
    m_index.insert(label, i);
    label->installEventFilter(this);
    QWidget* row = label->parentWidget();
    // A row is indexed once, so its own events act on the first label that was added for it.
    if (row && !m_index.contains(row)) {
        m_index.insert(row, i);
        row->installEventFilter(this);
    }
    // The label is already being destroyed here, so its pointer serves as a key and is not
    // dereferenced. The entry keeps its slot, because m_index stores positions in m_entries.
    connect(label, &QObject::destroyed, this, [this, label, row] {
        const int at = m_index.value(label, -1);
        if (at < 0)
            return;
        // Rows stay once built: only the bookkeeping goes with a label.
        SEntry& e = m_entries[at];
        if (e.natural >= 0 && --m_widths[e.natural] == 0)
            m_widths.erase(e.natural);
        e.natural = -1;
        m_index.remove(label);
        if (m_index.value(row, -1) == at)
            m_index.remove(row);
    });
    remeasure(i);
}

int CLabelColumn::naturalWidth(const QLabel* label)
{
    const QString text = label->toolTip().isEmpty() ? label->text() : label->toolTip();
    const QMargins margins = label->contentsMargins();
    // A little slack: a label elides text that fills it to the last pixel.
    return label->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * label->margin() + 4;
}

void CLabelColumn::remeasure(int i)
{
    CNameLabel* label = m_entries[i].label;
    // First: polishing may change the font, which measures the label itself.
    if (label)
        label->ensurePolished();
    SEntry& e = m_entries[i];
    // Taken before the old width is uncounted, to notice a shrinking maximum too: with names of
    // 120 and 180, changing the 180 one to 150 moves the widest from 180 to 150, and every label
    // is sized again.
    const int before = widest();
    if (e.natural >= 0 && --m_widths[e.natural] == 0)
        m_widths.erase(e.natural);
    e.natural = -1;
    // isHidden() is about the row itself, so rows of a page that is merely not on screen still
    // count.
    if (label && !(label->parentWidget() && label->parentWidget()->isHidden())) {
        e.natural = naturalWidth(label);
        ++m_widths[e.natural];
    }
    if (widest() != before)
        sizeAll();
    else
        size(i);
}

void CLabelColumn::size(int i)
{
    const SEntry& e = m_entries[i];
    CNameLabel* label = e.label;
    if (!label)
        return;
    const int natural = widest();
    int cap = natural;
    QWidget* row = label->parentWidget();
    if (row && row->layout()) {
        const QMargins m = row->layout()->contentsMargins();
        const int spacing = std::max(0, row->layout()->spacing());
        // Example: a row 300 wide with a right margin of 4, an icon of 26 and spacing 6 leaves
        // 258, so the cap is 129. A widest name of 180 then gets 129, one of 110 gets 110. A row
        // without width yet gives a negative cap, and the minimum of 100 wins below.
        const int room = row->width() - m.left() - m.right() - e.iconWidth - 2 * spacing;
        cap = static_cast<int>(room * kMaxShare);
    }
    label->setColumnWidth(std::max(int(CNameLabel::kMinWidth), std::min(natural, cap)));
}

void CLabelColumn::sizeAll()
{
    for (int i = 0; i < m_entries.size(); ++i)
        size(i);
}

bool CLabelColumn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isLabel = qobject_cast<QLabel*>(watched) != nullptr;
    const int i = m_index.value(watched, -1);
    if (i >= 0) {
        switch (type) {
        case QEvent::ToolTipChange: // a control showed a (new) name
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (isLabel)
                remeasure(i);
            break;
        case QEvent::ShowToParent: // a row was shown or hidden with its feature
        case QEvent::HideToParent:
            if (!isLabel)
                remeasure(i);
            break;
        // A row's width does not change what the names need, so fitting this one label is enough.
        case QEvent::Resize: // a row got another width
            if (!isLabel)
                size(i);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
