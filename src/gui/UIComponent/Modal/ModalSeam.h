// The one place where Tavrin runs a dialog modally. Tests install an answerer
// that receives the fully prepared dialog instead of a blocking event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace tavrin {

// Called in place of QDialog::exec. The dialog is set up but not shown; the
// answerer may show it, click its buttons or send keys, and returns what the
// modal loop would have returned.
using DialogAnswerer = std::function<int(QDialog* dialog)>;

// Installs `answerer` (an empty function restores the real modal loop) and
// returns the previous one.
DialogAnswerer setDialogAnswerer(DialogAnswerer answerer);

// Runs `dialog` modally, or hands it to the installed answerer.
int execModal(QDialog* dialog);

// Installs an answerer for the scope of the object.
class ScopedDialogAnswerer {
public:
    explicit ScopedDialogAnswerer(DialogAnswerer answerer) : m_previous(setDialogAnswerer(std::move(answerer))) {}
    ~ScopedDialogAnswerer() { setDialogAnswerer(std::move(m_previous)); }
    ScopedDialogAnswerer(const ScopedDialogAnswerer&) = delete;
    ScopedDialogAnswerer& operator=(const ScopedDialogAnswerer&) = delete;

private:
    DialogAnswerer m_previous;
};

// File dialogs of the program (QFileDialogEx, non-native), all through execModal.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                             QString* selectedFilter = nullptr);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

} // namespace tavrin
