// Feature nodes by name. Every call returns bool; false means refused, and the
// reason is in Infra::getLastError().
#pragma once

#include "Ostrakam/Camera.h"

namespace Corvan {
namespace GenICam {

// One feature of one camera, addressed by the name given at construction. Getters are const and
// hand their result back through reference arguments, so check the returned bool before using the
// argument; the calls that set a value or execute are non-const.
class OSTRAKAM_API CInternalParameterNode {
public:
    CInternalParameterNode(const CInternalCameraPtr& camera, const char* name);

    bool isValid() const;       // the feature exists
    bool isImplemented() const;
    bool isAvailable() const;
    bool isReadable() const;
    bool isWriteable() const;
    bool isStreamable() const;
    bool getVisibility(int32_t& visibility) const;
    bool getType(int32_t& type) const;
    bool getRepresentation(uint32_t& representation) const;
    bool getNameSpace(int32_t& nameSpace) const;
    bool getName(CString& name) const;
    bool getDisplayName(CString& name) const;
    bool getDescription(CString& text) const;
    bool getToolTip(CString& text) const;
    bool getUnit(CString& unit) const;
    bool getChildren(TVector<CString>& children) const;
    bool getSelectorsName(TVector<CString>& selectors) const;

    bool getIntValue(int64_t& value) const;
    bool setIntValue(int64_t value);
    // The maximum comes first, as in getFloatMaxMin. Both arguments have the same type, so the
    // compiler accepts them swapped.
    bool getIntMaxMin(int64_t& max, int64_t& min) const;
    bool getIntIncrement(int64_t& inc) const;

    bool getFloatValue(double& value) const;
    bool setFloatValue(double value);
    bool getFloatMaxMin(double& max, double& min) const;

    bool getBoolValue(bool& value) const;
    bool setBoolValue(bool value);

    bool getStringValue(CString& value) const;
    bool setStringValue(const char* value);
    bool getMaxStringLen(uint32_t& length) const;
    bool getRegLength(int64_t& length) const; // register nodes: bytes

    bool getEnumValue(uint64_t& value) const;
    bool setEnumValue(uint64_t value);
    bool setEnumValueBySymbol(const char* symbol);
    bool getEnumEntry(TVector<SEnumEntry>& entries) const;
    bool getEnumSymbolByValue(uint64_t value, CString& symbol) const;
    bool getEnumValueBySymbol(const char* symbol, uint64_t& value) const;

    bool execute();

private:
    // Camera and name are set by the constructor and no call here changes them; another feature
    // needs another node.
    CInternalCameraPtr m_camera;
    CString m_name;
};
using CInternalParameterNodePtr = Memory::TSharedPtr<CInternalParameterNode>;

// Typed nodes made on the camera interface.
class OSTRAKAM_API CNodeBase {
public:
    // The type is the one the feature must have. Each class derived below passes its own constant,
    // so its users give just camera and name.
    CNodeBase(const ICameraPtr& camera, const char* name, int32_t type);
    bool isValid() const;     // exists and has the node's type
    bool isAvailable() const;
    bool isReadable() const;
    bool isWriteable() const;

protected:
    // Handed out by value: the fields below keep the camera, the name and the type, but no node.
    CInternalParameterNode node() const;
    ICameraPtr m_camera;
    CString m_name;
    // Lets isValid() tell a missing or mistyped feature from a usable one: a CIntNode given the
    // name of a float feature is not valid, although the feature exists.
    int32_t m_type;
};

// Minimum, maximum and increment are separate calls, each with its own result to check;
// CInternalParameterNode gives both limits in one call.
class OSTRAKAM_API CIntNode : public CNodeBase {
public:
    CIntNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureInt) {}
    bool getValue(int64_t& value) const;
    bool setValue(int64_t value);
    bool getMinVal(int64_t& value) const;
    bool getMaxVal(int64_t& value) const;
    bool getIncrement(int64_t& value) const;
};

// Like CIntNode, but with no call for an increment.
class OSTRAKAM_API CDoubleNode : public CNodeBase {
public:
    CDoubleNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureFloat) {}
    bool getValue(double& value) const;
    bool setValue(double value);
    bool getMinVal(double& value) const;
    bool getMaxVal(double& value) const;
};

class OSTRAKAM_API CBoolNode : public CNodeBase {
public:
    CBoolNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureBool) {}
    bool getValue(bool& value) const;
    bool setValue(bool value);
};

class OSTRAKAM_API CStringNode : public CNodeBase {
public:
    CStringNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureString) {}
    bool getValue(CString& value) const;
    bool setValue(const CString& value);
    bool getMaxLength(uint32_t& length) const;
};

// A command has no value here, so execute() is all it adds to the base.
class OSTRAKAM_API CCmdNode : public CNodeBase {
public:
    CCmdNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureCommand) {}
    bool execute();
};

// An entry is known by a number and by a symbol, and the class converts both ways. The number is
// unsigned, unlike the value of a CIntNode.
class OSTRAKAM_API CEnumNode : public CNodeBase {
public:
    CEnumNode(const ICameraPtr& camera, const char* name) : CNodeBase(camera, name, eFeatureEnum) {}
    bool getValue(uint64_t& value) const;
    bool getValueSymbol(CString& symbol) const;
    bool setValue(uint64_t value);
    bool setValueBySymbol(const CString& symbol);
    // An empty list can mean a refusal or a feature without entries; the bool overload below tells
    // them apart.
    TVector<CString> getEnumSymbolList() const; // empty when refused
    bool getEnumSymbolList(TVector<CString>& symbols) const;
    bool getValueBySymbol(const CString& symbol, uint64_t& value) const;
    bool getSymbolByValue(uint64_t value, CString& symbol) const;
};

} // namespace GenICam
} // namespace Corvan
