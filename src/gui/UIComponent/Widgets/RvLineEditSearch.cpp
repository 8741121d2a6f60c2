/*
 * Places a small button over the right end of a line edit. Text changes switch it on or off, a
 * click empties the field and returns the focus to it, and resizing keeps the button at the right
 * edge.
 */
#include "UIComponent/Widgets/RvLineEditSearch.h"

#include <QPushButton>
#include <QResizeEvent>

CRvLineEditSearch::CRvLineEditSearch(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_btnClear = new QPushButton(this);
    m_btnClear->setObjectName(QStringLiteral("btnClear"));
    m_btnClear->setCursor(Qt::ArrowCursor);
    m_btnClear->setFocusPolicy(Qt::NoFocus);
    m_btnClear->setFixedSize(18, 18);
    m_btnClear->setToolTip(tr("Clear"));
    m_btnClear->setEnabled(false);
    m_btnClear->show();
    // The button lies on top of the field outside any layout, so a right margin of 18 + 2 = 20
    // pixels keeps typed text from running under it.
    setTextMargins(0, 0, m_btnClear->width() + 2, 0);
    connect(this, &QLineEdit::textChanged, this, &CRvLineEditSearch::onValueChanged);
    connect(m_btnClear, &QPushButton::clicked, this, &CRvLineEditSearch::on_btnClear_clicked);
}

void CRvLineEditSearch::onValueChanged(const QString& text) { m_btnClear->setEnabled(!text.isEmpty()); }

void CRvLineEditSearch::on_btnClear_clicked()
{
    clear();
    setFocus();
}

void CRvLineEditSearch::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A field 200 pixels wide puts the button at x = 200 - 18 - 1 = 181.
    m_btnClear->move(event->size().width() - m_btnClear->width() - 1, 2);
}
