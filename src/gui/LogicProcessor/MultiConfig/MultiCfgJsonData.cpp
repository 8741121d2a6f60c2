/*
 * Decodes the camera's JSON document into one record per configuration slot, and writes the small
 * document that changes a single value. The source holds each node once with an array of values,
 * one per slot; parseJsonData() turns this round, so that slot i gets value i of the node. A
 * missing or mistyped member reads as zero, empty text or an empty list; only an oversized text, a
 * JSON error or a top level that is no object makes the decode fail.
 */
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"
#include "JsonReader.h"

#include "Pellor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A whole number within the signed 64-bit range; anything else reads 0.
int64_t readInteger(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The upper bound is exclusive because 2^63 is a valid double but one above the largest
    // int64_t, and casting it would be undefined. A fraction such as 1.5 reads 0; it is not
    // rounded.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return static_cast<int64_t>(d);
}

double readDouble(const QJsonValue& v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

std::string utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

SMultiCfgParamNode makeNode(const std::string& name, uint8_t nodeId, const std::string& type, const QJsonValue& v)
{
    SMultiCfgParamNode node;
    node.name = name;
    node.nodeId = nodeId;
    node.type = type;
    if (node.isFloat())
        node.value.floatValue = readDouble(v);
    else
        node.value.intValue = readInteger(v);
    return node;
}

}  // namespace

const SMultiCfgParamNode* SMultiCfgInfo::findParam(const std::string& nodeName) const
{
    for (const SMultiCfgParamNode& node : params)
        if (node.name == nodeName)
            return &node;
    return nullptr;
}

bool SMultiCfgInfo::isConfigured() const
{
    // A record without this node counts as not configured.
    const SMultiCfgParamNode* node = findParam("cfgIsConfigured");
    return node && node->number() != 0;
}

std::vector<SMultiCfgGroup> sortedByGroupId(std::vector<SMultiCfgGroup> groups)
{
    // Groups without an id all carry 0; stability keeps them in the order they were read.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SMultiCfgGroup& a, const SMultiCfgGroup& b) { return a.groupId < b.groupId; });
    return groups;
}

std::vector<SMultiCfgParamNode> sortedByNodeId(std::vector<SMultiCfgParamNode> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const SMultiCfgParamNode& a, const SMultiCfgParamNode& b) { return a.nodeId < b.nodeId; });
    return nodes;
}

QByteArray SMultiCfgParamValue::toJson() const
{
    QString text;
    // The shortest text that reads back as the same double, so 0.1 is sent as "0.1". The value of
    // an integer node is rounded first, 2.6 becoming "3".
    if (isFloat)
        text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    else
        text = QString::number(static_cast<qint64>(std::llround(value)));
    QJsonObject o;
    o.insert(QStringLiteral("GroupID"), QString::number(cfgIndex));
    o.insert(QStringLiteral("ParamName"), QString::fromStdString(paramName));
    o.insert(QStringLiteral("value"), text);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool CMultiCfgJsonData::parseJsonData(const QByteArray& data, SMultiCfgData& out)
{
    if (data.size() > kMultiCfgMaxDocumentBytes) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] Parse mtlti config json data fail: %d bytes, above the limit of %d.",
               int(data.size()), kMultiCfgMaxDocumentBytes);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] Parse mtlti config json data fail.[%d]", int(error.error));
        return false;
    }
    if (!doc.isObject()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] Parse mtlti config json data fail: the top level is not an object.");
        return false;
    }
    const QJsonObject root = doc.object();

    // QJsonObject keeps its members in ascending key order.
    std::vector<SMultiCfgInfo> configs(kMultiCfgSlotCount);
    const QJsonObject manage = root.value(QStringLiteral("SwitchCfgManage")).toObject();
    for (auto it = manage.begin(); it != manage.end(); ++it) {
        const QJsonObject node = it.value().toObject();
        const std::string key = utf8(it.key());
        if (key == "currCfgId") {
            const int64_t current = readInteger(node.value(QStringLiteral("value")));
            // At most one slot becomes current: 2 marks configs[2], 9 marks none.
            for (int i = 0; i < kMultiCfgSlotCount; ++i)
                configs[i].isCurrent = current == i;
            continue;
        }
        const uint8_t nodeId = static_cast<uint8_t>(readInteger(node.value(QStringLiteral("nodeId"))));
        const std::string type = utf8(node.value(QStringLiteral("type")).toString());
        const QJsonArray values = node.value(QStringLiteral("value")).toArray();
        // at() past the end gives an undefined value, so a short array still puts the node into
        // all eight slots, with 0 or empty text where a value is missing.
        for (int i = 0; i < kMultiCfgSlotCount; ++i) {
            if (key == "cfgName") {
                SMultiCfgNameNode& name = configs[i].nameNode;
                name.name = key;
                name.nodeId = nodeId;
                name.type = type;
                name.value = utf8(values.at(i).toString());
            } else {
                configs[i].params.push_back(makeNode(key, nodeId, type, values.at(i)));
            }
        }
    }

    std::vector<SMultiCfgParamList> lists(kMultiCfgSlotCount);
    const QJsonObject params = root.value(QStringLiteral("SwitchCfgParam")).toObject();
    for (auto g = params.begin(); g != params.end(); ++g) {
        // One copy of this group per slot; copy i is filled with the values of slot i and then
        // moved to lists[i].
        std::vector<SMultiCfgGroup> groups(kMultiCfgSlotCount);
        const QJsonObject group = g.value().toObject();
        for (auto it = group.begin(); it != group.end(); ++it) {
            if (it.key() == QLatin1String("GroupId")) {
                const uint8_t id = static_cast<uint8_t>(readInteger(it.value()));
                // The id belongs to the group as a whole, so all eight copies get it.
                for (SMultiCfgGroup& record : groups) {
                    record.groupId = id;
                    record.groupName = utf8(g.key());
                }
                continue;
            }
            const QJsonObject param = it.value().toObject();
            const QJsonArray values = param.value(QStringLiteral("value")).toArray();
            const std::string name = it.key().toLocal8Bit().toStdString();
            const uint8_t nodeId = static_cast<uint8_t>(readInteger(param.value(QStringLiteral("nodeId"))));
            const std::string type = utf8(param.value(QStringLiteral("type")).toString());
            // Unlike the management nodes, a short array adds no filler: [10, 20] gives groups[0]
            // a node with 10 and groups[1] one with 20, and the other slots none. Values past the
            // eighth are dropped.
            const int count = std::min(kMultiCfgSlotCount, values.size());
            for (int j = 0; j < count; ++j)
                groups[j].params.push_back(makeNode(name, nodeId, type, values.at(j)));
        }
        for (int i = 0; i < kMultiCfgSlotCount; ++i) {
            lists[i].index = static_cast<uint8_t>(i);
            lists[i].groups.push_back(std::move(groups[i]));
        }
    }
    // Set again because the loop above does not run when there are no groups, and the lists would
    // then all keep index 0.
    for (int i = 0; i < kMultiCfgSlotCount; ++i)
        lists[i].index = static_cast<uint8_t>(i);

    // Results reach `out` only here, after the last failing return, so a failed decode leaves it
    // untouched.
    out.configs.insert(out.configs.end(), configs.begin(), configs.end());
    out.paramLists.insert(out.paramLists.end(), lists.begin(), lists.end());
    const QJsonArray publicNodes =
        root.value(QStringLiteral("PublicParam")).toObject().value(QStringLiteral("paramNode")).toArray();
    for (const QJsonValue& v : publicNodes)
        out.publicParams.push_back(utf8(v.toString()));
    return true;
}
