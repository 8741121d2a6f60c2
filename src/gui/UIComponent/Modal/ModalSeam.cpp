#include "UIComponent/Modal/ModalSeam.h"

#include "UIComponent/Modal/QFileDialogEx.h"

#include <QDialog>

namespace tavrin {

namespace {
DialogAnswerer& answererSlot()
{
    static DialogAnswerer answerer;
    return answerer;
}

// Runs a file dialog of the given mode through execModal; empty list when cancelled.
QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          QString* selectedFilter, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    QFileDialogEx dialog(parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (execModal(&dialog) != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}
} // namespace

DialogAnswerer setDialogAnswerer(DialogAnswerer answerer)
{
    DialogAnswerer previous = std::move(answererSlot());
    answererSlot() = std::move(answerer);
    return previous;
}

int execModal(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (const DialogAnswerer& answerer = answererSlot())
        return answerer(dialog);
    return dialog->QDialog::exec();
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    return runFileDialog(parent, caption, dir, filter, selectedFilter, QFileDialog::ExistingFile,
                         QFileDialog::AcceptOpen)
        .value(0);
}

QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                             QString* selectedFilter)
{
    return runFileDialog(parent, caption, dir, filter, selectedFilter, QFileDialog::ExistingFiles,
                         QFileDialog::AcceptOpen);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    return runFileDialog(parent, caption, dir, filter, selectedFilter, QFileDialog::AnyFile, QFileDialog::AcceptSave)
        .value(0);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return runFileDialog(parent, caption, dir, QString(), nullptr, QFileDialog::Directory, QFileDialog::AcceptOpen)
        .value(0);
}

} // namespace tavrin
