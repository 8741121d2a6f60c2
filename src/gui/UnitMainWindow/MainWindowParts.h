// Pieces of the main window that stand on their own: the auto-run entry, the
// border region under the mouse, the question before a camera command, the
// documentation folder and the translators loaded per language.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>

class QTranslator;

namespace mainwin {

// "$XDG_CONFIG_HOME/autostart/<name>.desktop" (XDG_CONFIG_HOME defaults to ~/.config).
QString autoRunEntryPath(const QString& name);
// On: writes the entry starting `programPath` (quoted); off: removes it. False when
// the file could not be written or removed.
bool setAutoRunEntry(bool on, const QString& name, const QString& programPath);
// The Exec value that starts `programPath` alone, quoted for a desktop entry.
QString quotedExec(const QString& programPath);

// Border region of the global rectangle `r` under the global point `p`:
// 0 top, 1 bottom, 2 left, 3 right, 4 top-left, 5 bottom-left, 6 bottom-right,
// 7 top-right, 8 inside.
int resizeRegion(const QRect& r, const QPoint& p);
Qt::CursorShape resizeCursor(int region);

// The question asked before `command` starts; empty for commands without one.
QString commandQuestion(const QString& command);

// The language's documentation folder, "eng" for "english", else "chn": the quick
// reference shipped in "<programDir>/Documentations/", or else the installation's
// "<programDir>/../../Documentations/" (that path also when neither exists).
QString documentationPath(const QString& programDir, const QString& languageName);

// Where the window's layout is kept beside the user configuration `userConfigPath`
// ("<folder>/<base name>.window.ini": one per instance, like the configuration).
QString windowStatePath(const QString& userConfigPath);
// The settings area's width the user chose, 0 when none is kept (or it is not a
// width a window has).
int readSettingsAreaWidth(const QString& path);
// False when the file could not be written.
bool writeSettingsAreaWidth(const QString& path, int width);

// Translators per language name, loaded once from "<root>/Language/<name>" (every
// file there) and installed into the application on demand.
class CTranslatorCache {
public:
    explicit CTranslatorCache(QObject* owner) : m_owner(owner) {}
    // Loads the language when not cached; false (nothing changed) when its folder
    // holds no file. Otherwise removes the translators of `previous` and installs
    // those of `name`.
    bool switchTo(const QString& root, const QString& previous, const QString& name);
    bool contains(const QString& name) const { return m_cache.contains(name); }
    QList<QTranslator*> translators(const QString& name) const { return m_cache.value(name); }

private:
    QObject* m_owner;
    QMap<QString, QList<QTranslator*>> m_cache;
};

} // namespace mainwin
