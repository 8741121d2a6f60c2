/*
 * Serves a few program settings from the configuration object and the version text from a file. A
 * successful read of the version, through version() or loadDumpVersion(), also hands the text to
 * the crash handler, so later dumps are named with it.
 */
#include "LogicProcessor/Core/AppSettings.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/CrashHandler.h"

#include <QFile>
#include <QList>

namespace tavrin {
QString parseVersionLine(const QByteArray& firstLine)
{
    QByteArray line = firstLine.left(127);
    // The line ends at whichever of CR and LF comes first, so both "\r\n" and "\n" endings are
    // removed whole.
    const int end = line.indexOf('\r') >= 0 && (line.indexOf('\n') < 0 || line.indexOf('\r') < line.indexOf('\n'))
                        ? line.indexOf('\r')
                        : line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    const QString text = QString::fromLocal8Bit(line);
    // Empty parts are kept so that positions hold: "Name::2.0" yields an empty text, not "2.0".
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    return parts.size() >= 2 ? parts.at(1) : text;
}
} // namespace tavrin

CAppSettings& CAppSettings::instance()
{
    static CAppSettings settings;
    return settings;
}

QString CAppSettings::version() const
{
    QFile file(QStringLiteral("Conf/version"));
    // On failure the dump version keeps its earlier value; the default text is not passed on.
    if (!file.open(QIODevice::ReadOnly))
        return tavrin::defaultVersionText();
    const QString version = tavrin::parseVersionLine(file.readLine(128));
    setDumpVersion(version.toLocal8Bit().constData());
    return version;
}

void CAppSettings::loadDumpVersion(const QString& programDir)
{
    QFile file(programDir + QStringLiteral("/Conf/version"));
    if (file.open(QIODevice::ReadOnly))
        setDumpVersion(tavrin::parseVersionLine(file.readLine(128)).toLocal8Bit().constData());
}

int CAppSettings::logLevel() const { return CConfiguration::instance()->logLevel; }

int CAppSettings::autoRun() const { return CConfiguration::instance()->autoRunValue; }

bool CAppSettings::setAutoRun(bool on)
{
    CConfiguration* config = CConfiguration::instance();
    config->autoRunValue = on ? 1 : 0;
    return config->saveUserConfig();
}
