/*
 * Gives typed access to a camera's features by name, in two layers. CInternalParameterNode asks
 * the camera's device for a node's description or value, checks that the node's type suits the
 * call where that matters, and copies out the field wanted. CNodeBase and the typed nodes build
 * such an object for each call and forward to it. Nothing read from the device is kept between
 * calls, so two calls in a row may see different states. Failure is a false return, and the
 * refusals made here also set the last error; output arguments are written only after the checks
 * have passed.
 */
#include "Ostrakam/ParameterNode.h"
#include "Ostrakam/Backend.h"

#include <cstring>

namespace Corvan {
namespace GenICam {

using Backend::SNodeInfo;
using Backend::SNodeValue;
using Infra::setLastError;

namespace {
// The result is always false, which lets a failed check record its error and leave a bool method
// in one statement.
bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}
} // namespace

// Fetches the node's description into a local named by the argument, or leaves the enclosing
// method with false. It holds several statements and hidden returns, so it belongs at the top
// level of a method returning bool, not under an unbraced if. A missing camera sets an error here;
// when the device's lookup fails, this only passes the false on.
#define NODE_INFO(info)                                                                                 \
    SNodeInfo info;                                                                                     \
    if (!m_camera)                                                                                      \
        return refuse(eErrNotFound, "no camera");                                                       \
    if (!m_camera->device()->nodeInfo(m_name, info))                                                    \
        return false

// A null name becomes the empty name, as a string must not be built from a null pointer. Neither
// camera nor name is checked here: each call does that for itself.
CInternalParameterNode::CInternalParameterNode(const CInternalCameraPtr& camera, const char* name)
    : m_camera(camera), m_name(name ? name : "")
{
}

// The lookup is the whole test: reaching the return means there is a camera and its device found
// the name. The type is not compared, which is what CNodeBase::isValid adds.
bool CInternalParameterNode::isValid() const { NODE_INFO(info); return true; }
// In this and the flag queries below, false means either that the flag is clear or that the lookup
// failed; isValid tells the two apart.
bool CInternalParameterNode::isImplemented() const { NODE_INFO(info); return info.implemented; }
bool CInternalParameterNode::isAvailable() const { NODE_INFO(info); return info.available; }
bool CInternalParameterNode::isReadable() const { NODE_INFO(info); return info.readable; }
bool CInternalParameterNode::isWriteable() const { NODE_INFO(info); return info.writable; }
bool CInternalParameterNode::isStreamable() const { NODE_INFO(info); return info.streamable; }

bool CInternalParameterNode::getVisibility(int32_t& v) const { NODE_INFO(info); v = info.visibility; return true; }
bool CInternalParameterNode::getType(int32_t& t) const { NODE_INFO(info); t = info.type; return true; }
bool CInternalParameterNode::getRepresentation(uint32_t& r) const
{
    NODE_INFO(info);
    // The type is checked before the output is written, so the caller's variable keeps its value
    // on a refusal.
    if (info.type != eFeatureInt && info.type != eFeatureFloat)
        return refuse(eErrWrongType, m_name + ": representation applies to numbers only");
    r = info.representation;
    return true;
}
bool CInternalParameterNode::getNameSpace(int32_t& n) const { NODE_INFO(info); n = info.nameSpace; return true; }
bool CInternalParameterNode::getName(CString& n) const { NODE_INFO(info); n = info.name; return true; }
bool CInternalParameterNode::getDisplayName(CString& n) const { NODE_INFO(info); n = info.displayName; return true; }
bool CInternalParameterNode::getDescription(CString& t) const { NODE_INFO(info); t = info.description; return true; }
bool CInternalParameterNode::getToolTip(CString& t) const { NODE_INFO(info); t = info.toolTip; return true; }
bool CInternalParameterNode::getUnit(CString& u) const
{
    NODE_INFO(info);
    if (info.type != eFeatureInt && info.type != eFeatureFloat)
        return refuse(eErrWrongType, m_name + ": unit applies to numbers only");
    u = info.unit;
    return true;
}
bool CInternalParameterNode::getChildren(TVector<CString>& c) const
{
    NODE_INFO(info);
    if (info.type != eFeatureCategory)
        return refuse(eErrWrongType, m_name + " is not a category");
    c = info.children;
    return true;
}
bool CInternalParameterNode::getSelectorsName(TVector<CString>& s) const { NODE_INFO(info); s = info.selectors; return true; }

namespace {
// Common path of the typed getters. The type must match exactly, with no conversion: an integer
// node read as a float is refused. The value goes into a local first, so `v` is unchanged on every
// failure.
bool readValue(const CInternalCameraPtr& camera, const CString& name, int32_t type, SNodeValue& v)
{
    if (!camera)
        return refuse(eErrNotFound, "no camera");
    SNodeValue value;
    if (!camera->device()->getNodeValue(name, value))
        return false;
    if (value.type != type)
        return refuse(eErrWrongType, name + ": wrong feature type for this call");
    v = value;
    return true;
}
// Common path of the setters. The type set in `v` travels with the value, since the device gets
// only the name and this struct to tell which field to use.
bool writeValue(const CInternalCameraPtr& camera, const CString& name, const SNodeValue& v)
{
    if (!camera)
        return refuse(eErrNotFound, "no camera");
    return camera->device()->setNodeValue(name, v);
}
} // namespace

bool CInternalParameterNode::getIntValue(int64_t& value) const
{
    SNodeValue v;
    if (!readValue(m_camera, m_name, eFeatureInt, v))
        return false;
    value = v.i;
    return true;
}
bool CInternalParameterNode::setIntValue(int64_t value)
{
    SNodeValue v;
    v.type = eFeatureInt;
    v.i = value;
    return writeValue(m_camera, m_name, v);
}
// Note the order, maximum first: both arguments have the same type, so swapping them compiles and
// silently exchanges the limits.
bool CInternalParameterNode::getIntMaxMin(int64_t& max, int64_t& min) const
{
    NODE_INFO(info);
    if (info.type != eFeatureInt)
        return refuse(eErrWrongType, m_name + " is not an integer");
    // An integer node may have no range. That is reported as not available rather than as a wrong
    // type, and neither output is written.
    if (!info.hasIntRange)
        return refuse(eErrNotAvailable, m_name + " has no range");
    max = info.intMax;
    min = info.intMin;
    return true;
}
bool CInternalParameterNode::getIntIncrement(int64_t& inc) const
{
    NODE_INFO(info);
    if (info.type != eFeatureInt)
        return refuse(eErrWrongType, m_name + " is not an integer");
    inc = info.intInc;
    return true;
}
bool CInternalParameterNode::getFloatValue(double& value) const
{
    SNodeValue v;
    if (!readValue(m_camera, m_name, eFeatureFloat, v))
        return false;
    value = v.f;
    return true;
}
bool CInternalParameterNode::setFloatValue(double value)
{
    SNodeValue v;
    v.type = eFeatureFloat;
    v.f = value;
    return writeValue(m_camera, m_name, v);
}
bool CInternalParameterNode::getFloatMaxMin(double& max, double& min) const
{
    NODE_INFO(info);
    if (info.type != eFeatureFloat)
        return refuse(eErrWrongType, m_name + " is not a float");
    if (!info.hasFloatRange)
        return refuse(eErrNotAvailable, m_name + " has no range");
    max = info.floatMax;
    min = info.floatMin;
    return true;
}
bool CInternalParameterNode::getBoolValue(bool& value) const
{
    SNodeValue v;
    if (!readValue(m_camera, m_name, eFeatureBool, v))
        return false;
    // Booleans share the integer field: any nonzero value reads as true, while setBoolValue writes
    // just 0 or 1.
    value = v.i != 0;
    return true;
}
bool CInternalParameterNode::setBoolValue(bool value)
{
    SNodeValue v;
    v.type = eFeatureBool;
    v.i = value ? 1 : 0;
    return writeValue(m_camera, m_name, v);
}
bool CInternalParameterNode::getStringValue(CString& value) const
{
    SNodeValue v;
    if (!readValue(m_camera, m_name, eFeatureString, v))
        return false;
    value = v.s;
    return true;
}
bool CInternalParameterNode::setStringValue(const char* value)
{
    // Refused before the assignment below, which needs a terminated string to copy from.
    if (!value)
        return refuse(eErrInvalidArg, "null string value");
    SNodeValue v;
    v.type = eFeatureString;
    v.s = value;
    return writeValue(m_camera, m_name, v);
}
bool CInternalParameterNode::getMaxStringLen(uint32_t& length) const
{
    NODE_INFO(info);
    if (info.type != eFeatureString)
        return refuse(eErrWrongType, m_name + " is not a string");
    length = info.maxStringLen;
    return true;
}
bool CInternalParameterNode::getRegLength(int64_t& length) const
{
    NODE_INFO(info);
    if (info.type != eFeatureRegister)
        return refuse(eErrWrongType, m_name + " is not a register");
    length = info.registerLength;
    return true;
}
bool CInternalParameterNode::getEnumValue(uint64_t& value) const
{
    SNodeValue v;
    if (!readValue(m_camera, m_name, eFeatureEnum, v))
        return false;
    // Enumeration values are held signed and handed out unsigned. The cast keeps the bits, so a
    // stored -1 comes out as 18446744073709551615, and setEnumValue casts it back to -1.
    value = static_cast<uint64_t>(v.i);
    return true;
}
bool CInternalParameterNode::setEnumValue(uint64_t value)
{
    SNodeValue v;
    v.type = eFeatureEnum;
    v.i = static_cast<int64_t>(value);
    return writeValue(m_camera, m_name, v);
}
bool CInternalParameterNode::setEnumValueBySymbol(const char* symbol)
{
    if (!symbol)
        return refuse(eErrInvalidArg, "null symbol");
    SNodeValue v;
    v.type = eFeatureEnum;
    v.s = symbol;
    // Marks the symbol in `s` as the value to use, as `i` is not filled in here. Translating it is
    // left to the device, so this path makes no lookup of its own.
    v.bySymbol = true;
    return writeValue(m_camera, m_name, v);
}
bool CInternalParameterNode::getEnumEntry(TVector<SEnumEntry>& entries) const
{
    NODE_INFO(info);
    if (info.type != eFeatureEnum)
        return refuse(eErrWrongType, m_name + " is not an enumeration");
    // Cleared only after the checks: a refused call leaves the caller's list as it was, a
    // successful one replaces it.
    entries.clear();
    for (const auto& e : info.entries) {
        // Entries not available at present are left out of the list, though getEnumSymbolByValue
        // and getEnumValueBySymbol still find them.
        if (!e.available)
            continue;
        // Zeroed first because strncpy adds no terminator when the text fills the space given.
        // Copying at most one byte less than the array leaves the last zero in place, so a long
        // symbol is cut but still ends properly.
        SEnumEntry r{};
        r.value = static_cast<uint64_t>(e.value);
        std::strncpy(r.symbol, e.symbol.c_str(), sizeof(r.symbol) - 1);
        std::strncpy(r.displayName, e.displayName.c_str(), sizeof(r.displayName) - 1);
        entries.push_back(r);
    }
    return true;
}
bool CInternalParameterNode::getEnumSymbolByValue(uint64_t value, CString& symbol) const
{
    NODE_INFO(info);
    if (info.type != eFeatureEnum)
        return refuse(eErrWrongType, m_name + " is not an enumeration");
    // The first entry with the value wins. Its symbol is returned in full, not cut to an
    // SEnumEntry array.
    for (const auto& e : info.entries) {
        if (static_cast<uint64_t>(e.value) == value) {
            symbol = e.symbol;
            return true;
        }
    }
    return refuse(eErrNotFound, m_name + ": no entry with value " + std::to_string(value));
}
bool CInternalParameterNode::getEnumValueBySymbol(const char* symbol, uint64_t& value) const
{
    NODE_INFO(info);
    if (info.type != eFeatureEnum)
        return refuse(eErrWrongType, m_name + " is not an enumeration");
    for (const auto& e : info.entries) {
        // A null symbol matches no entry and so ends in the not found refusal, whose text shows it
        // as empty.
        if (symbol && e.symbol == symbol) {
            value = static_cast<uint64_t>(e.value);
            return true;
        }
    }
    return refuse(eErrNotFound, m_name + ": no entry " + (symbol ? symbol : ""));
}
bool CInternalParameterNode::execute()
{
    if (!m_camera)
        return refuse(eErrNotFound, "no camera");
    return m_camera->device()->executeNode(m_name);
}

// ---------------------------------------------------------------------------

CNodeBase::CNodeBase(const ICameraPtr& camera, const char* name, int32_t type)
    : m_camera(camera), m_name(name ? name : ""), m_type(type)
{
}

// Builds a fresh accessor for each call, asking for the internal camera anew. A null camera is
// passed on as null, so that the accessor's own check reports it and the typed nodes need none.
CInternalParameterNode CNodeBase::node() const
{
    return CInternalParameterNode(m_camera ? m_camera->getInternalCamera() : nullptr, m_name.c_str());
}

// Fails when the node cannot be looked up, and also when it exists with another type than this
// object was made for. The three state queries below go through it first, so a node of the wrong
// type never counts as readable or writeable.
bool CNodeBase::isValid() const
{
    int32_t type = 0;
    if (!node().getType(type))
        return false;
    if (type != m_type)
        return refuse(eErrWrongType, m_name + ": feature type does not match the node");
    return true;
}
bool CNodeBase::isAvailable() const { return isValid() && node().isAvailable(); }
bool CNodeBase::isReadable() const { return isValid() && node().isReadable(); }
bool CNodeBase::isWriteable() const { return isValid() && node().isWriteable(); }

bool CIntNode::getValue(int64_t& v) const { return node().getIntValue(v); }
bool CIntNode::setValue(int64_t v) { return node().setIntValue(v); }
// The limits come in pairs, maximum first, so the unwanted one goes into a scratch variable that
// is never read.
bool CIntNode::getMinVal(int64_t& v) const { int64_t mx; return node().getIntMaxMin(mx, v); }
bool CIntNode::getMaxVal(int64_t& v) const { int64_t mn; return node().getIntMaxMin(v, mn); }
bool CIntNode::getIncrement(int64_t& v) const { return node().getIntIncrement(v); }

bool CDoubleNode::getValue(double& v) const { return node().getFloatValue(v); }
bool CDoubleNode::setValue(double v) { return node().setFloatValue(v); }
bool CDoubleNode::getMinVal(double& v) const { double mx; return node().getFloatMaxMin(mx, v); }
bool CDoubleNode::getMaxVal(double& v) const { double mn; return node().getFloatMaxMin(v, mn); }

bool CBoolNode::getValue(bool& v) const { return node().getBoolValue(v); }
bool CBoolNode::setValue(bool v) { return node().setBoolValue(v); }

bool CStringNode::getValue(CString& v) const { return node().getStringValue(v); }
bool CStringNode::setValue(const CString& v) { return node().setStringValue(v.c_str()); }
bool CStringNode::getMaxLength(uint32_t& l) const { return node().getMaxStringLen(l); }

bool CCmdNode::execute() { return node().execute(); }

bool CEnumNode::getValue(uint64_t& v) const { return node().getEnumValue(v); }
bool CEnumNode::getValueSymbol(CString& s) const
{
    uint64_t v = 0;
    // Two separate requests to the device: the current value, then the entries to find its symbol.
    // The second runs only if the first succeeded, so `v` is never looked up as the initial 0.
    return node().getEnumValue(v) && node().getEnumSymbolByValue(v, s);
}
bool CEnumNode::setValue(uint64_t v) { return node().setEnumValue(v); }
bool CEnumNode::getValueBySymbol(const CString& s, uint64_t& v) const
{
    return isValid() && node().getEnumValueBySymbol(s.c_str(), v);
}
bool CEnumNode::getSymbolByValue(uint64_t v, CString& s) const
{
    return isValid() && node().getEnumSymbolByValue(v, s);
}
bool CEnumNode::setValueBySymbol(const CString& s) { return node().setEnumValueBySymbol(s.c_str()); }
bool CEnumNode::getEnumSymbolList(TVector<CString>& symbols) const
{
    TVector<SEnumEntry> entries;
    if (!node().getEnumEntry(entries))
        return false;
    symbols.clear();
    // The symbols come from the fixed arrays filled by getEnumEntry, so they are the available
    // ones, cut where they exceeded the array.
    for (const auto& e : entries)
        symbols.emplace_back(e.symbol);
    return true;
}
// Drops the success flag: a failed lookup gives an empty list, just as an enumeration without
// available entries does. Use the overload above to tell them apart.
TVector<CString> CEnumNode::getEnumSymbolList() const
{
    TVector<CString> symbols;
    getEnumSymbolList(symbols);
    return symbols;
}

} // namespace GenICam
} // namespace Corvan
