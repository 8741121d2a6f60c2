// Small builders of the code-built dialog forms: named child widgets and lines.
#pragma once

#include <QFrame>
#include <QLatin1String>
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

// Sets a dynamic property that the style sheet selects on and applies its rules at once.
inline void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace tavrin
