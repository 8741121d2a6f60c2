// Label whose status text clears itself after a time-out.
#pragma once

#include <QLabel>

class QTimer;

class CStatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit CStatusLabel(QWidget* parent = nullptr);
    ~CStatusLabel() override;

    // Shows `text`; a non-empty `styleSheet` is applied; a positive time-out clears the
    // text that many milliseconds later (a later call restarts it).
    void showStatus(const QString& text, int timeoutMs, const QString& styleSheet = QString());

private:
    QTimer* m_timer;
};
