#include "UnitCentralWidget/Light/LightBase.h"
#include "JsonReader.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <QtGui/private/qzipreader_p.h>

#define LIGHT_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CLightBase", __LINE__, (function), format, ##__VA_ARGS__)

namespace {
const char* const kPictureRoot = "./Picture";
const char* const kZipPath = "./Picture/light.zip";

// The unpacked package is a copy the next connect writes again: whole files, but
// not flushed to the disk (a flush per picture would hold up the page that asks).
bool writeCopy(const QString& path, const QByteArray& data)
{
    tavrin::SaveOptions options;
    options.sync = false;
    return tavrin::writeFileSafely(path, data, nullptr, options);
}
} // namespace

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
    const QStringList parts = QString(name).replace('\\', '/').split('/');
    return !parts.contains(QStringLiteral(".."));
}

void CLightBase::clearFiles()
{
    QFile::remove(kZipPath);
    // Only the camera's own folder, never "./Picture" itself.
    if (isFolderName(m_folder)) {
        QDir dir(QStringLiteral("%1/%2").arg(kPictureRoot, m_folder));
        if (dir.exists())
            dir.removeRecursively();
    }
}

bool CLightBase::extract(const QString& zipPath, const QString& target)
{
    QZipReader reader(zipPath, QIODevice::ReadOnly);
    if (!reader.isReadable() || reader.status() != QZipReader::NoError)
        return false;
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    if (entries.size() > kMaxEntries)
        return false;
    qint64 total = 0;
    for (const QZipReader::FileInfo& e : entries) {
        if (!isSafeEntry(e.filePath) || e.isSymLink)
            return false;
        total += e.size;
    }
    if (total > kMaxBytes)
        return false;
    if (!QDir().mkpath(target))
        return false;
    for (const QZipReader::FileInfo& e : entries) {
        const QString path = target + "/" + e.filePath;
        if (e.isDir) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray data = reader.fileData(e.filePath);
        if (data.size() > e.size || !writeCopy(path, data))
            return false;
    }
    return true;
}

void CLightBase::setData(const QByteArray& package, const QString& folder)
{
    if (package.isEmpty())
        return;
    if (!isFolderName(folder)) {
        LIGHT_LOG("CLightBase::setData", "[ERROR] LED package skipped: the folder name is not an IPv4 address.");
        return;
    }
    m_folder = folder;
    clearFiles();
    QDir().mkpath(kPictureRoot);
    if (!writeCopy(QString::fromLatin1(kZipPath), package)) {
        LIGHT_LOG("CLightBase::setData", "[ERROR] Write %s fail.", kZipPath);
        return;
    }
    const QString target = QStringLiteral("%1/%2").arg(kPictureRoot, m_folder);
    if (!extract(kZipPath, target)) {
        LIGHT_LOG("CLightBase::setData", "[ERROR] QZipReader extractAll fail.");
        return;
    }
    QFileInfoList list = QDir(target).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    QString description;
    for (const QFileInfo& info : list) {
        if (info.fileName().contains(QStringLiteral(".json"))) {
            description = target + "/" + info.fileName();
            break;
        }
    }
    m_groups.clear();
    m_items.clear();
    if (description.isEmpty())
        return;
    QFile file(description);
    if (!file.open(QIODevice::ReadOnly))
        return;
    parse(file.read(kMaxBytes));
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
        group.rect.setLeft(r.at(0).toInt());
        group.rect.setTop(r.at(1).toInt());
        group.rect.setRight(r.at(2).toInt());
        group.rect.setBottom(r.at(3).toInt());
        m_groups.push_back(group);
    }
    for (const QJsonValue& v : inner.value("ItemList").toArray())
        m_items << v.toString();
    m_background = inner.value("Img_bg").toString();
    const QStringList size = inner.value("backPic").toString().split('*');
    if (size.size() >= 2) {
        m_width = size[0].toInt();
        m_height = size[1].toInt();
    }
}
