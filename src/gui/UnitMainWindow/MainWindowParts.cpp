/*
 * Free functions and one cache class that do the main window's file, path and hit-test work. The
 * auto-run functions build a desktop entry's path and text, and the settings-width functions keep
 * one number in an INI file whose path is derived from the user configuration. The border
 * functions turn a mouse point into a region number and that number into a cursor. Apart from the
 * translator cache nothing here keeps state between calls, and failures come back as false, 0 or
 * an empty string.
 */
#include "UnitMainWindow/MainWindowParts.h"

#include "LogicProcessor/Core/SaveNotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

namespace mainwin {

QString autoRunEntryPath(const QString& name)
{
    // A relative XDG_CONFIG_HOME counts as unset, as the base directory specification asks;
    // otherwise the entry would land under the current working folder.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString quotedExec(const QString& programPath)
{
    // Inside double quotes the characters " ` $ and \ take a backslash; the
    // string level of the entry then doubles every backslash.
    QString quoted;
    // The escaping pass must come before the doubling, so that the backslashes it adds are doubled
    // too. A path part a$b becomes a\$b and then a\\$b; a single backslash in the path ends up as
    // four.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool setAutoRunEntry(bool on, const QString& name, const QString& programPath)
{
    const QString path = autoRunEntryPath(name);
    // Switching off succeeds when there is no entry, so it can be repeated.
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // A line break in the name would end the Name line and let the rest be read as another key.
    // Only the displayed name is stripped; the file name above uses the name unchanged.
    QString entryName = name;
    entryName.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + entryName +
                         QStringLiteral("\nExec=") + quotedExec(programPath) +
                         QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    return tavrin::saveFile(path, text.toUtf8());
}

namespace {
const char* const kSettingsAreaWidthKey = "MainWindow/SettingsAreaWidth";
// Exclusive upper bound: 32767 is the largest width accepted when reading.
constexpr int kMaxWindowWidth = 1 << 15;
} // namespace

QString windowStatePath(const QString& userConfigPath)
{
    // Only the last suffix is dropped: "/home/u/unit.1.ini" gives "/home/u/unit.1.window.ini".
    const QFileInfo config(userConfigPath);
    return config.absolutePath() + QLatin1Char('/') + config.completeBaseName() + QStringLiteral(".window.ini");
}

int readSettingsAreaWidth(const QString& path)
{
    // A missing file, a folder or a file above 65536 bytes yields 0 before QSettings parses
    // anything.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > 64 * 1024)
        return 0;
    const QSettings settings(path, QSettings::IniFormat);
    bool ok = false;
    const int width = settings.value(QLatin1String(kSettingsAreaWidthKey)).toInt(&ok);
    return ok && width > 0 && width < kMaxWindowWidth ? width : 0;
}

bool writeSettingsAreaWidth(const QString& path, int width)
{
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false; // a damaged file is kept as it is
    settings.setValue(QLatin1String(kSettingsAreaWidthKey), width);
    // Writes now rather than when the object is destroyed, so that the status below includes a
    // failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int resizeRegion(const QRect& r, const QPoint& p)
{
    // QRect's right and bottom are the last pixels inside, so each band is 6 pixels wide: with
    // left 100 and width 200 the side bands are x 100 to 105 and 294 to 299.
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const bool left = L <= p.x() && p.x() <= L + 5;
    const bool right = R - 5 <= p.x() && p.x() <= R;
    const bool top = T <= p.y() && p.y() <= T + 5;
    const bool bottom = B - 5 <= p.y() && p.y() <= B;
    // Corners go first, because a point in a corner also meets both edge conditions and would
    // otherwise be reported as a plain edge.
    if (left && top)
        return 4;
    if (right && bottom)
        return 6;
    if (left && bottom)
        return 5;
    if (right && top)
        return 7;
    if (left)
        return 2;
    if (right)
        return 3;
    if (top)
        return 0;
    if (!bottom)
        return 8;
    return 1;
}

Qt::CursorShape resizeCursor(int region)
{
    switch (region) {
    case 0:
    case 1: return Qt::SizeVerCursor;
    case 2:
    case 3: return Qt::SizeHorCursor;
    case 4:
    case 6: return Qt::SizeFDiagCursor;
    case 5:
    case 7: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

QString commandQuestion(const QString& command)
{
    // An empty command gets the general question, whereas an unknown one falls through to the
    // empty string at the end.
    if (command.isEmpty())
        return QCoreApplication::translate("MainWindow", "Do you want to perform this function?");
    if (command == QLatin1String("AutoTune"))
        return QCoreApplication::translate("MainWindow", "Do you want to perform AutoTune operation?");
    if (command == QLatin1String("AutoLight"))
        return QCoreApplication::translate("MainWindow", "Do you want to perform AutoLight operation?");
    if (command == QLatin1String("AutoFocus"))
        return QCoreApplication::translate("MainWindow", "Do you want to perform AutoFocus operation?");
    if (command == QLatin1String("CodeTrain"))
        return QCoreApplication::translate("MainWindow", "Do you want to perform CodeTrain operation?");
    // The text, tabs included, is the key for the translation lookup; changing it here alone loses
    // its translation.
    if (command == QLatin1String("AddCodeTrain"))
        return QCoreApplication::translate(
            "MainWindow",
            "Do you want to add a new set of configurations ? \t\t\t\t\t\t\tThe current configuration will coexist "
            "with the original configuration, \t\t\t\t\t\t\tand you can have a maximum of two sets of configurations. "
            "\t\t\t\t\t\t\tClicking 'ReadCode Train' will reset the configurations.");
    return QString();
}

QString documentationPath(const QString& programDir, const QString& languageName)
{
    const QString language = languageName == QLatin1String("english") ? QStringLiteral("eng") : QStringLiteral("chn");
    const QString shipped = programDir + QStringLiteral("/Documentations/") + language;
    if (QFileInfo(shipped).isDir())
        return shipped;
    return programDir + QStringLiteral("/../../Documentations/") + language;
}

bool CTranslatorCache::switchTo(const QString& root, const QString& previous, const QString& name)
{
    if (!m_cache.contains(name)) {
        const QString folder = root + QStringLiteral("/Language/") + name;
        // Sorted by name because Qt asks the translator installed last first: where two files
        // translate the same text, the later name wins.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        if (files.isEmpty())
            return false;
        QList<QTranslator*> list;
        for (const QFileInfo& f : files) {
            auto* t = new QTranslator(m_owner);
            t->load(f.absoluteFilePath());
            list << t;
        }
        m_cache.insert(name, list);
    }
    // Removal comes before installation so that switching to the language already in use leaves
    // its translators installed. Removed translators stay in the cache for the next switch.
    if (m_cache.contains(previous))
        for (QTranslator* t : m_cache.value(previous))
            QCoreApplication::removeTranslator(t);
    for (QTranslator* t : m_cache.value(name))
        QCoreApplication::installTranslator(t);
    return true;
}

} // namespace mainwin
