// A content page of a CFrameDialog; its signal closes the dialog with a result code.
#pragma once

#include <QWidget>

class CContentWidget : public QWidget {
    Q_OBJECT
public:
    explicit CContentWidget(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void signalCloseDialog(int result);
};
