// File dialog of the program: non-native, frameless with its own title bar, and its
// default suffix follows the chosen name filter.
#pragma once

#include <QFileDialog>

class QFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    explicit QFileDialogEx(QWidget* parent = nullptr, const QString& caption = QString(),
                           const QString& directory = QString(), const QString& filter = QString());

public slots:
    void onFileDialogFilterSelected(const QString& filter);
};
