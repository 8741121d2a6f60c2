// Pieces both group factories (list and grid form) build their rows from.
#pragma once

#include "UnitCentralWidget/Groups/LabelColumn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace grouprows {

// An entry suffix and what it asks of the row's control.
struct SSuffix {
    const char* text;
    bool lock;
    bool keyboardButton;
    int keyboardKind;
};

// The first suffix of `table` found anywhere in `entry` (case-sensitive); the entry is
// then cut at its first ":". Null when none is found (the entry stays whole).
template <std::size_t N>
const SSuffix* findSuffix(const SSuffix (&table)[N], QString& entry)
{
    for (const SSuffix& s : table) {
        if (entry.contains(QLatin1String(s.text))) {
            entry = entry.left(entry.indexOf(QLatin1Char(':')));
            return &s;
        }
    }
    return nullptr;
}

// A settings row "<name>_wg" of fixed height with its icon and name label (a
// CNameLabel; not yet laid out).
inline QWidget* makeRow(QWidget* parent, const QString& name, int height, const QString& iconName,
                        const QString& toolTip, QLabel** icon, QLabel** nameLabel)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name + QStringLiteral("_wg"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 4, 0);
    row->setFixedHeight(height);
    *icon = new QLabel(row);
    (*icon)->setObjectName(iconName);
    (*icon)->setFixedSize(height, height);
    (*icon)->setToolTip(toolTip);
    *nameLabel = new CNameLabel(row);
    (*nameLabel)->setMinimumSize(100, 26);
    return row;
}

// A combo box that may get narrower than its longest entry (the open list shows it whole).
inline QComboBox* combo(QWidget* row)
{
    auto* box = new QComboBox(row);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    return box;
}

// Horizontal slider (never squeezed to its handle) and a spin box of fixed width 80.
template <class SpinBox>
QHBoxLayout* sliderWidgets(QWidget* row, int spacing, QSlider** slider, SpinBox** spin)
{
    auto* inner = new QHBoxLayout;
    if (spacing >= 0)
        inner->setSpacing(spacing);
    *slider = new QSlider(Qt::Horizontal, row);
    (*slider)->setMinimumWidth(60);
    *spin = new SpinBox(row);
    (*spin)->setFixedWidth(80);
    inner->addWidget(*slider);
    inner->addWidget(*spin);
    return inner;
}

// Line edit and, when asked, the soft-keyboard button "btnKeyboard".
inline QHBoxLayout* textWidgets(QWidget* row, bool keyboardButton, QLineEdit** edit, QToolButton** button)
{
    auto* inner = new QHBoxLayout;
    inner->setSpacing(3);
    *edit = new QLineEdit(row);
    inner->addWidget(*edit);
    *button = nullptr;
    if (keyboardButton) {
        *button = new QToolButton(row);
        (*button)->setObjectName(QStringLiteral("btnKeyboard"));
        inner->addWidget(*button);
    }
    return inner;
}

// Places icon, name label (at the width its column asks for) and the control's widget
// or layout (the rest of the row).
inline void finishRow(QWidget* row, QLabel* icon, QLabel* nameLabel, QWidget* widget, QLayout* widgets)
{
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    layout->addWidget(icon);
    layout->addWidget(nameLabel);
    if (widget)
        layout->addWidget(widget, 1);
    else if (widgets)
        layout->addLayout(widgets, 1);
}

} // namespace grouprows
