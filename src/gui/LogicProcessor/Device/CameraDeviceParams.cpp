// CCameraDevice: access to camera features by name.
#include "LogicProcessor/Device/CameraDevice.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"
#include "LogicProcessor/Core/Preferences.h"

#include "Pellor.h"

#include <QReadLocker>
#include <QRegularExpression>

#include <cinttypes>
#include <cstring>

using namespace Corvan::GenICam;

namespace {

// Copies at most size-1 bytes and terminates.
void copyText(char* dst, std::size_t size, const char* src)
{
    std::memset(dst, 0, size);
    if (src)
        std::strncpy(dst, src, size - 1);
}

std::string local8(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

// ---------------------------------------------------------------- getValue

int CCameraDevice::getValue(const QString& name, SParamInfo& out)
{
    static const char* const op = "CCameraDevice::getValue";
    if (name.isEmpty()) {
        LOG_ERROR("%s parameter is null.\n", op);
        return 1;
    }
    QReadLocker lock(&m_cameraLock);
    const std::string featureName = local8(name);
    if (!internalConnected()) {
        LOG_ERROR("getValue %s get camera fail", featureName.c_str());
        return 1;
    }
    CInternalParameterNode node(internalPtr, featureName.c_str());
    copyText(out.cameraKey, sizeof(out.cameraKey), internalPtr->getKey());
    copyText(out.name, sizeof(out.name), featureName.c_str());
    out.writable = out.readable = out.available = false;

    int32_t visibility = 0;
    int32_t type = 0;
    node.getVisibility(visibility);
    node.getType(type);
    out.visibility = visibility;
    out.type = type;
    out.valid = node.isValid();
    if (!out.valid) {
        LOG_ERROR("%s parameter is not valid. [%s] %d", op, featureName.c_str(), type);
        return 1;
    }
    out.available = node.isAvailable();
    if (!out.available) {
        LOG_ERROR("%s parameter is not available. [%s] %d", op, featureName.c_str(), type);
        return 1;
    }
    out.readable = node.isReadable();
    if (!out.readable) {
        LOG_ERROR("%s parameter is not readable. [%s] %d", op, featureName.c_str(), type);
        return 1;
    }
    out.writable = node.isWriteable();

    bool readOk = true;
    switch (type) {
    case PARAM_TYPE_INT: {
        int64_t value = 0;
        readOk = node.getIntValue(value);
        if (readOk)
            out.intValue = value;
        out.intMin = out.intMax = out.intInc = -1;
        int64_t max = 0, min = 0, inc = 0;
        if (node.getIntMaxMin(max, min)) {
            out.intMax = max;
            out.intMin = min;
        }
        if (node.getIntIncrement(inc))
            out.intInc = inc;
        CString unit;
        node.getUnit(unit);
        copyText(out.intUnit, sizeof(out.intUnit), unit.c_str());
        break;
    }
    case PARAM_TYPE_FLOAT: {
        double value = 0;
        readOk = node.getFloatValue(value);
        if (readOk)
            out.floatValue = value;
        out.floatMax = out.floatMin = -1.0;
        double max = 0, min = 0;
        if (node.getFloatMaxMin(max, min)) {
            out.floatMax = max;
            out.floatMin = min;
        }
        CString unit;
        node.getUnit(unit);
        copyText(out.floatUnit, sizeof(out.floatUnit), unit.c_str());
        break;
    }
    case PARAM_TYPE_ENUM: {
        uint64_t value = 0;
        readOk = node.getEnumValue(value);
        if (!readOk)
            break;
        out.enumValue = value;
        TVector<SEnumEntry> entries;
        if (!node.getEnumEntry(entries)) {
            LOG_ERROR("%s get selection list failed. [%s]", op, featureName.c_str());
            return 1;
        }
        const std::size_t count = std::min<std::size_t>(entries.size(), PARAM_MAX_ENUM_ENTRIES);
        out.enumCount = static_cast<int32_t>(count);
        std::memset(out.enumEntries, 0, sizeof(out.enumEntries));
        std::memset(out.enumSymbol, 0, sizeof(out.enumSymbol));
        for (std::size_t i = 0; i < count; ++i) {
            // The SDK record's symbol is a fixed array; never read past it.
            const std::size_t len = strnlen(entries[i].symbol, sizeof(entries[i].symbol));
            std::memcpy(out.enumEntries[i], entries[i].symbol, std::min<std::size_t>(len, PARAM_SYMBOL_LEN - 1));
        }
        for (const SEnumEntry& entry : entries) {
            if (entry.value == value) {
                const std::size_t len = strnlen(entry.symbol, sizeof(entry.symbol));
                std::memcpy(out.enumSymbol, entry.symbol, std::min<std::size_t>(len, PARAM_SYMBOL_LEN - 1));
                break;
            }
        }
        break;
    }
    case PARAM_TYPE_BOOL: {
        bool value = false;
        readOk = node.getBoolValue(value);
        if (readOk)
            out.boolValue = value;
        break;
    }
    case PARAM_TYPE_STRING: {
        CString value;
        readOk = node.getStringValue(value);
        if (readOk)
            copyText(out.stringValue, sizeof(out.stringValue), value.c_str());
        uint32_t maxLen = 0;
        node.getMaxStringLen(maxLen);
        out.stringMaxLen = maxLen;
        if (maxLen > PARAM_TEXT_LEN - 1)
            LOG_ERROR("get featureString node value lenght is overflow %u. ", maxLen);
        break;
    }
    case PARAM_TYPE_COMMAND:
    case PARAM_TYPE_CATEGORY:
        break;
    default:
        LOG_ERROR("%s parameter node type is invalid. [%s]\n", op, featureName.c_str());
        return 1;
    }
    if (!readOk) {
        LOG_ERROR("%s get node value failed. [%s]  [%d]  [%d]  [%d]", op, featureName.c_str(), node.isValid() ? 1 : 0,
                  node.isAvailable() ? 1 : 0, node.isReadable() ? 1 : 0);
        return 1;
    }
    return 0;
}

SParamInfo CCameraDevice::getCachedProperty(const std::string& name)
{
    return m_cameraState->getProperty(name);
}

CInternalParameterNodePtr CCameraDevice::getParam(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected()) {
        LOG_ERROR("getParam get camera fail");
        return CInternalParameterNodePtr();
    }
    if (!name || !*name || !m_ptrDevice || !m_ptrDevice->isConnected())
        return CInternalParameterNodePtr();
    return std::make_shared<CInternalParameterNode>(internalPtr, name);
}

int CCameraDevice::getParamType(const char* name, int& type)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected()) {
        LOG_ERROR("getParamType get camera fail");
        return static_cast<int>(0x80000001u);
    }
    CInternalParameterNode node(internalPtr, name ? name : "");
    int32_t code = 0;
    node.getType(code);
    type = code;
    return 0;
}

int CCameraDevice::getParamRepresentation(const char* name, unsigned& representation)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected()) {
        LOG_ERROR("getParamRepresentation get camera fail");
        return static_cast<int>(0x80000001u);
    }
    CInternalParameterNode node(internalPtr, name ? name : "");
    uint32_t rep = 0;
    node.getRepresentation(rep);
    representation = rep;
    return 0;
}

// ---------------------------------------------------------------- typed getters
// Each returns the SDK's read result: a refused read never passes for success.

namespace {
bool readableNode(const CInternalParameterNode& node)
{
    return node.isValid() && node.isAvailable() && node.isReadable();
}
} // namespace

bool CCameraDevice::getParamIntValue(const QString& name, int64_t& value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || name.isEmpty()) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    if (!readableNode(node)) {
        LOG_WARN("get param name1: [%s], fail by not readable", n.c_str());
        return false;
    }
    int64_t v = 0;
    if (!node.getIntValue(v))
        return false;
    value = v;
    return true;
}

bool CCameraDevice::getParamIntMaxMin(const char* name, int64_t& max, int64_t& min)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!readableNode(node)) {
        LOG_WARN("get param name1: [%s], fail by not readable", name);
        return false;
    }
    int64_t a = 0, b = 0;
    if (!node.getIntMaxMin(a, b))
        return false;
    max = a;
    min = b;
    return true;
}

bool CCameraDevice::getParamIntIncrement(const char* name, int64_t& inc)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!readableNode(node)) {
        LOG_WARN("get param name1: [%s], fail by not readable", name);
        return false;
    }
    int64_t v = 0;
    if (!node.getIntIncrement(v))
        return false;
    inc = v;
    return true;
}

bool CCameraDevice::getParamDoubleValue(const QString& name, double& value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || name.isEmpty()) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    if (!readableNode(node)) {
        LOG_WARN("get param name1: [%s], fail by not readable", n.c_str());
        return false;
    }
    double v = 0;
    if (!node.getFloatValue(v))
        return false;
    value = v;
    return true;
}

bool CCameraDevice::getParamDoubleMaxMin(const char* name, double& max, double& min)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!readableNode(node)) {
        LOG_WARN("get param name1: [%s], fail by not readable", name);
        return false;
    }
    double a = 0, b = 0;
    if (!node.getFloatMaxMin(a, b))
        return false;
    max = a;
    min = b;
    return true;
}

bool CCameraDevice::getParamBoolValue(const QString& name, bool& value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || name.isEmpty()) {
        LOG_ERROR("getParamBoolValue get camera fail");
        return false;
    }
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    if (!node.isValid() || !node.isReadable())
        return false;
    bool v = false;
    if (!node.getBoolValue(v))
        return false;
    value = v;
    return true;
}

bool CCameraDevice::getParamEnumValue(const char* name, uint64_t& value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParamEnumValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!node.isValid() || !node.isReadable())
        return false;
    uint64_t v = 0;
    if (!node.getEnumValue(v))
        return false;
    value = v;
    return true;
}

bool CCameraDevice::getParamEnumValue(const QString& name, QString& symbol)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || name.isEmpty()) {
        LOG_ERROR("getParamEnumValue get camera fail");
        return false;
    }
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    if (!node.isValid() || !node.isReadable())
        return false;
    uint64_t v = 0;
    CString text;
    if (!node.getEnumValue(v) || !node.getEnumSymbolByValue(v, text))
        return false;
    symbol = QString::fromLocal8Bit(text.c_str());
    return true;
}

bool CCameraDevice::getParamStringValue(const QString& name, QString& value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || name.isEmpty()) {
        LOG_ERROR("getParamStringValue get camera fail");
        return false;
    }
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    if (!node.isValid() || !node.isReadable())
        return false;
    CString text;
    const bool ok = node.getStringValue(text);
    value = QString::fromLocal8Bit(text.c_str());
    return ok;
}

bool CCameraDevice::getParamStringValue(const QString& name, QString& value, int* maxLength)
{
    QReadLocker lock(&m_cameraLock);
    if (!getParamStringValue(name, value))
        return false;
    const std::string n = local8(name);
    CInternalParameterNode node(internalPtr, n.c_str());
    uint32_t len = 0;
    if (!node.getMaxStringLen(len))
        return false;
    if (maxLength)
        *maxLength = static_cast<int>(std::min<uint32_t>(len, INT32_MAX));
    return true;
}

bool CCameraDevice::getParamEnumList(const char* name, QStringList& symbols)
{
    const ICameraPtr camera = m_ptrDevice;
    if (!camera || !name)
        return false;
    CEnumNode node(camera, name);
    if (!node.isValid())
        return false;
    TVector<CString> list;
    if (!node.getEnumSymbolList(list))
        return false;
    for (const CString& s : list)
        symbols.append(QString::fromLocal8Bit(s.c_str()));
    return true;
}

// ---------------------------------------------------------------- setters

bool CCameraDevice::setParamIntValue(const char* name, int64_t value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !m_ptrDevice || !name)
        return false;
    CIntNode node(m_ptrDevice, name);
    if (!node.isValid() || !node.isWriteable()) {
        LOG_ERROR("set param name: [%s], fail by not writeable", name);
        return false;
    }
    return node.setValue(value);
}

bool CCameraDevice::setParamDoubleValue(const char* name, double value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!node.isValid() || !node.isAvailable() || !node.isWriteable()) {
        LOG_ERROR("set param name: [%s], fail by not writeable", name);
        return false;
    }
    return node.setFloatValue(value);
}

bool CCameraDevice::setParamEnumValue(const char* name, const QString& symbol)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("setParamEnumValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!node.isValid() || !node.isWriteable())
        return false;
    const std::string s = local8(symbol);
    LOG_AT(PELLOR_LEVEL_TRACE, "set param name: [%s], value:[%s]", name, s.c_str());
    return node.setEnumValueBySymbol(s.c_str());
}

bool CCameraDevice::setParamEnumValue(const char* name, uint64_t value)
{
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected() || !name || !*name) {
        LOG_ERROR("getParaIntValue get camera fail");
        return false;
    }
    CInternalParameterNode node(internalPtr, name);
    if (!node.isValid() || !node.isWriteable())
        return false;
    LOG_AT(PELLOR_LEVEL_TRACE, "set param name: [%s], value:[%" PRIu64 "}", name, value);
    return node.setEnumValue(value);
}

bool CCameraDevice::setParamBoolValue(const char* name, bool value)
{
    const ICameraPtr camera = m_ptrDevice;
    if (!camera || !name)
        return false;
    CBoolNode node(camera, name);
    if (!node.isValid() || !node.isWriteable())
        return false;
    LOG_AT(PELLOR_LEVEL_TRACE, "set param name: [%s], value:[%d}", name, value ? 1 : 0);
    return node.setValue(value);
}

bool CCameraDevice::setParamCmdValue(const char* name)
{
    const ICameraPtr camera = m_ptrDevice;
    if (!camera || !name)
        return false;
    CCmdNode node(camera, name);
    if (!node.isValid() || !node.isWriteable())
        return false;
    const bool ok = node.execute();
    if (ok)
        LOG_AT(PELLOR_LEVEL_INFO, "set param:%s .success!", name);
    else
        LOG_AT(PELLOR_LEVEL_INFO, "set param:%s .failed!", name);
    return ok;
}

bool CCameraDevice::setParamStringValue(const char* name, const QString& value)
{
    const ICameraPtr camera = m_ptrDevice;
    if (!camera || !name)
        return false;
    CStringNode node(camera, name);
    if (!node.isValid() || !node.isWriteable())
        return false;
    const QByteArray utf8 = value.toUtf8();
    LOG_AT(PELLOR_LEVEL_TRACE, "setParamStringValue set param name: [%s], value:[%s}", name, utf8.constData());
    return node.setValue(CString(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// ---------------------------------------------------------------- attributes

#define CHECK_ATTR_ARGS(name)                                                                                         \
    do {                                                                                                              \
        if (!(name)) {                                                                                                \
            LOG_ERROR("%s parameter is null.\n", PELLOR_FUNCTION_NAME);                                               \
            return false;                                                                                             \
        }                                                                                                             \
        if (!internalConnected()) {                                                                                   \
            LOG_ERROR("getValueAttr %s get camera invalid", name);                                                    \
            return false;                                                                                             \
        }                                                                                                             \
    } while (0)

bool CCameraDevice::isPropertyExist(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    return CInternalParameterNode(internalPtr, name).isValid();
}

bool CCameraDevice::isPropertyAvailable(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    CInternalParameterNode node(internalPtr, name);
    return node.isValid() && node.isAvailable();
}

bool CCameraDevice::isPropertyReadable(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    CInternalParameterNode node(internalPtr, name);
    return node.isValid() && node.isAvailable() && node.isReadable();
}

bool CCameraDevice::isPropertyWriteable(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    CInternalParameterNode node(internalPtr, name);
    return node.isValid() && node.isAvailable() && node.isWriteable();
}

bool CCameraDevice::isPropertyImplemented(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    CInternalParameterNode node(internalPtr, name);
    if (!node.isValid()) {
        LOG_ERROR("%s is not valid ", name);
        return false;
    }
    if (!node.isImplemented()) {
        LOG_ERROR("%s is not Implemented ", name);
        return false;
    }
    return true;
}

bool CCameraDevice::isPropertyVisibility(const char* name)
{
    QReadLocker lock(&m_cameraLock);
    CHECK_ATTR_ARGS(name);
    CInternalParameterNode node(internalPtr, name);
    int32_t visibility = eVisibilityInvisible;
    return node.isValid() && node.isAvailable() && node.getVisibility(visibility) && visibility < eVisibilityInvisible;
}

bool CCameraDevice::isParamReadable(const QString& name)
{
    const std::string n = local8(name);
    CInternalParameterNodePtr node = getParam(n.c_str());
    return node && node->isValid() && node->isReadable() && node->isAvailable();
}

// ---------------------------------------------------------------- category tree

int CCameraDevice::getGroupList(const QString& group, std::vector<SParamInfo>& out)
{
    const std::string g = local8(group);
    CInternalCameraPtr camera = getInternalCamera();
    if (!camera) {
        LOG_ERROR("CameraProperty getGroupList get property node failed, %s", g.c_str());
        return 1;
    }
    CInternalParameterNode node(camera, g.c_str());
    TVector<CString> children;
    if (!node.isValid() || !node.getChildren(children)) {
        LOG_ERROR("CameraProperty getGroupList get property node failed, %s", g.c_str());
        return 1;
    }
    for (const CString& child : children) {
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        getValue(QString::fromLocal8Bit(child.c_str()), info);
        out.push_back(info);
    }
    return 0;
}

bool CCameraDevice::getGroupChildList(const QString& group, std::vector<std::string>& out)
{
    const std::string g = local8(group);
    QReadLocker lock(&m_cameraLock);
    if (!internalPtr) {
        LOG_ERROR("getGroupChildList get invalid %s", g.c_str());
        return false;
    }
    CInternalParameterNode node(internalPtr, g.c_str());
    if (!node.isValid()) {
        LOG_ERROR("getGroupChildList get invalid %s", g.c_str());
        return false;
    }
    int32_t type = 0;
    if (!node.getType(type) || type != PARAM_TYPE_CATEGORY) {
        LOG_ERROR("getGroupChildList get %s is not group", g.c_str());
        return false;
    }
    TVector<CString> children;
    if (!node.getChildren(children))
        return false;
    out.insert(out.end(), children.begin(), children.end());
    return true;
}

// ---------------------------------------------------------------- cache, names

QString CCameraDevice::getConfigEnableName() const
{
    return QString::fromStdString(m_cameraState->getConfigEnableName());
}

QString CCameraDevice::getMatrixCodeConfigEnableName() const
{
    return QString::fromStdString(m_cameraState->getMatrixCodeConfigEnableName());
}

int CCameraDevice::getDeviceVersionCode() const
{
    return m_cameraState->getVersionCode();
}

QString CCameraDevice::getDeviceIdentification() const
{
    return m_cameraState->getDeviceIdentification();
}

namespace {
bool configuredEnglish()
{
    CConfiguration* config = CConfiguration::instance();
    return config && config->languageCode == 1;
}
} // namespace

QString CCameraDevice::translateName(const QString& key, bool forceEnglish) const
{
    return m_translator->getFeatureText(key, forceEnglish || configuredEnglish());
}

QString CCameraDevice::translateChildName(const QString& parentKey, const QString& childKey, bool forceEnglish) const
{
    return m_translator->getEnumEntryText(parentKey, childKey, forceEnglish || configuredEnglish());
}

// ---------------------------------------------------------------- value texts

bool CCameraDevice::readValueText(const std::string& name, std::string& text)
{
    if (name.empty())
        return false;
    QReadLocker lock(&m_cameraLock);
    if (!internalConnected())
        return false;
    CInternalParameterNode node(internalPtr, name.c_str());
    int32_t type = 0;
    if (!node.isValid() || !node.isReadable() || !node.getType(type) || type == PARAM_TYPE_COMMAND)
        return false;
    return getParamValueString(node, text);
}

bool getParamValueString(CInternalParameterNode& node, std::string& text)
{
    int32_t type = 0;
    node.getType(type);
    char buffer[64];
    bool ok = true;
    switch (type) {
    case PARAM_TYPE_INT: {
        int64_t v = 0;
        ok = node.getIntValue(v);
        if (ok) {
            std::snprintf(buffer, sizeof(buffer), "%" PRId64, v);
            text = buffer;
        }
        break;
    }
    case PARAM_TYPE_FLOAT: {
        double v = 0;
        ok = node.getFloatValue(v);
        if (ok) {
            std::snprintf(buffer, sizeof(buffer), "%f", v);
            text = buffer;
        }
        break;
    }
    case PARAM_TYPE_ENUM: {
        uint64_t v = 0;
        ok = node.getEnumValue(v);
        if (ok) {
            std::snprintf(buffer, sizeof(buffer), "%" PRIu64, v);
            text = buffer;
        }
        break;
    }
    case PARAM_TYPE_BOOL: {
        bool v = false;
        ok = node.getBoolValue(v);
        if (ok)
            text = v ? "1" : "0";
        break;
    }
    case PARAM_TYPE_STRING: {
        CString v;
        ok = node.getStringValue(v);
        if (ok)
            text = v;
        break;
    }
    default:
        return true;
    }
    if (!ok) {
        CString name;
        node.getName(name);
        LOG_AT(PELLOR_LEVEL_INFO, "Get param[%s] value from camera failed.\n", name.c_str());
    }
    return ok;
}

std::string getParamTypeName(int typeCode)
{
    static const std::map<int, std::string> names = {
        {PARAM_TYPE_INT, "int"},         {PARAM_TYPE_FLOAT, "float"},   {PARAM_TYPE_ENUM, "enum"},
        {PARAM_TYPE_BOOL, "bool"},       {PARAM_TYPE_STRING, "string"}, {PARAM_TYPE_COMMAND, "command"},
        {PARAM_TYPE_CATEGORY, "group"},
    };
    auto it = names.find(typeCode);
    return it == names.end() ? std::string() : it->second;
}

void collectSelectedFeatures(CCameraDevice* device, CInternalParameterNode& start, SelectedFeatureMap& selected)
{
    const CInternalCameraPtr camera = device ? device->getInternalCamera() : CInternalCameraPtr();
    if (!camera)
        return;
    CString startName;
    if (!start.getName(startName))
        return;
    // Depth-first; a name already walked is not walked again (the tree may share nodes).
    std::vector<CString> stack{startName};
    std::set<CString> seen;
    while (!stack.empty()) {
        const CString name = stack.back();
        stack.pop_back();
        if (!seen.insert(name).second)
            continue;
        CInternalParameterNode node(camera, name.c_str());
        TVector<CString> children;
        if (node.getChildren(children) && !children.empty()) {
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(*it);
            continue;
        }
        TVector<CString> selectors;
        if (!node.getSelectorsName(selectors))
            continue;
        for (const CString& selector : selectors)
            selected[selector].insert(name);
    }
}

bool isFilteredFeatureName(const char* name)
{
    if (!name)
        return false;
    static const QRegularExpression filter(QStringLiteral("^(Gev(Current|Persistent)|ChunkData).+$"));
    return filter.match(QString::fromLocal8Bit(name)).hasMatch();
}
