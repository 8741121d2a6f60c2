#include "UIComponent/Modal/QFileDialogEx.h"

#include "UIComponent/Dialogs/OwnTitleBar.h"

QFileDialogEx::QFileDialogEx(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // The program's own dialog widgets, with the caption of its frameless dialogs.
    setOption(QFileDialog::DontUseNativeDialog, true);
    tavrin::giveOwnTitleBar(this);
    connect(this, &QFileDialog::filterSelected, this, &QFileDialogEx::onFileDialogFilterSelected);
}

void QFileDialogEx::onFileDialogFilterSelected(const QString& filter)
{
    setDefaultSuffix(filter == QLatin1String("Zip files (*.zip)") ? QStringLiteral("zip") : QString());
}
