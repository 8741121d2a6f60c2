// Small builders of the code-built dialog forms: named child widgets and lines.
#pragma once

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QLatin1String>
#include <QMouseEvent>
#include <QPoint>
#include <QStyle>
#include <QVariant>

namespace tavrin {

// A new child widget of type T of parent, named `name` (slots connect by name).
template <typename T>
T* makeNamed(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Applies a changed dynamic property to the style sheet. A widget not yet polished takes
// the property when it first is.
inline void repolish(QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// A sunken horizontal line one pixel high.
inline QFrame* makeHLine(QWidget* parent, const char* name, int maxWidth = 0)
{
    auto* line = makeNamed<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(1);
    if (maxWidth > 0)
        line->setMaximumWidth(maxWidth);
    return line;
}

// The title row of a frameless dialog added to `layout`: the caption 16 px in, the close
// button (24 px, never focused) at the right end, and the line "line" under them.
inline QFrame* addTitleRow(QBoxLayout* layout, QWidget* caption, QAbstractButton* close)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 6, 0);
    row->addSpacing(16);
    row->addWidget(caption);
    row->addStretch(1);
    close->setFixedSize(24, 24);
    close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(close);
    layout->addLayout(row);
    QFrame* line = makeHLine(caption->parentWidget(), "line");
    layout->addWidget(line);
    return line;
}

// Moves a frameless window while the left button, pressed anywhere on it, is held.
class WindowDrag {
public:
    void press(const QWidget* window, const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_offset = event->globalPos() - window->pos();
        m_dragging = true;
    }
    void move(QWidget* window, const QMouseEvent* event) const
    {
        if (m_dragging)
            window->move(event->globalPos() - m_offset);
    }
    void release(const QMouseEvent* event)
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
    }

private:
    QPoint m_offset;
    bool m_dragging = false;
};

// Sets a dynamic property that the style sheet selects on and applies its rules at once.
inline void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace tavrin
