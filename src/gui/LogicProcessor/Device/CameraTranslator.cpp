/*
 * Turns JSON language data into two maps, one for features and one for enumeration entries, and
 * answers display texts from them. setData empties the maps, parses without holding the lock and
 * then swaps the result in, so readers do not meet a half-filled map; until the swap they get the
 * raw names back.
 */
#include "LogicProcessor/Device/CameraTranslator.h"
#include "JsonReader.h"

#include "Pellor.h"

#include <QJsonDocument>
#include <QJsonObject>

void CameraTranslator::clear()
{
    QWriteLocker lock(&m_lock);
    m_features.clear();
    m_entries.clear();
}

bool CameraTranslator::hasData() const
{
    QReadLocker lock(&m_lock);
    return !m_features.isEmpty() || !m_entries.isEmpty();
}

void CameraTranslator::setData(const QByteArray& json)
{
    // Clearing first means that empty or malformed data leaves no earlier texts behind. clear()
    // takes the write lock itself and the lock is not recursive, so it must not be held here.
    clear();
    if (json.isEmpty()) {
        LOG_ERROR("language data is empty.");
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_ERROR("json parse error. %s", error.errorString().toLocal8Bit().constData());
        return;
    }
    if (!doc.isObject())
        return;
    const QJsonObject root = doc.object();
    QMap<QString, QSharedPointer<Node>> features;
    QMap<QString, QSharedPointer<Node>> entries;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QString key = it.key();
        // Splits at the first colon: "EnumEntry:GainAuto/Off" gives the kind "EnumEntry" and the
        // name "GainAuto/Off", the form of key that getEnumEntryText builds. A key with no colon,
        // or with nothing before it, is passed over.
        const int colon = key.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString kind = key.left(colon);
        const QString name = key.mid(colon + 1);
        if (name.isEmpty())
            continue;
        QMap<QString, QSharedPointer<Node>>* target = nullptr;
        if (kind == QLatin1String("Feature"))
            target = &features;
        else if (kind == QLatin1String("EnumEntry"))
            target = &entries;
        else
            continue;
        const QJsonObject value = it.value().toObject();
        QSharedPointer<Node> node(new Node);
        node->Name = value.value(QStringLiteral("Name")).toString();
        node->ToolTip = value.value(QStringLiteral("ToolTip")).toString();
        node->Description = value.value(QStringLiteral("Description")).toString();
        node->Eng = value.value(QStringLiteral("Eng")).toString();
        target->insert(name, node);
    }
    // Declared after the two local maps, so the lock is released before they free what was swapped
    // out.
    QWriteLocker lock(&m_lock);
    m_features.swap(features);
    m_entries.swap(entries);
}

QString CameraTranslator::getFeatureText(const QString& feature, bool english) const
{
    QReadLocker lock(&m_lock);
    // An unknown feature gives a null pointer, a text missing from the JSON an empty string; both
    // fall back to the feature's own name.
    const QSharedPointer<Node> node = m_features.value(feature);
    if (!node)
        return feature;
    const QString& text = english ? node->Eng : node->Name;
    return text.isEmpty() ? feature : text;
}

QString CameraTranslator::getEnumEntryText(const QString& feature, const QString& entry, bool english) const
{
    const QString key = feature + QLatin1Char('/') + entry;
    QReadLocker lock(&m_lock);
    const QSharedPointer<Node> node = m_entries.value(key);
    if (!node)
        return entry;
    const QString& text = english ? node->Eng : node->Name;
    return text.isEmpty() ? entry : text;
}
