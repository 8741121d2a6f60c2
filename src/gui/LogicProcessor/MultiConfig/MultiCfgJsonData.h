// Records of the camera's multi-configuration document and its decoder; the
// document that changes one parameter value of one configuration.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

// Number of configuration slots a camera holds.
constexpr int kMultiCfgSlotCount = 8;
// Largest multi-configuration document decoded (the block transfer allows 64 MiB):
// a reader's document is some tens of KiB.
constexpr int kMultiCfgMaxDocumentBytes = 4 * 1024 * 1024;

// A node value: the float member when the node's type is "Float", else the integer one.
struct SMultiCfgNodeValue {
    int64_t intValue = 0;
    double floatValue = 0.0;
};

// One management node or parameter with its value in one configuration.
struct SMultiCfgParamNode {
    uint8_t nodeId = 0;
    SMultiCfgNodeValue value;
    std::string name;
    std::string type;

    bool isFloat() const { return type == "Float"; }
    // The value as a number, whatever its kind.
    double number() const { return isFloat() ? value.floatValue : double(value.intValue); }
};

// The name of one configuration.
struct SMultiCfgNameNode {
    uint8_t nodeId = 0;
    std::string value;
    std::string name;
    std::string type;
};

// One configuration as its management nodes describe it.
struct SMultiCfgInfo {
    std::vector<SMultiCfgParamNode> params;
    SMultiCfgNameNode nameNode;
    bool isCurrent = false;

    // The node of that name, or null.
    const SMultiCfgParamNode* findParam(const std::string& nodeName) const;
    bool isConfigured() const;
};

// One parameter group in one configuration.
struct SMultiCfgGroup {
    uint8_t groupId = 0;
    std::string groupName; // empty when the group has no "GroupId"
    std::vector<SMultiCfgParamNode> params;
};

// Every parameter group of one configuration.
struct SMultiCfgParamList {
    uint8_t index = 0;
    std::vector<SMultiCfgGroup> groups;
};

// The decoded document.
struct SMultiCfgData {
    std::vector<SMultiCfgInfo> configs;
    std::vector<SMultiCfgParamList> paramLists;
    std::vector<std::string> publicParams;
};

// One parameter value of one configuration, as the camera is asked to store it.
struct SMultiCfgParamValue {
    int cfgIndex = 0;
    double value = 0.0;
    bool isFloat = false; // the parameter is a "Float" node
    std::string paramName;

    // The write document: "GroupID", "ParamName" and "value" as JSON strings.
    QByteArray toJson() const;
};

// Stable sorts: groups by `groupId`, nodes by `nodeId`.
std::vector<SMultiCfgGroup> sortedByGroupId(std::vector<SMultiCfgGroup> groups);
std::vector<SMultiCfgParamNode> sortedByNodeId(std::vector<SMultiCfgParamNode> nodes);

class CMultiCfgJsonData : public QObject {
    Q_OBJECT
public:
    explicit CMultiCfgJsonData(QObject* parent = nullptr) : QObject(parent) {}

    // Decodes the read document into `out` (passed in empty). False when the text
    // is not JSON or its top level is not an object.
    bool parseJsonData(const QByteArray& data, SMultiCfgData& out);
};

Q_DECLARE_METATYPE(SMultiCfgParamValue)
Q_DECLARE_METATYPE(SMultiCfgInfo)
Q_DECLARE_METATYPE(SMultiCfgParamList)
