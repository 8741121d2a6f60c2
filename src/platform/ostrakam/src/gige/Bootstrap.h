// Bootstrap registers of a GigE Vision device that this transport reads or writes, one
// name each.
#pragma once

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

enum : uint32_t {
    kRegVersion = 0x0000,
    kRegDeviceMode = 0x0004,
    kRegIpConfigOptions = 0x0010,
    kRegIpConfigCurrent = 0x0014,
    kRegMessageChannels = 0x0900,
    kRegStreamChannels = 0x0904,
    kRegGvcpCapability = 0x0934,
    kRegHeartbeatTimeout = 0x0938,
    kRegControlPrivilege = 0x0A00,
    kRegPrimaryApplicationIp = 0x0A14,
    kRegMessagePort = 0x0B00, // also the SDK's message-channel switch
    kRegMessageDestination = 0x0B10,
    kRegMessageTimeout = 0x0B14,
    kRegMessageRetries = 0x0B18,
    // Stream channel 0.
    kRegStreamChannelPort = 0x0D00,
    kRegStreamPacketSize = 0x0D04,
    kRegStreamDestination = 0x0D18,
};
// GVCP capability: PACKETRESEND served (bit 29, counted from the most significant).
constexpr uint32_t kCapabilityPacketResend = 0x4;
// The bootstrap register space every GigE Vision device serves.
constexpr uint64_t kBootstrapEnd = 0x10000;

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
