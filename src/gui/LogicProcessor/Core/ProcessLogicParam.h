// Value records in which feature values and event payloads travel.
#pragma once

#include "Corvan/Infra/Infra.h"
#include "Corvan/Memory/SharedPtr.h"

#include <QString>

#include <cstdint>
#include <string>

namespace Corvan {
namespace Logic {

struct IProcessLogicParam {
    virtual ~IProcessLogicParam() = default;
    virtual const char* getKindName() const = 0;
};

struct BoolParam : IProcessLogicParam {
    bool value = false;
    const char* getKindName() const override { return "Bool"; }
};

struct CommandParam : IProcessLogicParam {
    const char* getKindName() const override { return "Command"; }
};

struct DoubleParam : IProcessLogicParam {
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    const char* getKindName() const override { return "Double"; }
};

struct EnumParam : IProcessLogicParam {
    Infra::CString currentSymbol;
    Infra::TVector<Infra::CString> entrySymbols;
    const char* getKindName() const override { return "Enum"; }
};

struct InterParam : IProcessLogicParam {
    int64_t value = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 0;
    std::string unit;
    const char* getKindName() const override { return "Inter"; }
};

struct StringParam : IProcessLogicParam {
    Infra::CString value;
    uint32_t maxLength = 0;
    const char* getKindName() const override { return "String"; }
};

using IProcessLogicParamPtr = Memory::TSharedPtr<IProcessLogicParam>;

// Release function for a record held through its base pointer: deletes it only
// when it really is a T.
template <typename T> void releaseProcessLogicParam(IProcessLogicParam* param)
{
    if (T* typed = dynamic_cast<T*>(param))
        delete typed;
}

} // namespace Logic
} // namespace Corvan

// Event payload factories.
Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> makeCommandParam();
Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> makeStringParam(const QString& text);
