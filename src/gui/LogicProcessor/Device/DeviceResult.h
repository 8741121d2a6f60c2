// Result codes of the device layer's register, memory, block and parameter-file operations.
#pragma once

#include <cstdint>

namespace DeviceResult {
enum : uint32_t {
    Ok = 0,
    RegReadFailed = 1,             // readReg: refused, or no access object
    NoAccessObject = 0x80000000,
    BlockTimeout = 0x80000003,
    NoCamera = 0x80000004,         // no camera, or not connected
    FileNotSaved = 0x80000005,
    DisconnectedAtLoad = 0x80000007,
    FileNotLoaded = 0x80000008,
    FileStructureMissing = 0x80000009,
    FileOtherModel = 0x8000000A,
    WriteFailed = 0x8000000B,
    MemoryReadFailed = 0x8000000C,
    CrcMismatch = 0x8000000D,
    // 0x8000000E: a parameter file beyond its bounds (ParamXmlFile.h)
    Cancelled = 0x8000000F,        // a load abandoned (the program quits)
};
} // namespace DeviceResult

// Device registers and memory used by the device layer.
namespace DeviceReg {
enum : uint64_t {
    BlockType = 0xE0000000,
    BlockLength = 0xE0000004,
    BlockCrc = 0xE0000008,
    BlockStatus = 0xE000000C,
    BlockData = 0xE0000100,
    FileList = 0xE0000500,
    FileName = 0xE0000600,
    ConfigStatus = 0x7E00040C,
    ParamInvalid = 0xEFFFFA10,
    Identification = 0xE0020500,
    MessageChannel = 0xB00,
    WriteErrorReason = 0xE0001000,
};
}

namespace BlockType {
enum : uint32_t {
    Language = 0x10001,
    ReadCodeLogs = 0x30001,
    LogPictures = 0x30002,
    ParamTable = 0x40001,
    LedInfo = 0x50001,
    MultiConfig = 0x70001,
    MultiConfigChange = 0x70002,
    RunLogTable = 0x80001,
};
}
