/*
 * Covers a spin box with a label that mirrors its text, so the value reads as plain text until it
 * is clicked. The press sets m_editing, hides the label and unlocks the box; editingFinished
 * clears the flag, locks the box again and puts the label back. Templates hold this behaviour for
 * the integer and the fractional box, and the two classes only wire signals to them.
 */
#include "UIComponent/Widgets/RvSpinBox.h"

#include <QLineEdit>
#include <QMouseEvent>

void CRvSpinLabel::mousePressEvent(QMouseEvent* event)
{
    // Sent first: a directly connected slot has already hidden the label by the time the base
    // class handles the press.
    emit mousePressed();
    QLabel::mousePressEvent(event);
}

namespace {
// Shared behaviour of both spin boxes: the label covers the box until it is clicked.
template <typename Box>
void setUpLabel(Box* box, CRvSpinLabel* label)
{
    label->setObjectName(QStringLiteral("valueLabel"));
    label->setAttribute(Qt::WA_StyledBackground, true);
    label->setAutoFillBackground(true);
    label->setText(box->text());
    // Read-only also stops arrow keys and the wheel from stepping the value while the label covers
    // the box.
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    label->setGeometry(box->rect());
    label->show();
}

template <typename Box>
void beginEdit(Box* box, CRvSpinLabel* label)
{
    label->hide();
    box->setReadOnly(false);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setFocus();
    // Selected after the box has the focus, so the first key typed replaces the old value.
    box->selectAll();
}

template <typename Box>
void finishEdit(Box* box, CRvSpinLabel* label)
{
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    label->setText(box->text());
    label->show();
    // Raised above the box's inner line edit, which would otherwise be able to cover it.
    label->raise();
}
} // namespace

CRvSpinBox::CRvSpinBox(QWidget* parent) : QSpinBox(parent), m_label(new CRvSpinLabel(this))
{
    setUpLabel(this, m_label);
    connect(this, &QSpinBox::textChanged, this, &CRvSpinBox::onValueChanged);
    connect(m_label, &CRvSpinLabel::mousePressed, this, &CRvSpinBox::onLabelPressed);
    connect(this, &QAbstractSpinBox::editingFinished, this, &CRvSpinBox::endEditing);
}

void CRvSpinBox::onValueChanged(const QString& text) { m_label->setText(text); }

void CRvSpinBox::onLabelPressed()
{
    m_editing = true;
    beginEdit(this, m_label);
}

void CRvSpinBox::endEditing()
{
    // Pressing Return emits editingFinished and losing the focus later emits it again; the flag
    // lets the first one end the edit and drops the second.
    if (!m_editing)
        return;
    m_editing = false;
    finishEdit(this, m_label);
}

void CRvSpinBox::resizeEvent(QResizeEvent* event)
{
    QSpinBox::resizeEvent(event);
    // No layout manages the label, so its size has to follow the box here.
    m_label->setGeometry(rect());
}

// Q_OBJECT classes cannot be templates, so this class repeats CRvSpinBox member by member; a
// change to one belongs in the other too.
CRvDoubleSpinBox::CRvDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent), m_label(new CRvSpinLabel(this))
{
    setUpLabel(this, m_label);
    connect(this, &QDoubleSpinBox::textChanged, this,
            &CRvDoubleSpinBox::onValueChanged);
    connect(m_label, &CRvSpinLabel::mousePressed, this, &CRvDoubleSpinBox::onLabelPressed);
    connect(this, &QAbstractSpinBox::editingFinished, this, &CRvDoubleSpinBox::endEditing);
}

void CRvDoubleSpinBox::onValueChanged(const QString& text) { m_label->setText(text); }

void CRvDoubleSpinBox::onLabelPressed()
{
    m_editing = true;
    beginEdit(this, m_label);
}

void CRvDoubleSpinBox::endEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    finishEdit(this, m_label);
}

void CRvDoubleSpinBox::resizeEvent(QResizeEvent* event)
{
    QDoubleSpinBox::resizeEvent(event);
    m_label->setGeometry(rect());
}
