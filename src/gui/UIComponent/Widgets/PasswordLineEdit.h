// Password field that shows each typed character briefly and then masks it with
// "*", while keeping the real text exactly for every kind of edit.
#pragma once

#include <QLineEdit>

class QTimer;

class QPasswordLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit QPasswordLineEdit(QWidget* parent = nullptr, int displayDelayMs = 500);

    QString realText() const { return m_realText; }
    void setRealText(const QString& text);
    int displayDelay() const { return m_delayMs; }
    void setDisplayDelay(int ms);

public slots:
    void DisplayPasswordAfterEditSlot(int oldPos, int newPos);
    void DisplayPasswordSlot();
    void GetRealTextSlot(const QString& shown);

private:
    void rememberCursor();
    void showMasked(int revealAt);
    void onTextChanged(const QString& text);

    QString m_realText;
    int m_lastLength = 0;
    int m_delayMs;
    QString m_shown;      // what the field shows, as last set or seen
    int m_preCursor = 0;  // cursor and selection before the current input event
    int m_preSelStart = -1;
    int m_preSelLength = 0;
    bool m_internal = false;
    bool m_editSeen = false;
    QTimer* m_maskTimer;
};
