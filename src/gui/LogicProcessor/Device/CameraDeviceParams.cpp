// CCameraDevice: access to camera features by name.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/CameraDeviceAccess.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"
#include "LogicProcessor/Core/Preferences.h"

#include "Pellor.h"

#include <QReadLocker>
#include <QRegularExpression>

#include <cinttypes>
#include <cstring>
#include <tuple>

using namespace Corvan::GenICam;

namespace {

// Copies at most size-1 bytes and terminates.
void copyText(char* dst, std::size_t size, const char* src)
{
    // strncpy writes no terminator when src has size-1 or more characters, so the zero fill
    // supplies it: with size 4, "abcdef" becomes "abc". A null src gives an empty text. size must
    // be at least 1, because size - 1 would wrap at 0.
    std::memset(dst, 0, size);
    if (src)
        std::strncpy(dst, src, size - 1);
}

// Returns an owning string. In calls such as withNode(local8(name).c_str(), ...) the temporary
// lives until the whole call has returned, so the pointer stays good throughout.
std::string local8(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

// ---------------------------------------------------------------- getValue

int CCameraDevice::getValue(const QString& name, SParamInfo& out)
{
    static const char* const op = "CCameraDevice::getValue";
    // Returns 0 on success and 1 on failure. out is filled stage by stage, so after a failure it
    // holds what was learned up to that point.
    if (name.isEmpty()) {
        LOG_ERROR("%s parameter is null.\n", op);
        return 1;
    }
    // Held until return, so that internalPtr cannot be exchanged by a holder of the write lock
    // while the node still works on it.
    QReadLocker lock(&d->m_cameraLock);
    const std::string featureName = local8(name);
    if (!internalConnected()) {
        LOG_ERROR("getValue %s get camera fail", featureName.c_str());
        return 1;
    }
    CInternalParameterNode node(d->internalPtr, featureName.c_str());
    // Key and name go in before the checks, so getGroupList can still show an entry for a child
    // whose read fails.
    copyText(out.cameraKey, sizeof(out.cameraKey), d->internalPtr->getKey());
    copyText(out.name, sizeof(out.name), featureName.c_str());
    // Cleared up front because the checks below may return early; a reused out would otherwise
    // keep flags from an earlier feature.
    out.writable = out.readable = out.available = false;

    int32_t visibility = 0;
    int32_t type = 0;
    // The results of these two reads are not decisive: the locals start at 0, and the type is
    // wanted in the error lines even for a node that fails the checks.
    node.getVisibility(visibility);
    node.getType(type);
    out.visibility = visibility;
    out.type = type;
    out.valid = node.isValid();
    if (!out.valid) {
        LOG_ERROR("%s parameter is not valid. [%s] %d", op, featureName.c_str(), type);
        return 1;
    }
    // The checks run from valid through available to readable, and each stops the call, so the log
    // names the first one that failed.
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
    // Recorded but not required: a read-only feature is still read successfully.
    out.writable = node.isWriteable();

    bool readOk = true;
    switch (type) {
    case PARAM_TYPE_INT: {
        int64_t value = 0;
        // A refused read leaves the old intValue in place and does not stop here; limits and unit
        // are still collected, and the failure is reported after the switch.
        readOk = node.getIntValue(value);
        if (readOk)
            out.intValue = value;
        // -1 stays in a field whose read was refused. Maximum and minimum are replaced together,
        // the increment on its own. A genuine limit of -1 looks the same.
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
        // The same -1 marking as for integers, though no increment is read for floats.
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
        // Leaves for the common failure report below; the entry list is of no use without a
        // current value.
        if (!readOk)
            break;
        out.enumValue = value;
        TVector<SEnumEntry> entries;
        // readOk speaks for the value alone, so a missing entry list has to return its own
        // failure. enumValue is already set by then.
        if (!node.getEnumEntry(entries)) {
            LOG_ERROR("%s get selection list failed. [%s]", op, featureName.c_str());
            return 1;
        }
        // Keeps the writes inside the fixed enumEntries array; entries past the limit are left out
        // of the list.
        const std::size_t count = std::min<std::size_t>(entries.size(), PARAM_MAX_ENUM_ENTRIES);
        out.enumCount = static_cast<int32_t>(count);
        // The memcpy calls below copy no terminator. They stop at PARAM_SYMBOL_LEN - 1, so the
        // last byte of each symbol stays the zero written here.
        std::memset(out.enumEntries, 0, sizeof(out.enumEntries));
        std::memset(out.enumSymbol, 0, sizeof(out.enumSymbol));
        for (std::size_t i = 0; i < count; ++i) {
            // The SDK record's symbol is a fixed array; never read past it.
            const std::size_t len = strnlen(entries[i].symbol, sizeof(entries[i].symbol));
            std::memcpy(out.enumEntries[i], entries[i].symbol, std::min<std::size_t>(len, PARAM_SYMBOL_LEN - 1));
        }
        // Searches the full SDK list and not the shortened copy, so the current symbol is found
        // even when its entry was cut off. The first match wins, and with no match enumSymbol
        // stays empty.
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
        // A length of PARAM_TEXT_LEN - 1 is the largest that still fits beside the terminator.
        // Beyond that the feature may hold more than stringValue can carry; this is logged, and
        // the call still succeeds with the text cut to size.
        if (maxLen > PARAM_TEXT_LEN - 1)
            LOG_ERROR("get featureString node value lenght is overflow %u. ", maxLen);
        break;
    }
    // Neither type has a value, so the attributes filled above are the whole result and the call
    // succeeds.
    case PARAM_TYPE_COMMAND:
    case PARAM_TYPE_CATEGORY:
        break;
    default:
        LOG_ERROR("%s parameter node type is invalid. [%s]\n", op, featureName.c_str());
        return 1;
    }
    // Common exit for the typed reads. The node is asked for its state again, so the line shows
    // the flags as they are after the failed read.
    if (!readOk) {
        LOG_ERROR("%s get node value failed. [%s]  [%d]  [%d]  [%d]", op, featureName.c_str(), node.isValid() ? 1 : 0,
                  node.isAvailable() ? 1 : 0, node.isReadable() ? 1 : 0);
        return 1;
    }
    return 0;
}

// The cache takes its own mutex and then the camera read lock, so do not call this while holding
// m_cameraLock; updateCombineImageFlags follows the same order.
SParamInfo CCameraDevice::getCachedProperty(const std::string& name)
{
    return d->m_cameraState->getProperty(name);
}

// Gives a null pointer without a connection or a name. A non-null result does not prove that the
// feature exists, so callers test isValid() themselves. The read lock ends with this call, and the
// node is used after it.
CInternalParameterNodePtr CCameraDevice::getParam(const char* name)
{
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected()) {
        LOG_ERROR("getParam get camera fail");
        return CInternalParameterNodePtr();
    }
    // Both handles have to be connected: the internal camera was tested above, the public device
    // here.
    if (!name || !*name || !d->m_ptrDevice || !d->m_ptrDevice->isConnected())
        return CInternalParameterNodePtr();
    return std::make_shared<CInternalParameterNode>(d->internalPtr, name);
}

// ---------------------------------------------------------------- node access

bool featureaccess::passes(const CInternalParameterNode& node, unsigned checks)
{
    // Each term reads "not asked for, or fulfilled". With NodeValid and NodeReadable a node that
    // is readable but unavailable passes, and checks of 0 let even an invalid node through, which
    // getParamType and isPropertyImplemented rely on.
    return (!(checks & CCameraDevice::NodeValid) || node.isValid()) &&
           (!(checks & CCameraDevice::NodeAvailable) || node.isAvailable()) &&
           (!(checks & CCameraDevice::NodeReadable) || node.isReadable()) &&
           (!(checks & CCameraDevice::NodeWritable) || node.isWriteable());
}

// A null text means the failure is not logged. Otherwise the feature name is put into the text:
// kNotWritable with the name "Gain" at error level gives "[ERROR] set param name: [Gain], fail by
// not writeable".
void featureaccess::logFailure(int level, const char* text, const char* function, const char* name)
{
    if (!text)
        return;
    std::string line(level == PELLOR_LEVEL_WARN ? "[WARN] " : "[ERROR] ");
    line += text;
    // Replaces the first placeholder by hand, so text is never used as a format string; a text
    // without one is logged as it stands.
    const std::size_t at = line.find("%s");
    if (at != std::string::npos)
        line.replace(at, 2, name ? name : "");
    // The finished line is passed as an argument, so a percent sign in a feature name is not taken
    // for a conversion.
    LOG_AT_FUNCTION(level, function, "%s", line.c_str());
}

namespace {
using Access = CCameraDevice::FeatureAccess;
using Name = CCameraDevice::FeatureName;
// Leaves out availability: with these checks an unavailable node still reaches the SDK read, whose
// result then decides.
constexpr unsigned kReadChecks = CCameraDevice::NodeValid | CCameraDevice::NodeReadable;
constexpr unsigned kFullReadChecks = kReadChecks | CCameraDevice::NodeAvailable;
constexpr unsigned kWriteChecks = CCameraDevice::NodeValid | CCameraDevice::NodeWritable;
constexpr const char* kNotReadable = "get param name1: [%s], fail by not readable";
constexpr const char* kNotWritable = "set param name: [%s], fail by not writeable";

// Integer and float reads share one pair of lines, as their callers know them.
constexpr Access kNumberRead{Name::Required, "getParaIntValue get camera fail", kFullReadChecks, PELLOR_LEVEL_WARN,
                             kNotReadable};
// The null text silences a failed check, as logFailure returns at once on it; the level of 0 is
// then without effect.
constexpr Access kBoolRead{Name::Required, "getParamBoolValue get camera fail", kReadChecks, 0, nullptr};
constexpr Access kEnumRead{Name::Required, "getParamEnumValue get camera fail", kReadChecks, 0, nullptr};
constexpr Access kStringRead{Name::Required, "getParamStringValue get camera fail", kReadChecks, 0, nullptr};
constexpr Access kDoubleWrite{Name::Required, "setParamDoubleValue get camera fail",
                              kWriteChecks | CCameraDevice::NodeAvailable, PELLOR_LEVEL_ERROR, kNotWritable};
// Unlike kDoubleWrite, this does not ask for availability, so an unavailable enum gets as far as
// the SDK write.
constexpr Access kEnumWrite{Name::Required, "setParamEnumValue get camera fail", kWriteChecks, 0, nullptr};

// For attribute queries the checks are the question itself, so each caller supplies its own set.
constexpr Access attribute(unsigned checks)
{
    return Access{Name::NullLogged, "getValueAttr %s get camera invalid", checks, 0, nullptr};
}

// Reads into zeroed locals and hands them to the caller only when the read succeeded.
template <typename... T, typename Read> bool readOut(Read&& read, T&... out)
{
    // Together the tuple and the late copy make a read all or nothing: if getIntMaxMin is refused,
    // the caller's max and min keep their former values.
    std::tuple<T...> values{};
    // values is passed as an lvalue, so apply hands the lambda references into the tuple and the
    // SDK writes straight into it.
    if (!std::apply(read, values))
        return false;
    std::tie(out...) = values;
    return true;
}

// The code an attribute read gives; 0 when the read fails.
template <typename T, typename Read> T codeOf(Read&& read)
{
    // The read's own result is dropped, so a refused read and a genuine code of 0 look alike to
    // the caller.
    T code = 0;
    read(code);
    return code;
}

// As a 32-bit int this is -2147483647, so it cannot be confused with the 0 that the two functions
// below return on success.
constexpr int kNoCamera = static_cast<int>(0x80000001u);

// Assigns value even when the read fails, unlike readOut, so callers have to go by the result and
// not by the text.
bool readString(CInternalParameterNode& node, QString& value)
{
    CString text;
    const bool ok = node.getStringValue(text);
    value = QString::fromLocal8Bit(text.c_str());
    return ok;
}
} // namespace

// No checks are asked for, so an invalid node also gives 0, with type set to 0 if the SDK refuses
// the read. kNoCamera is the result handed to withNode for when the lambda cannot run.
int CCameraDevice::getParamType(const char* name, int& type)
{
    static constexpr Access access{Name::NullAsEmpty, "getParamType get camera fail", 0, 0, nullptr};
    return withNode(name, access, PELLOR_FUNCTION_NAME, kNoCamera, [&](CInternalParameterNode& node) {
        type = codeOf<int32_t>([&](int32_t& c) { return node.getType(c); });
        return 0;
    });
}

// Follows getParamType: success means that the node was asked, not that it has a representation.
int CCameraDevice::getParamRepresentation(const char* name, unsigned& representation)
{
    static constexpr Access access{Name::NullAsEmpty, "getParamRepresentation get camera fail", 0, 0, nullptr};
    return withNode(name, access, PELLOR_FUNCTION_NAME, kNoCamera, [&](CInternalParameterNode& node) {
        representation = codeOf<uint32_t>([&](uint32_t& c) { return node.getRepresentation(c); });
        return 0;
    });
}

// ---------------------------------------------------------------- typed getters
// Each returns the SDK's read result: a refused read never passes for success.

bool CCameraDevice::getParamIntValue(const QString& name, int64_t& value)
{
    return withNode(local8(name).c_str(), kNumberRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](int64_t& v) { return node.getIntValue(v); }, value);
    });
}

// Maximum comes first, then minimum, as in the SDK call; readOut pairs them by position, so
// swapping the arguments would swap the limits without a compile error.
bool CCameraDevice::getParamIntMaxMin(const char* name, int64_t& max, int64_t& min)
{
    return withNode(name, kNumberRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](int64_t& a, int64_t& b) { return node.getIntMaxMin(a, b); }, max, min);
    });
}

bool CCameraDevice::getParamIntIncrement(const char* name, int64_t& inc)
{
    return withNode(name, kNumberRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](int64_t& v) { return node.getIntIncrement(v); }, inc);
    });
}

bool CCameraDevice::getParamDoubleValue(const QString& name, double& value)
{
    return withNode(local8(name).c_str(), kNumberRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](double& v) { return node.getFloatValue(v); }, value);
    });
}

bool CCameraDevice::getParamDoubleMaxMin(const char* name, double& max, double& min)
{
    return withNode(name, kNumberRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](double& a, double& b) { return node.getFloatMaxMin(a, b); }, max, min);
    });
}

bool CCameraDevice::getParamBoolValue(const QString& name, bool& value)
{
    return withNode(local8(name).c_str(), kBoolRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](bool& v) { return node.getBoolValue(v); }, value);
    });
}

// Gives the numeric value; the overload below gives the symbol.
bool CCameraDevice::getParamEnumValue(const char* name, uint64_t& value)
{
    return withNode(name, kEnumRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        return readOut([&](uint64_t& v) { return node.getEnumValue(v); }, value);
    });
}

// Needs two reads, the number first and then its symbol. If either is refused, symbol is left
// untouched.
bool CCameraDevice::getParamEnumValue(const QString& name, QString& symbol)
{
    return withNode(local8(name).c_str(), kEnumRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        uint64_t v = 0;
        CString text;
        if (!node.getEnumValue(v) || !node.getEnumSymbolByValue(v, text))
            return false;
        symbol = QString::fromLocal8Bit(text.c_str());
        return true;
    });
}

// Goes through readString, so value is overwritten even when false is returned.
bool CCameraDevice::getParamStringValue(const QString& name, QString& value)
{
    return withNode(local8(name).c_str(), kStringRead, PELLOR_FUNCTION_NAME, false,
                    [&](CInternalParameterNode& node) { return readString(node, value); });
}

// Fails if either the text or its length limit cannot be read, and by the second failure value has
// already been replaced. maxLength may be null.
bool CCameraDevice::getParamStringValue(const QString& name, QString& value, int* maxLength)
{
    return withNode(local8(name).c_str(), kStringRead, PELLOR_FUNCTION_NAME, false, [&](CInternalParameterNode& node) {
        uint32_t len = 0;
        if (!readString(node, value) || !node.getMaxStringLen(len))
            return false;
        // Clamped because an int cannot hold the upper half of the unsigned range: 4294967295
        // becomes 2147483647 and not -1.
        if (maxLength)
            *maxLength = static_cast<int>(std::min<uint32_t>(len, INT32_MAX));
        return true;
    });
}

// Appends to symbols without clearing it, so start with an empty list. Works on the public device
// handle, and false leaves the list unchanged.
bool CCameraDevice::getParamEnumList(const char* name, QStringList& symbols)
{
    const ICameraPtr camera = d->m_ptrDevice;
    if (!camera || !name)
        return false;
    CEnumNode node(camera, name);
    if (!node.isValid())
        return false;
    TVector<CString> list;
    // The conversion starts after the whole list has arrived, so a refused read adds no partial
    // result.
    if (!node.getEnumSymbolList(list))
        return false;
    for (const CString& s : list)
        symbols.append(QString::fromLocal8Bit(s.c_str()));
    return true;
}

// ---------------------------------------------------------------- setters

bool CCameraDevice::setParamIntValue(const char* name, int64_t value)
{
    // The internal connection is tested under the lock, while the write itself goes through the
    // public device handle.
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected())
        return false;
    return featureaccess::withWritable<CIntNode>(d->m_ptrDevice, name, kNotWritable, PELLOR_FUNCTION_NAME,
                                                 [&](CIntNode& node) { return node.setValue(value); });
}

// The one setter here built on kDoubleWrite, so the node also has to be available and a refused
// check is logged as an error.
bool CCameraDevice::setParamDoubleValue(const char* name, double value)
{
    return withNode(name, kDoubleWrite, PELLOR_FUNCTION_NAME, false,
                    [&](CInternalParameterNode& node) { return node.setFloatValue(value); });
}

bool CCameraDevice::setParamEnumValue(const char* name, const QString& symbol)
{
    // Taken outside the lambda so that the log line names this method; inside it, a function-name
    // macro would see the lambda's call operator.
    const char* function = PELLOR_FUNCTION_NAME;
    return withNode(name, kEnumWrite, function, false, [&](CInternalParameterNode& node) {
        // Local 8-bit encoding matches the way symbols are decoded in getParamEnumValue, so a
        // symbol read there can be written back here.
        const std::string s = local8(symbol);
        LOG_AT_FUNCTION(PELLOR_LEVEL_TRACE, function, "set param name: [%s], value:[%s]", name, s.c_str());
        return node.setEnumValueBySymbol(s.c_str());
    });
}

bool CCameraDevice::setParamEnumValue(const char* name, uint64_t value)
{
    const char* function = PELLOR_FUNCTION_NAME;
    return withNode(name, kEnumWrite, function, false, [&](CInternalParameterNode& node) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_TRACE, function, "set param name: [%s], value:[%" PRIu64 "}", name, value);
        // The number is not compared with the entry list here; the SDK's answer decides and is
        // returned.
        return node.setEnumValue(value);
    });
}

// The null argument is the place where setParamIntValue passes its not-writable text.
bool CCameraDevice::setParamBoolValue(const char* name, bool value)
{
    const char* function = PELLOR_FUNCTION_NAME;
    return featureaccess::withWritable<CBoolNode>(d->m_ptrDevice, name, nullptr, function, [&](CBoolNode& node) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_TRACE, function, "set param name: [%s], value:[%d}", name, value ? 1 : 0);
        return node.setValue(value);
    });
}

// true means that the SDK accepted the command. Both outcomes are logged, at info level.
bool CCameraDevice::setParamCmdValue(const char* name)
{
    const char* function = PELLOR_FUNCTION_NAME;
    return featureaccess::withWritable<CCmdNode>(d->m_ptrDevice, name, nullptr, function, [&](CCmdNode& node) {
        const bool ok = node.execute();
        LOG_AT_FUNCTION(PELLOR_LEVEL_INFO, function, ok ? "set param:%s .success!" : "set param:%s .failed!", name);
        return ok;
    });
}

bool CCameraDevice::setParamStringValue(const char* name, const QString& value)
{
    const char* function = PELLOR_FUNCTION_NAME;
    return featureaccess::withWritable<CStringNode>(d->m_ptrDevice, name, nullptr, function, [&](CStringNode& node) {
        const QByteArray utf8 = value.toUtf8();
        LOG_AT_FUNCTION(PELLOR_LEVEL_TRACE, function, "setParamStringValue set param name: [%s], value:[%s}", name,
                        utf8.constData());
        // The byte count is passed along, so the length does not have to be found from a
        // terminator. Text goes out as UTF-8 here, while enum symbols use the local encoding.
        return node.setValue(CString(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    });
}

// ---------------------------------------------------------------- attributes

bool CCameraDevice::isPropertyExist(const char* name)
{
    // The requested checks do the work: the lambda merely confirms that they passed, and the false
    // before it is the answer otherwise, also without a camera. The next three queries work the
    // same way.
    return withNode(name, attribute(NodeValid), PELLOR_FUNCTION_NAME, false, [](CInternalParameterNode&) { return true; });
}

bool CCameraDevice::isPropertyAvailable(const char* name)
{
    return withNode(name, attribute(NodeValid | NodeAvailable), PELLOR_FUNCTION_NAME, false,
                    [](CInternalParameterNode&) { return true; });
}

// Stricter than the bool, enum and string getters, which do not ask for availability, so false
// here does not mean that those reads must fail.
bool CCameraDevice::isPropertyReadable(const char* name)
{
    return withNode(name, attribute(kFullReadChecks), PELLOR_FUNCTION_NAME, false,
                    [](CInternalParameterNode&) { return true; });
}

// Also asks for availability, which setParamEnumValue does not.
bool CCameraDevice::isPropertyWriteable(const char* name)
{
    return withNode(name, attribute(kWriteChecks | NodeAvailable), PELLOR_FUNCTION_NAME, false,
                    [](CInternalParameterNode&) { return true; });
}

bool CCameraDevice::isPropertyImplemented(const char* name)
{
    const char* function = PELLOR_FUNCTION_NAME;
    // No checks are passed, so that the lambda can log an invalid node and an unimplemented one as
    // separate cases.
    return withNode(name, attribute(0), function, false, [&](CInternalParameterNode& node) {
        if (!node.isValid()) {
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] %s is not valid ", name);
            return false;
        }
        if (!node.isImplemented()) {
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] %s is not Implemented ", name);
            return false;
        }
        return true;
    });
}

bool CCameraDevice::isPropertyVisibility(const char* name)
{
    return withNode(name, attribute(NodeValid | NodeAvailable), PELLOR_FUNCTION_NAME, false,
                    [](CInternalParameterNode& node) {
                        // Visibility counts as given for levels below eVisibilityInvisible.
                        // Starting at that level, together with the tested read result, makes a
                        // refused read count as not visible.
                        int32_t visibility = eVisibilityInvisible;
                        return node.getVisibility(visibility) && visibility < eVisibilityInvisible;
                    });
}

// Makes the same three tests that cacheFeatureSupport uses for its probes. Without a connection
// getParam gives a null node and the answer is false.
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
    // The camera is fetched without holding m_cameraLock here, because getValue takes the read
    // lock for each child; nested read locks on a non-recursive QReadWriteLock can deadlock once a
    // writer is waiting.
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
        // getValue fills just the fields of the feature's type and may return early, so the rest
        // has to start at zero. This requires SParamInfo to stay plain data without constructors
        // or owning members.
        std::memset(&info, 0, sizeof(info));
        // The result is ignored on purpose of completeness: every child gets an entry. An
        // unavailable child, for instance, keeps its name and type with available false, so
        // readers of out must look at the flags first.
        getValue(QString::fromLocal8Bit(child.c_str()), info);
        out.push_back(info);
    }
    return 0;
}

// Collects names without reading values, so one hold of the read lock covers the whole call.
// Unlike getGroupList it insists that the node is a category.
bool CCameraDevice::getGroupChildList(const QString& group, std::vector<std::string>& out)
{
    const std::string g = local8(group);
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_ERROR("getGroupChildList get invalid %s", g.c_str());
        return false;
    }
    CInternalParameterNode node(d->internalPtr, g.c_str());
    if (!node.isValid()) {
        LOG_ERROR("getGroupChildList get invalid %s", g.c_str());
        return false;
    }
    int32_t type = 0;
    // A type that cannot be read counts as not being a group.
    if (!node.getType(type) || type != PARAM_TYPE_CATEGORY) {
        LOG_ERROR("getGroupChildList get %s is not group", g.c_str());
        return false;
    }
    TVector<CString> children;
    if (!node.getChildren(children))
        return false;
    // Appends after everything has succeeded, so false leaves out as it was.
    out.insert(out.end(), children.begin(), children.end());
    return true;
}

// ---------------------------------------------------------------- cache, names

QString CCameraDevice::getConfigEnableName() const
{
    return QString::fromStdString(d->m_cameraState->getConfigEnableName());
}

QString CCameraDevice::getMatrixCodeConfigEnableName() const
{
    return QString::fromStdString(d->m_cameraState->getMatrixCodeConfigEnableName());
}

// saveUserSet and restoreDefaultConfig choose their sequence by this code: up to 2 they work
// through UserSetSelector, above 2 they do not.
int CCameraDevice::getDeviceVersionCode() const
{
    return d->m_cameraState->getVersionCode();
}

QString CCameraDevice::getDeviceIdentification() const
{
    return d->m_cameraState->getDeviceIdentification();
}

namespace {
// Language code 1 selects English; any other code, or no configuration object, gives false.
bool configuredEnglish()
{
    CConfiguration* config = CConfiguration::instance();
    return config && config->languageCode == 1;
}
} // namespace

// forceEnglish overrides the configuration. The language is looked up on every call, so a changed
// setting applies from the next one.
QString CCameraDevice::translateName(const QString& key, bool forceEnglish) const
{
    return d->m_translator->getFeatureText(key, forceEnglish || configuredEnglish());
}

QString CCameraDevice::translateChildName(const QString& parentKey, const QString& childKey, bool forceEnglish) const
{
    return d->m_translator->getEnumEntryText(parentKey, childKey, forceEnglish || configuredEnglish());
}

// ---------------------------------------------------------------- value texts

bool CCameraDevice::readValueText(const std::string& name, std::string& text)
{
    if (name.empty())
        return false;
    // Held across getParamValueString as well, which works on the given node and takes no lock of
    // its own.
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected())
        return false;
    CInternalParameterNode node(d->internalPtr, name.c_str());
    int32_t type = 0;
    // Commands are turned away because they have no value. Validity comes first, before the node
    // is asked for anything else.
    if (!node.isValid() || !node.isReadable() || !node.getType(type) || type == PARAM_TYPE_COMMAND)
        return false;
    return getParamValueString(node, text);
}

// Turns the current value into plain text. On failure text keeps its former content, and the
// caller is expected to have made sure that the node is readable.
bool getParamValueString(CInternalParameterNode& node, std::string& text)
{
    int32_t type = 0;
    node.getType(type);
    // A 64-bit integer needs at most 20 characters. A very large float printed with %f can be
    // longer, and snprintf then cuts it to 63 characters and the terminator.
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
            // Always six decimals: 0.5 becomes "0.500000", and smaller digits are rounded away.
            std::snprintf(buffer, sizeof(buffer), "%f", v);
            text = buffer;
        }
        break;
    }
    case PARAM_TYPE_ENUM: {
        uint64_t v = 0;
        ok = node.getEnumValue(v);
        if (ok) {
            // Gives the number and not the symbol: an entry with value 2 becomes "2".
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
        // A type without a text form counts as success and leaves text unchanged, so pass in an
        // empty string to recognise this case.
        return true;
    }
    if (!ok) {
        // The name is fetched on the failure path alone, as the caller hands over a node without
        // its name.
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
    // An unknown code gives an empty string. find is used because operator[] would insert, which a
    // const map does not allow.
    return it == names.end() ? std::string() : it->second;
}

// Walks the tree below start and files each leaf under its selectors: a leaf "Gain" with the
// selector "GainSelector" ends up in selected["GainSelector"]. Results are added to what the map
// already holds. Without a device, a camera or a start name it stays unchanged.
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
    // Also ends the walk if groups refer back to each other, since a name is expanded once at
    // most.
    std::set<CString> seen;
    while (!stack.empty()) {
        const CString name = stack.back();
        stack.pop_back();
        if (!seen.insert(name).second)
            continue;
        CInternalParameterNode node(camera, name.c_str());
        TVector<CString> children;
        // A node whose children cannot be read, or that has none, is treated as a leaf; groups are
        // expanded and their own selectors are not asked for.
        if (node.getChildren(children) && !children.empty()) {
            // Pushed in reverse so that the stack returns them in order: children A, B, C go on as
            // C, B, A, and A is visited next.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(*it);
            continue;
        }
        TVector<CString> selectors;
        if (!node.getSelectorsName(selectors))
            continue;
        // A feature with several selectors is entered under each of them, and the set absorbs
        // duplicates from repeated calls.
        for (const CString& selector : selectors)
            selected[selector].insert(name);
    }
}

// Case-sensitive test on the start of the name; null counts as not filtered. "GevCurrentIPAddress"
// matches, while "ChunkData" alone does not, as at least one more character has to follow the
// prefix.
bool isFilteredFeatureName(const char* name)
{
    if (!name)
        return false;
    // Static, so the pattern is compiled on the first call and reused afterwards.
    static const QRegularExpression filter(QStringLiteral("^(Gev(Current|Persistent)|ChunkData).+$"));
    return filter.match(QString::fromLocal8Bit(name)).hasMatch();
}
