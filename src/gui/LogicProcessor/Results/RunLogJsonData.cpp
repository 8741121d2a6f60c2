/*
 * Loads a JSON table of run-log keys with Chinese and English texts and answers lookups in it.
 * setData sorts the members into two maps, plain items and items with an "EnumList"; the getters
 * then read those maps and pick the language by m_bChinese. Entries are added to what the maps
 * already hold.
 */
#include "LogicProcessor/Results/RunLogJsonData.h"
#include "JsonReader.h"

#include "Pellor.h"

#include <QJsonDocument>
#include <QJsonObject>

CRunLogJsonData::CRunLogJsonData(QObject* parent) : QObject(parent) {}

bool CRunLogJsonData::setData(const QByteArray& json)
{
    // The size is checked before parsing, so an oversized table costs no parse and leaves the maps
    // untouched.
    if (json.size() > kRunLogMaxTableBytes) {
        LOG_ERROR("Parse runlog map table fail: %d bytes, above the limit of %d.", int(json.size()), kRunLogMaxTableBytes);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_ERROR("Parse runlog map table fail.[%d]", static_cast<int>(error.error));
        return false;
    }
    // Valid JSON that is not an object counts as success and adds nothing.
    if (!doc.isObject())
        return true;
    const QJsonObject root = doc.object();
    // QJsonObject iterates its members in ascending key order.
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it.value().isObject())
            continue;
        const QString key = it.key();
        const QJsonObject item = it.value().toObject();
        const QString chinese = item.value(QStringLiteral("Chn")).toString();
        const QString english = item.value(QStringLiteral("Eng")).toString();
        if (item.contains(QStringLiteral("EnumList"))) {
            EnumItem entry;
            entry.english = english;
            entry.chinese = chinese;
            const QJsonObject list = item.value(QStringLiteral("EnumList")).toObject();
            for (auto e = list.constBegin(); e != list.constEnd(); ++e) {
                const QJsonObject value = e.value().toObject();
                const int number = value.value(QStringLiteral("Value")).toInt(0);
                // Values are filed under key and number, so key "Mode" with Value 2 becomes
                // "Mode/2"; getEnumText builds the same string. The English text is the member's
                // own name, and a missing Value counts as 0.
                entry.values.insert(QStringLiteral("%1/%2").arg(key).arg(number),
                                    Texts(e.key(), value.value(QStringLiteral("Chn")).toString()));
            }
            m_enumItems.insert(key, entry);
        } else {
            m_items.insert(key, Texts(english, chinese));
        }
    }
    return true;
}

int CRunLogJsonData::getItemType(const QString& key) const
{
    // Looked up in the maps: a table of many keys read for every row stays cheap.
    if (m_enumItems.contains(key))
        return 2;
    if (m_items.contains(key))
        return 1;
    return 0;
}

bool CRunLogJsonData::getItemName(const QString& key, QString& text) const
{
    // Enum items are not in this map, so their keys return false here and leave the text
    // unchanged.
    auto it = m_items.constFind(key);
    if (it == m_items.constEnd())
        return false;
    text = m_bChinese ? it->second : it->first;
    return true;
}

bool CRunLogJsonData::getEnumText(const QString& key, int value, QString& itemText, QString& valueText) const
{
    auto it = m_enumItems.constFind(key);
    if (it == m_enumItems.constEnd())
        return false;
    itemText = m_bChinese ? it->chinese : it->english;
    auto v = it->values.constFind(QStringLiteral("%1/%2").arg(key).arg(value));
    // An unknown value of a known key still returns true: the item text is set and the value text
    // is emptied, so callers must check for that.
    if (v == it->values.constEnd())
        valueText.clear();
    else
        valueText = m_bChinese ? v->second : v->first;
    return true;
}
