#include "UIComponent/Modal/QFileDialogEx.h"

QFileDialogEx::QFileDialogEx(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    connect(this, &QFileDialog::filterSelected, this, &QFileDialogEx::onFileDialogFilterSelected);
}

void QFileDialogEx::onFileDialogFilterSelected(const QString& filter)
{
    setDefaultSuffix(filter == QLatin1String("Zip files (*.zip)") ? QStringLiteral("zip") : QString());
}
