/*
 * Collects the decisions made around program start: where files go, which logs are outdated,
 * whether another instance runs and how a message is shown. The two folder functions share one
 * write test, so settings and language file follow the same choice between program folder and user
 * folder. Log cleaning relies on the strict name check before it deletes anything. Messages go
 * through one replaceable function kept for the whole process.
 */
#include "StartUp.h"

#include "FileLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace wendax {

const char* const ExternalStartArgument = "External_Start";

QByteArray getExeDirectory()
{
    QString dir = QCoreApplication::applicationDirPath();
    // Stopping at one character keeps the root folder "/" intact.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir.toLocal8Bit();
}

namespace {
bool canWriteIn(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Creating a file in a folder takes both write and search permission. A folder that does not
    // exist also gives false.
    return ::access(path.constData(), W_OK | X_OK) == 0;
}
} // namespace

QString dataFolder(const QString& programFolder)
{
    if (canWriteIn(programFolder))
        return programFolder;
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + QStringLiteral("/.local/share/Wendax");
    return user;
}

QString tavrinLanguageFile(const QString& programFolder)
{
    const QString shipped = programFolder + QStringLiteral("/Conf/language.ini");
    if (canWriteIn(programFolder))
        return shipped;
    const QString written = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavrin/Conf/language.ini");
    // Until a file exists in the user's data folder, the shipped one is the fallback.
    return QFileInfo::exists(written) ? written : shipped;
}

bool isExternalStart(const QStringList& arguments)
{
    return arguments.size() > 1 && arguments.at(1) == QLatin1String(ExternalStartArgument);
}

QString logFilePath(const QString& logFolder, const QDate& day)
{
    return logFolder + QStringLiteral("/log_Wendax_") + day.toString(QStringLiteral("yyyy_MM_dd"))
        + QStringLiteral(".txt");
}

bool isLogFileName(const std::string& name)
{
    // The optional group takes 1 to 9 digits, so "log_Wendax_2024_05_01.12.txt" matches. Only
    // digit counts are checked, not whether the date exists.
    static const QRegularExpression pattern(QStringLiteral("^log_Wendax_\\d{4}_\\d{2}_\\d{2}(\\.\\d{1,9})?\\.txt$"));
    return pattern.match(QString::fromStdString(name)).hasMatch();
}

int removeOldLogFiles(const QString& folder, const QDateTime& now)
{
    // The folder may be shared (Tavrin's "Log" when both run from one program folder):
    // only Wendax's own log names are looked at.
    QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QStringList{QStringLiteral("log_Wendax_*.txt")}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The wildcard above is wider than the real format: "log_Wendax_backup.txt" gets through
        // it and is kept here.
        if (!isLogFileName(QFile::encodeName(entry.fileName()).toStdString()))
            continue;
        const QDateTime modified = entry.lastModified();
        // daysTo compares dates, not hours. From 1 May 23:59 to 4 May 00:01 is 3, so the file
        // goes; from 1 May 00:01 to 3 May 23:59 is 2, so it stays.
        if (!modified.isValid() || modified.daysTo(now) < 3)
            continue;
        if (QFile::remove(entry.absoluteFilePath())) {
            ++removed;
            FileLogger::instance().info(
                ("[INFO] removed old log file " + QFile::encodeName(entry.fileName())).toStdString());
        }
    }
    return removed;
}

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath)
{
    // Only a lock whose process has ended is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

// The lock ends with the QLockFile member, so this object must live as long as the instance is to
// be protected.
bool SingleInstance::acquire()
{
    if (m_held)
        return true;
    if (m_lock.tryLock(0)) {
        m_held = true;
        return true;
    }
    // LockFailedError means another process holds the lock, the one case that gives false. With
    // other errors the result is true while isHeld stays false.
    return m_lock.error() != QLockFile::LockFailedError;
}

QString SingleInstance::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The temporary folder is shared between users, so the user id keeps their locks apart.
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/Wendax-") + QString::number(getuid());
    QDir().mkpath(dir);
    return dir + QStringLiteral("/Wendax.lock");
}

namespace {
MessageSeam& seam()
{
    // A local static is built on first use, so the seam is ready even when called during static
    // initialization elsewhere.
    static MessageSeam s;
    return s;
}
} // namespace

void setMessageSeam(MessageSeam s)
{
    seam() = std::move(s);
}

void showInformation(const QString& title, const QString& text)
{
    // A seam that has been set wins over the environment variable. Neither of these two ways opens
    // a window or waits for the user.
    if (seam()) {
        seam()(title, text);
        return;
    }
    if (qEnvironmentVariableIntValue("WENDAX_ANSWER_MODALS") == 1) {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        return;
    }
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

} // namespace wendax
