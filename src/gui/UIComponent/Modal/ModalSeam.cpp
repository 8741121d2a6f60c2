/*
 * Runs dialogs modally and records which objects each running loop depends on. execModal opens a
 * ModalScope, which stores the dialog with its ancestors and owners in one registry, then calls
 * the answerer or the real loop. retireWidget lists a widget as retired, hides it, ends the loops
 * on its dialogs and has it deleted once no recorded chain names it; each ending scope repeats
 * that test. The registry has no lock and belongs to the GUI thread. The file choosers prepare a
 * QFileDialogEx and go through the same execModal.
 */
#include "UIComponent/Modal/ModalSeam.h"

#include "LogicProcessor/Core/QuitSignals.h"
#include "UIComponent/Dialogs/OwnTitleBar.h"
#include "UIComponent/Modal/QFileDialogEx.h"
#include "Utils/DataFolders.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace tavrin {

namespace {
DialogAnswerer& answererSlot()
{
    static DialogAnswerer answerer;
    return answerer;
}

// What runs modally now and what waits to be deleted; GUI thread only.
struct Scope {
    int id;
    QPointer<QDialog> dialog;                // null for a wait that is no dialog
    // Taken when the scope starts. A link whose object has died turns null and matches nothing.
    std::vector<QPointer<QObject>> chain;   // the target, its ancestors and owners
};
struct Owned {
    QPointer<QWidget> dialog;
    QPointer<QObject> owner;
};
struct Registry {
    std::vector<Scope> scopes; // innermost last
    std::vector<Owned> owned;
    std::vector<QPointer<QWidget>> retired;
    // Starts at 1, so that an id of 0 in a ModalScope can mean "not registered".
    int nextId = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The oldest entry for a dialog wins. If its owner has died the result is null, and walkUp goes on
// to the Qt parent.
QObject* ownerOf(const QObject* dialog)
{
    for (const Owned& o : registry().owned)
        if (o.dialog == dialog)
            return o.owner;
    return nullptr;
}

// `object`, then each registered owner or, where there is none, each parent.
template <typename Visit> bool walkUp(const QObject* object, Visit visit)
{
    // An owner replaces the parent: a box parented to the main window but owned by a page leads to
    // the page first. The limit of 256 steps ends the walk if owners form a ring.
    for (int depth = 0; object && depth < 256; ++depth) {
        if (visit(object))
            return true;
        const QObject* owner = ownerOf(object);
        object = owner ? owner : object->parent();
    }
    return false;
}

bool involves(const Scope& scope, const QObject* object)
{
    return std::any_of(scope.chain.begin(), scope.chain.end(),
                       [object](const QPointer<QObject>& p) { return p && p.data() == object; });
}

bool inLoop(const QObject* object)
{
    const auto& scopes = registry().scopes;
    return std::any_of(scopes.begin(), scopes.end(), [object](const Scope& s) { return involves(s, object); });
}

// Drops entries whose widget or owner is gone. Registrations are not removed in any other way, so
// the functions that add entries call this first.
void prune()
{
    Registry& r = registry();
    r.owned.erase(std::remove_if(r.owned.begin(), r.owned.end(), [](const Owned& o) { return !o.dialog || !o.owner; }),
                  r.owned.end());
    r.retired.erase(std::remove_if(r.retired.begin(), r.retired.end(), [](const QPointer<QWidget>& w) { return !w; }),
                    r.retired.end());
}

// Retired widgets that no loop holds any more go.
void deleteIdleRetired()
{
    prune();
    for (const QPointer<QWidget>& w : registry().retired)
        if (w && !inLoop(w) && !w->property("tavrinRetireDeleting").toBool()) {
            // The mark keeps a later call from posting a second deletion while the first is still
            // waiting.
            w->setProperty("tavrinRetireDeleting", true);
            w->deleteLater();
        }
}

void rejectOrClose(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Runs a file dialog of the given mode through execModal; empty list when cancelled.
QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          QString* selectedFilter, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    const bool saving = accept == QFileDialog::AcceptSave;
    const bool folders = mode == QFileDialog::Directory;
    // The write test has to be made here: the constructor of QFileDialogEx calls chooserStart
    // again, but without it.
    QFileDialogEx dialog(parent, caption, chooserStart(dir, saving || folders), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (folders)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // Qt emits filterSelected for the user's choice only, so the first filter is applied by hand.
    // This comes after setAcceptMode because the slot reads that mode.
    dialog.onFileDialogFilterSelected(dialog.selectedNameFilter());
    if (execModal(&dialog) != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    // Adding the suffix twice changes nothing: "list" becomes "list.json", which then matches
    // *.json and stays.
    QStringList files = dialog.selectedFiles();
    // As the dialog's own accept does (an answerer may accept without it).
    if (saving)
        for (QString& file : files)
            file = QFileDialogEx::withTypeSuffix(file, dialog.selectedNameFilter());
    return files;
}
} // namespace

QString chooserStart(const QString& dir, bool forWriting)
{
    const QString fallback = chooserStartFolder(QString());
    QString path = QDir::fromNativeSeparators(dir);
    if (path.isEmpty())
        return fallback;
    if (QFileInfo(path).isRelative()) {
        // "a.json" goes to the fallback folder. "out/a.json" goes below dataFolder() when
        // dataInUserFolder() holds, else below the fallback too.
        const bool bare = !path.contains(QLatin1Char('/'));
        path = QDir(bare || !dataInUserFolder() ? fallback : dataFolder()).filePath(path);
    }
    const QFileInfo info(path);
    // A last part that is no existing folder is read as a file name. It survives a change of
    // folder: "a.json" in a missing folder becomes "a.json" in the fallback.
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QString name = info.isDir() ? QString() : info.fileName();
    if (!QFileInfo(folder).isDir() || (forWriting && !canWriteIn(folder)))
        folder = fallback;
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

DialogAnswerer setDialogAnswerer(DialogAnswerer answerer)
{
    DialogAnswerer previous = std::move(answererSlot());
    answererSlot() = std::move(answerer);
    return previous;
}

int execModal(QDialog* dialog)
{
    // A dialog on a retired widget is not run; once the program is quitting nothing may wait for the user.
    if (!dialog || isRetired(dialog) || quitRequested())
        return QDialog::Rejected;
    // Declared before the run, so the registration lasts until the loop or the answerer has
    // returned.
    ModalScope scope(dialog);
    keepParentInSight(dialog);
    // A copy: the answerer may install another one while it runs.
    if (const DialogAnswerer answerer = answererSlot())
        return answerer(dialog);
    // The qualified call skips an override of exec, so one that itself calls execModal cannot
    // recurse.
    return dialog->QDialog::exec();
}

ModalScope::ModalScope(QObject* target)
{
    // m_id stays 0 here, and the destructor then does nothing.
    if (!target || !onGuiThread())
        return;
    Registry& r = registry();
    Scope scope;
    scope.id = m_id = r.nextId++;
    scope.dialog = qobject_cast<QDialog*>(target);
    // The visitor returns false throughout, so the walk goes to the top and collects the whole
    // chain.
    walkUp(target, [&scope](const QObject* o) {
        scope.chain.emplace_back(const_cast<QObject*>(o));
        return false;
    });
    r.scopes.push_back(std::move(scope));
}

ModalScope::~ModalScope()
{
    if (!m_id)
        return;
    auto& scopes = registry().scopes;
    // Erased by id, not popped, so scopes may end in another order than they began.
    scopes.erase(std::remove_if(scopes.begin(), scopes.end(), [this](const Scope& s) { return s.id == m_id; }),
                 scopes.end());
    // This loop may have been the last one holding a retired widget.
    deleteIdleRetired();
}

void setModalOwner(QWidget* dialog, QObject* owner)
{
    if (!dialog || !owner)
        return;
    prune();
    registry().owned.push_back(Owned{dialog, owner});
}

// Off the GUI thread the answer is false, without a look at the registry.
bool isRetired(const QObject* object)
{
    if (!object || !onGuiThread())
        return false;
    const auto& retired = registry().retired;
    return walkUp(object, [&retired](const QObject* o) {
        return std::any_of(retired.begin(), retired.end(), [o](const QPointer<QWidget>& w) { return w && w.data() == o; });
    });
}

int modalLoopsOn(const QObject* object)
{
    if (!object || !onGuiThread())
        return 0;
    const auto& scopes = registry().scopes;
    return int(std::count_if(scopes.begin(), scopes.end(), [object](const Scope& s) { return involves(s, object); }));
}

void closeDialogsOf(QWidget* widget)
{
    if (!widget || !onGuiThread())
        return;
    prune();
    // Loops first, innermost first: each rejected dialog ends its own loop once the
    // loops inside it have returned.
    std::vector<QPointer<QDialog>> running;
    // Dialogs are collected before the first reject, since handlers run by it can end scopes and
    // change this list.
    const auto& scopes = registry().scopes;
    // With box B on dialog D of page P, closing P rejects B, then D; closing D rejects only B, as
    // the widget's own loop is left out.
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
        if (it->dialog && it->dialog.data() != widget && involves(*it, widget))
            running.push_back(it->dialog);
    // A dialog may refuse, as LoadingWidget does while its work runs; its scope then goes on
    // holding a retired widget.
    for (const QPointer<QDialog>& d : running)
        if (d)
            d->reject();
    // Then every other window of the widget still on screen.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible())
            windows.emplace_back(child);
    // Owned windows need not be Qt descendants, so findChildren can miss them. One found both ways
    // is listed twice, and the visibility test below skips it once it is closed.
    for (const Owned& o : registry().owned)
        if (o.dialog && o.dialog->isVisible() && walkUp(o.owner, [widget](const QObject* p) { return p == widget; }))
            windows.push_back(o.dialog);
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible())
            rejectOrClose(w);
}

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    // deleteLater may be called from other threads, while the registry and the widget's windows
    // may not be touched there.
    if (!onGuiThread()) {
        widget->deleteLater();
        return;
    }
    prune();
    Registry& r = registry();
    // Listed before hiding and closing, so that code resumed by those steps already finds
    // isRetired true and execModal opens nothing new on the widget.
    if (std::none_of(r.retired.begin(), r.retired.end(), [widget](const QPointer<QWidget>& w) { return w == widget; }))
        r.retired.emplace_back(widget);
    // If the widget is itself a running dialog, hiding it ends its loop, which closeDialogsOf
    // leaves alone.
    widget->hide();
    closeDialogsOf(widget);
    deleteIdleRetired();
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    // A cancelled dialog gives an empty list, and value(0) turns that into an empty string.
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
