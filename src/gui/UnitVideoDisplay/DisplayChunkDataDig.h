// Small translucent window beside the pointer showing the code under it: its
// decoded text, pixels per module and corner coordinates.
#pragma once

#include "DispStatusInfo.h"

#include <QDialog>
#include <QPointF>

class QFrame;
class QLabel;

class DisplayChunkDataDig : public QDialog {
    Q_OBJECT
public:
    explicit DisplayChunkDataDig(QWidget* parent = nullptr);

    void setCursorPos(const QPointF& pos) { m_cursorPos = pos; }
    QPointF cursorPos() const { return m_cursorPos; }
    // Places the window near the pointer, then shows the text or hides the window.
    void setChunkText(const QString& text);
    void retranslate();

    QLabel* textLabel() const { return label; }

    // Top-left corner for a window of `size` near `cursor` inside `desktop`:
    // 20 px right of and below the pointer, flipped where it would come closer
    // than 30 px to the right or bottom border.
    static QPoint placement(const QPointF& cursor, const QSize& size, const QRect& desktop);
    // The text for a read-out, empty when no code is under the pointer.
    static QString composeText(const SDispStatusInfoEx& info);

private:
    QFrame* frame = nullptr;
    QLabel* label = nullptr;
    QPointF m_cursorPos;
};
