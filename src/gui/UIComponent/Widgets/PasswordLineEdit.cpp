#include "UIComponent/Widgets/PasswordLineEdit.h"

#include <QTimer>

QPasswordLineEdit::QPasswordLineEdit(QWidget* parent, int displayDelayMs)
    : QLineEdit(parent), m_delayMs(displayDelayMs), m_maskTimer(new QTimer(this))
{
    m_maskTimer->setSingleShot(true);
    m_maskTimer->setInterval(m_delayMs);
    setAcceptDrops(false);
    setDragEnabled(false);
    connect(m_maskTimer, &QTimer::timeout, this, &QPasswordLineEdit::DisplayPasswordSlot);
    connect(this, &QLineEdit::textEdited, this, &QPasswordLineEdit::GetRealTextSlot);
    connect(this, &QLineEdit::textChanged, this, &QPasswordLineEdit::onTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &QPasswordLineEdit::DisplayPasswordAfterEditSlot);
    connect(this, &QLineEdit::cursorPositionChanged, this, &QPasswordLineEdit::rememberCursor);
    connect(this, &QLineEdit::selectionChanged, this, &QPasswordLineEdit::rememberCursor);
}

void QPasswordLineEdit::setDisplayDelay(int ms)
{
    m_delayMs = ms;
    m_maskTimer->setInterval(ms);
}

void QPasswordLineEdit::setRealText(const QString& text)
{
    m_realText = text;
    m_lastLength = text.length();
    showMasked(-1);
}

// Cursor and selection as they were before the edit that is being reported:
// QLineEdit reports an edit's text before its selection and cursor changes.
void QPasswordLineEdit::rememberCursor()
{
    m_preCursor = cursorPosition();
    m_preSelStart = selectionStart();
    m_preSelLength = hasSelectedText() ? selectedText().length() : 0;
}

// Applies a user edit of the shown text to the real text. The shown text has one
// character per real character, so the edit is found from the selection and cursor
// before the edit, checked against both texts, or else from their common ends.
void QPasswordLineEdit::GetRealTextSlot(const QString& shown)
{
    const QString& before = m_shown;
    int at = 0, removed = 0, inserted = 0;
    if (m_preSelLength > 0 && m_preSelStart >= 0) {
        at = m_preSelStart;
        removed = m_preSelLength;
        inserted = shown.length() - (before.length() - removed);
    } else if (shown.length() >= before.length()) {
        at = m_preCursor;
        inserted = shown.length() - before.length();
    } else {
        at = cursorPosition();
        removed = before.length() - shown.length();
    }
    const bool consistent = at >= 0 && removed >= 0 && inserted >= 0 && at + removed <= before.length() &&
                            at + inserted <= shown.length() && shown.left(at) == before.left(at) &&
                            shown.mid(at + inserted) == before.mid(at + removed);
    if (!consistent) {
        int prefix = 0;
        const int maxCommon = qMin(before.length(), shown.length());
        while (prefix < maxCommon && before.at(prefix) == shown.at(prefix))
            ++prefix;
        int suffix = 0;
        while (suffix < maxCommon - prefix &&
               before.at(before.length() - 1 - suffix) == shown.at(shown.length() - 1 - suffix))
            ++suffix;
        at = prefix;
        removed = before.length() - prefix - suffix;
        inserted = shown.length() - prefix - suffix;
    }
    if (m_realText.length() != before.length()) // never expected; keep the lengths in step
        m_realText = m_realText.left(before.length()).leftJustified(before.length(), QLatin1Char(' '));
    m_realText.replace(at, removed, shown.mid(at, inserted));
    m_lastLength = m_realText.length();
    m_editSeen = true;
    // One typed character stays readable until the delay ends; pasted text never shows.
    showMasked(inserted == 1 ? at : -1);
}

void QPasswordLineEdit::DisplayPasswordAfterEditSlot(int oldPos, int newPos)
{
    if (oldPos < 0 || newPos < 0)
        return;
    if (oldPos < newPos && m_shown != QString(m_shown.length(), QLatin1Char('*')))
        m_maskTimer->start();
}

void QPasswordLineEdit::DisplayPasswordSlot() { showMasked(-1); }

void QPasswordLineEdit::showMasked(int revealAt)
{
    QString display(m_realText.length(), QLatin1Char('*'));
    if (revealAt >= 0 && revealAt < m_realText.length())
        display[revealAt] = m_realText.at(revealAt);
    m_shown = display;
    if (text() == display)
        return;
    const int cursor = cursorPosition();
    const int selStart = selectionStart();
    const int selLength = hasSelectedText() ? selectedText().length() : 0;
    m_internal = true;
    setText(display);
    m_internal = false;
    if (selStart >= 0 && selLength > 0) {
        if (cursor == selStart)
            setSelection(selStart + selLength, -selLength);
        else
            setSelection(selStart, selLength);
    } else {
        setCursorPosition(cursor);
    }
}

// Text set from code (setText, clear) becomes the real text. A user edit emits
// textEdited first and then textChanged with the text before masking.
void QPasswordLineEdit::onTextChanged(const QString& text)
{
    if (m_internal)
        return;
    if (m_editSeen) {
        m_editSeen = false;
        return;
    }
    if (text == m_shown)
        return;
    m_realText = text;
    m_lastLength = text.length();
    showMasked(-1);
}
