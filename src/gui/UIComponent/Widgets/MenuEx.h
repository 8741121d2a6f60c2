// Menu that stays open when an entry is clicked.
#pragma once

#include <QMenu>

class CMenuEx : public QMenu {
    Q_OBJECT
public:
    explicit CMenuEx(QWidget* parent = nullptr) : QMenu(parent) {}
    explicit CMenuEx(const QString& title, QWidget* parent = nullptr) : QMenu(title, parent) {}

signals:
    void signalHide();

protected:
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
