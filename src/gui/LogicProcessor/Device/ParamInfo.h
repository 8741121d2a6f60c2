// One camera feature's description and value, as the device layer reads it.
#pragma once

#include <cstdint>

// Feature type codes (the SDK's node types).
enum EParamTypeCode : int32_t {
    PARAM_TYPE_INT = 0x10000000,
    PARAM_TYPE_FLOAT = 0x20000000,
    PARAM_TYPE_ENUM = 0x30000000,
    PARAM_TYPE_BOOL = 0x40000000,
    PARAM_TYPE_STRING = 0x50000000,
    PARAM_TYPE_COMMAND = 0x60000000,
    PARAM_TYPE_CATEGORY = 0x70000000,
};

enum : int {
    PARAM_TEXT_LEN = 513,       // key, name and string value: 512 characters + NUL
    PARAM_UNIT_LEN = 16,        // 15 characters + NUL
    PARAM_SYMBOL_LEN = 64,
    PARAM_MAX_ENUM_ENTRIES = 32,
};

// Texts are NUL-terminated 8-bit strings. Only the group of the feature's own
// type is filled by CCameraDevice::getValue; callers zero the record first.
struct SParamInfo {
    char cameraKey[PARAM_TEXT_LEN];
    char name[PARAM_TEXT_LEN];
    bool writable;
    bool readable;
    bool available;
    bool valid;
    int32_t visibility;
    int32_t type;
    int32_t refresh;

    int64_t intValue;
    int64_t intMin;
    int64_t intMax;
    int64_t intInc;
    char intUnit[PARAM_UNIT_LEN];

    double floatValue;
    double floatMin;
    double floatMax;
    char floatUnit[PARAM_UNIT_LEN];

    bool boolValue;

    char stringValue[PARAM_TEXT_LEN];
    uint32_t stringMaxLen;

    uint64_t enumValue;
    char enumSymbol[PARAM_SYMBOL_LEN];
    int32_t enumCount;
    char enumEntries[PARAM_MAX_ENUM_ENTRIES][PARAM_SYMBOL_LEN];
};
