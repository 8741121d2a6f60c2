/*
 * Turns a zipped light package into files on disk and a parsed description of the panel. setData
 * drives the whole path: it resets the old results, checks the folder name, empties the folder,
 * unpacks into it, picks the JSON file and passes its text to parse, which fills the groups,
 * items, background name and size. A process-wide mutex covers the disk work. If unpacking fails,
 * the folder is removed again and the getters return the reset values.
 */
#include "UnitCentralWidget/Light/LightBase.h"
#include "UnitCentralWidget/Light/BoundedZip.h"
#include "JsonReader.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPair>
#include <QRegularExpression>

#include "Utils/DataFolders.h"

#include <mutex>

// A macro rather than a function, so that __LINE__ is the line of the call.
#define LIGHT_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CLightBase", __LINE__, (function), format, ##__VA_ARGS__)

namespace {

// Held while a reader's folder below the picture root is removed, written and read.
std::mutex& unpacking()
{
    // One mutex for all CLightBase objects; a function-local static is created on first use, even
    // when several threads arrive at once.
    static std::mutex m;
    return m;
}

// The unpacked package is a copy the next connect writes again: whole files, but
// not flushed to the disk (a flush per picture would hold up the page that asks).
bool writeCopy(const QString& path, const QByteArray& data)
{
    tavrin::SaveOptions options;
    options.sync = false;
    return tavrin::writeFileSafely(path, data, nullptr, options);
}
} // namespace

QString CLightBase::pictureRoot()
{
    return tavrin::dataFilePath(QStringLiteral("Picture"));
}

bool CLightBase::isFolderName(const QString& folder)
{
    static const QRegularExpression ipv4(QStringLiteral("^(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)(\\.(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)){3}$"));
    return ipv4.match(folder).hasMatch();
}

bool CLightBase::isSafeEntry(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || QDir::isAbsolutePath(name)
        || name.contains(':'))
        return false;
    // Backslashes count as separators too, so "a\..\b" is caught. Only a whole part equal to ".."
    // is refused; "a..b" passes.
    const QStringList parts = QString(name).replace('\\', '/').split('/');
    return !parts.contains(QStringLiteral(".."));
}

// Does nothing until setData has accepted a folder name. It takes no lock itself, because setData
// calls it with the non-recursive mutex already held.
void CLightBase::clearFiles()
{
    // Only the camera's own folder, never the picture root itself.
    if (isFolderName(m_folder)) {
        QDir dir(QStringLiteral("%1/%2").arg(pictureRoot(), m_folder));
        if (dir.exists())
            dir.removeRecursively();
    }
}

// Works in two passes: every name is checked before the first file is written, so one bad name
// refuses the package with nothing unpacked. A failure in the second pass can leave some files
// behind, which setData then removes.
bool CLightBase::extract(const QByteArray& package, const QString& target)
{
    CBoundedZip zip;
    if (!zip.open(package, CBoundedZip::Limits(), &m_error))
        return false;
    QVector<QPair<QString, CBoundedZip::Entry>> files;
    for (const CBoundedZip::Entry& e : zip.entries()) {
        // Leading dots and slashes are cut, as archive tools do.
        int skip = 0;
        // "./img/a.png" becomes "img/a.png". A leading ".." is cut as well, so "../a.png" lands
        // inside the folder as "a.png"; a ".." further on is left for isSafeEntry to refuse.
        while (skip < e.name.size() && (e.name[skip] == '.' || e.name[skip] == '/'))
            ++skip;
        QString name = e.name.mid(skip);
        while (name.endsWith('/'))
            name.chop(1);
        // An entry such as "./" names the target itself and needs no work. A file whose name is
        // cut to nothing goes on to isSafeEntry, which refuses empty names.
        if (name.isEmpty() && e.isDir)
            continue;
        if (!isSafeEntry(name) || e.isSymLink) {
            m_error = QStringLiteral("entry \"%1\" would unpack outside the folder or is a link").arg(e.name);
            return false;
        }
        files.push_back({name, e});
    }
    if (!QDir().mkpath(target)) {
        m_error = QStringLiteral("cannot make %1").arg(target);
        return false;
    }
    for (const auto& file : files) {
        const QString path = target + "/" + file.first;
        if (file.second.isDir) {
            if (!QDir().mkpath(path)) {
                m_error = QStringLiteral("cannot make %1").arg(path);
                return false;
            }
            continue;
        }
        // Archives need not list a folder before its files, or at all, so the parent is made here.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray data;
        if (!zip.read(file.second, data, &m_error))
            return false;
        if (!writeCopy(path, data)) {
            m_error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

void CLightBase::setData(const QByteArray& package, const QString& folder)
{
    // An empty package changes nothing: the results and error of the previous one stay.
    if (package.isEmpty())
        return;
    m_error.clear();
    m_groups.clear();
    m_items.clear();
    m_background.clear();
    m_width = m_height = 200;
    if (!isFolderName(folder)) {
        m_error = QStringLiteral("the folder name is not an IPv4 address");
        LIGHT_LOG("CLightBase::setData", "[ERROR] LED package skipped: the folder name is not an IPv4 address.");
        return;
    }
    m_folder = folder;
    // Held until return, so the description is also read before another object can remove the
    // folder.
    const std::lock_guard<std::mutex> lock(unpacking());
    clearFiles();
    const QString target = QStringLiteral("%1/%2").arg(pictureRoot(), m_folder);
    if (!extract(package, target)) {
        LIGHT_LOG("CLightBase::setData", "[ERROR] LED package refused: %s", m_error.toLocal8Bit().constData());
        clearFiles();
        return;
    }
    // Sorted by name without regard to case, so the choice among several JSON files does not
    // depend on directory order.
    QFileInfoList list = QDir(target).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    QString description;
    for (const QFileInfo& info : list) {
        if (info.fileName().contains(QStringLiteral(".json"))) {
            description = target + "/" + info.fileName();
            break;
        }
    }
    if (description.isEmpty())
        return;
    QByteArray text;
    if (!tavrin::readFileBounded(description, CBoundedZip::Limits().maxEntryBytes, text, &m_error)) {
        LIGHT_LOG("CLightBase::setData", "[ERROR] LED description not read: %s", m_error.toLocal8Bit().constData());
        return;
    }
    parse(text);
}

void CLightBase::parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        LIGHT_LOG("CLightBase::parse", "[ERROR] LED description is not valid JSON: %s",
                  error.errorString().toLocal8Bit().constData());
        return;
    }
    const QJsonObject inner = doc.object().value("InnerLights").toObject();
    for (const QJsonValue& v : inner.value("LightGroups").toArray()) {
        const QJsonObject g = v.toObject();
        const QJsonArray r = g.value("Rect").toArray();
        SLightGroup group;
        group.name = g.value("Name").toString();
        group.imgHover = g.value("Img_hover").toString();
        group.imgSelected = g.value("Img_selected").toString();
        // Missing numbers read as 0. The corners are inclusive: [10, 20, 49, 59] is an area 40
        // wide and 40 high.
        group.rect.setLeft(r.at(0).toInt());
        group.rect.setTop(r.at(1).toInt());
        group.rect.setRight(r.at(2).toInt());
        group.rect.setBottom(r.at(3).toInt());
        m_groups.push_back(group);
    }
    for (const QJsonValue& v : inner.value("ItemList").toArray())
        m_items << v.toString();
    m_background = inner.value("Img_bg").toString();
    // "600*450" gives width 600 and height 450. Text without a "*" keeps the 200 by 200 set in
    // setData; a part that is not a number becomes 0.
    const QStringList size = inner.value("backPic").toString().split('*');
    if (size.size() >= 2) {
        m_width = size[0].toInt();
        m_height = size[1].toInt();
    }
}
