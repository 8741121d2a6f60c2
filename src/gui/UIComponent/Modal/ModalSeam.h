// The one place where Tavrin runs a dialog modally. Tests install an answerer
// that receives the fully prepared dialog instead of a blocking event loop.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace tavrin {

// Called in place of QDialog::exec. The dialog is set up but not shown; the
// answerer may show it, click its buttons or send keys, and returns what the
// modal loop would have returned.
using DialogAnswerer = std::function<int(QDialog* dialog)>;

// Installs `answerer` (an empty function restores the real modal loop) and
// returns the previous one.
DialogAnswerer setDialogAnswerer(DialogAnswerer answerer);

// Runs `dialog` modally, or hands it to the installed answerer. A dialog on a
// widget that is being retired (below) is not run, and once the program is quitting
// (tavrin::quitRequested) none is: the result is Rejected at once.
int execModal(QDialog* dialog);

// Modal loops and the widgets they run on.
//
// A page or panel that goes away while a modal loop runs on it, or on a dialog it
// owns, is retired: hidden at once, every such dialog rejected and its other windows
// closed; it is deleted only once every such loop has returned, because the code that
// opened the dialog is still running on it. Code after a modal call checks with a
// LiveCheck that its object is still there (and that its device is still connected)
// before it touches either.

// Counts one modal loop, or one wait that delivers events, on `target` for the
// lifetime of the object: `target`, its Qt ancestors and their owners (setModalOwner)
// are not deleted by retireWidget meanwhile. execModal takes one for every dialog.
class ModalScope {
public:
    explicit ModalScope(QObject* target);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int m_id = 0;
};

// `owner` owns `dialog`: the dialog counts as the owner's for retireWidget and
// closeDialogsOf, whatever its Qt parent (a message box a page shows on the main window,
// a dialog without a parent).
void setModalOwner(QWidget* dialog, QObject* owner);

// Retires `widget` as described above. It is deleted later in every case.
void retireWidget(QWidget* widget);

// Rejects every modal loop running on a dialog of `widget` (its descendants and owned
// dialogs, innermost first) and closes its other visible windows; `widget` stays.
void closeDialogsOf(QWidget* widget);

// True when `object` or one of its ancestors or owners is being retired.
bool isRetired(const QObject* object);

// Modal loops running now on `object` or on a dialog it owns.
int modalLoopsOn(const QObject* object);

// Taken before a modal call: afterwards alive() tells whether the object may still be
// touched (neither deleted nor being retired).
class LiveCheck {
public:
    explicit LiveCheck(QObject* object) : m_object(object) {}
    bool alive() const { return m_object && !isRetired(m_object.data()); }

private:
    QPointer<QObject> m_object;
};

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

// Where a chooser opens, from what its caller proposes (`dir`: a folder, a file in one, a
// bare file name or nothing). A bare name or a relative path is not taken in the program
// folder, which may be read-only: a bare name goes to chooserStartFolder (the program
// folder only while run-time files are written there, else the user's home), a relative
// path below the folder run-time files go to. A folder that is missing, or that the user
// cannot write when `forWriting`, gives way to chooserStartFolder. A file name given is
// kept. Save and folder choosers are for writing.
QString chooserStart(const QString& dir, bool forWriting);

// File dialogs of the program (QFileDialogEx, non-native), all through execModal. They
// start where chooserStart says; a save adds the suffix of the chosen type to a name
// without it (QFileDialogEx::withTypeSuffix).
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                             QString* selectedFilter = nullptr);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

} // namespace tavrin
