// File dialog of the program: non-native, frameless with its own title bar. It opens
// where the user can work (tavrin::chooserStart) and, saving, gives a name the suffix of
// the chosen type, so that the file written is found by the same type's filter.
#pragma once

#include <QFileDialog>

class QFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    explicit QFileDialogEx(QWidget* parent = nullptr, const QString& caption = QString(),
                           const QString& directory = QString(), const QString& filter = QString());

    // `file` as a save of the type `filter` ("JSON files (*.json)") writes it: a name that
    // none of the type's patterns matches gets the type's first suffix ("list" and
    // "cam 10.0.0.2" become "list.json" and "cam 10.0.0.2.json"). A type without a plain
    // suffix ("All Files (*)") leaves the name as it is.
    static QString withTypeSuffix(const QString& file, const QString& filter);

public slots:
    // Saving, the default suffix follows the chosen type; opening, there is none.
    void onFileDialogFilterSelected(const QString& filter);
    void accept() override;
};
