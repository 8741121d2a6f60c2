/*
 * Shows a text and lets a single-shot timer empty it; each new call restarts or stops that timer,
 * so an earlier time-out cannot clear a newer text.
 */
#include "UIComponent/Widgets/StatusLabel.h"

#include <QTimer>

// The timer gets no parent, so the destructor has to delete it.
CStatusLabel::CStatusLabel(QWidget* parent) : QLabel(parent), m_timer(new QTimer)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { setText(QString()); });
}

CStatusLabel::~CStatusLabel() { delete m_timer; }

void CStatusLabel::showStatus(const QString& text, int timeoutMs, const QString& styleSheet)
{
    setText(text);
    if (!styleSheet.isEmpty())
        setStyleSheet(styleSheet);
    if (timeoutMs > 0)
        m_timer->start(timeoutMs);
    else
        m_timer->stop(); // the text stays until the next call
}
