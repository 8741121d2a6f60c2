/*
 * Keeps a program folder and a data folder behind one mutex and builds the paths of run-time files
 * from them. An empty data folder is the sign that files stay beside the program, and the path
 * functions then hand a relative name back unchanged. decideDataFolders tests write access and
 * stores the result through setDataFolders. Reading prefers the data folder's copy, and seeding
 * first makes that copy from the shipped file; both copy the pair out and touch the disk after the
 * mutex is released.
 */
#include "Utils/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <unistd.h>

namespace tavrin {
namespace {

std::mutex g_lock;
QString g_program;
QString g_data; // empty: undecided, or the program folder itself

bool sameFolder(const QString& a, const QString& b)
{
    // Compares the text of the paths only: "/opt/app/." equals "/opt/app", but a symbolic link to
    // the same folder counts as different.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The two folders as decided; false while files stay beside the program.
bool userFolders(QString& data, QString& program)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_data.isEmpty())
        return false;
    data = g_data;
    program = g_program;
    return true;
}

} // namespace

QString chooserStartFolder(const QString& wanted)
{
    if (!wanted.isEmpty() && QFileInfo(wanted).isDir())
        return wanted;
    if (!dataInUserFolder())
        return QDir::currentPath();
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool canWriteIn(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), F_OK) == 0)
        return ::access(path.constData(), W_OK | X_OK) == 0;
    // A missing folder counts as writable when its direct parent would take it; if the parent is
    // missing too, the answer is false.
    return ::access(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), W_OK | X_OK) == 0;
}

bool decideDataFolders(const QString& programFolder, const QString& userFolder)
{
    const bool beside = canWriteIn(programFolder) && canWriteIn(programFolder + QStringLiteral("/Conf"));
    // The mutex is not recursive, so it must not be held here: this call and the next each lock
    // it.
    setDataFolders(programFolder, beside || userFolder.isEmpty() ? QString() : userFolder);
    return dataInUserFolder();
}

void setDataFolders(const QString& programFolder, const QString& dataFolder)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_program = QDir::cleanPath(programFolder);
    g_data = dataFolder.isEmpty() || sameFolder(programFolder, dataFolder) ? QString() : QDir::cleanPath(dataFolder);
}

bool dataInUserFolder()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return !g_data.isEmpty();
}

QString dataFolder()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_data.isEmpty() ? g_program : g_data;
}

QString dataFilePath(const QString& relative)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_data.isEmpty())
        return relative;
    return g_data + QLatin1Char('/') + QDir::cleanPath(relative);
}

QString dataFileToRead(const QString& relative)
{
    QString data, program;
    if (!userFolders(data, program))
        return relative;
    const QString written = data + QLatin1Char('/') + QDir::cleanPath(relative);
    if (QFileInfo::exists(written))
        return written;
    return program + QLatin1Char('/') + QDir::cleanPath(relative);
}

QString seededDataFilePath(const QString& relative)
{
    QString data, program;
    if (!userFolders(data, program))
        return relative;
    return seedDataFile(program, data, relative);
}

QString seedDataFile(const QString& programDir, const QString& dataDir, const QString& relative)
{
    const QString shipped = programDir + QLatin1Char('/') + QDir::cleanPath(relative);
    if (dataDir.isEmpty() || sameFolder(programDir, dataDir))
        return shipped;
    const QString written = dataDir + QLatin1Char('/') + QDir::cleanPath(relative);
    // A file already written is never replaced, so the user's edits survive. With no shipped file
    // either, the path returned names a file yet to be made.
    if (QFileInfo::exists(written) || !QFileInfo::exists(shipped))
        return written;
    // QFile::copy does not create missing folders, so the target's folder is made first.
    QDir().mkpath(QFileInfo(written).absolutePath());
    if (QFile::copy(shipped, written)) {
        // The copy is the user's own file, whatever the shipped file's mode.
        QFile::setPermissions(written, QFile::permissions(written) | QFile::WriteOwner | QFile::ReadOwner);
        return written;
    }
    // Not made (the user's folder cannot take it either): read the shipped copy;
    // a save then fails there and is told.
    return shipped;
}

} // namespace tavrin
