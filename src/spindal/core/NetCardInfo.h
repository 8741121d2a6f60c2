// Adapter records and the per-adapter configuration access behind them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spindal {

// One adapter as the system reports it, before it becomes a NetCardInfo.
struct AdapterInfo
{
    bool loopback = false;
    std::string description;
    std::string adapterName;              // the key by which the configurator finds the adapter
    std::string ipAddress = "0.0.0.0";    // first address
    std::string subnetMask = "0.0.0.0";   // mask of the first address
    std::string gateway = "0.0.0.0";      // first gateway
    bool dhcpEnabled = false;
};

// Lists the system's network adapters.
class AdapterSource
{
public:
    virtual ~AdapterSource() = default;
    // Fills `out` with the adapters in the order the system reports them;
    // false when they cannot be read.
    virtual bool adapters(std::vector<AdapterInfo>& out) = 0;
};

// Method names and parameter names of adapter configuration calls.
namespace method {
inline constexpr const char* EnableDHCP = "EnableDHCP";
inline constexpr const char* EnableStatic = "EnableStatic";
inline constexpr const char* SetGateways = "SetGateways";
inline constexpr const char* IPAddress = "IPAddress";
inline constexpr const char* SubnetMask = "SubnetMask";
inline constexpr const char* DefaultIPGateway = "DefaultIPGateway";
inline constexpr const char* GatewayCostMetric = "GatewayCostMetric";
} // namespace method

// Input parameters of a configuration method: each a list of texts.
using MethodParams = std::map<std::string, std::vector<std::string>>;

// Return values of configuration methods. 0 and 1 are success (1: the change
// needs a restart); everything else is a failure.
namespace returnvalue {
inline constexpr std::uint32_t Success = 0;
inline constexpr std::uint32_t SuccessRestartRequired = 1;
inline constexpr std::uint32_t UnknownFailure = 65;
inline constexpr std::uint32_t InvalidSubnetMask = 66;
inline constexpr std::uint32_t InvalidIpAddress = 70;
inline constexpr std::uint32_t InvalidGateway = 71;
inline constexpr std::uint32_t InvalidParameter = 87;
inline constexpr std::uint32_t AccessDenied = 91;
// The system already has a default route; the gateway is not installed so that
// it never takes over the existing one.
inline constexpr std::uint32_t DefaultRouteInUse = 200;
} // namespace returnvalue

// Configuration access for one adapter. The connection to the adapter is made on
// first use and kept; a failed connection is tried again on the next call.
class NetConfig
{
public:
    explicit NetConfig(std::string adapterName);
    virtual ~NetConfig();
    NetConfig(const NetConfig&) = delete;
    NetConfig& operator=(const NetConfig&) = delete;

    const std::string& adapterName() const { return m_adapterName; }
    bool isConnected() const { return m_connected; }

    bool connect();
    // Runs a method on the connected adapter; true when its return value is 0 or 1.
    bool execMethod(const std::string& name, const MethodParams& params = {});
    bool enableStatic(const std::string& ip, const std::string& mask);
    bool setGateways(const std::string& gateway);

protected:
    // Finds the adapter and prepares access to it; false when it cannot.
    virtual bool openAdapter() = 0;
    // Drops what openAdapter() obtained.
    virtual void closeAdapter() {}
    // Runs one method; the method's return value, or nothing when the call failed.
    virtual std::optional<std::uint32_t> invokeMethod(const std::string& name, const MethodParams& params) = 0;

private:
    std::string m_adapterName;
    bool m_connected = false;
};

// Makes the NetConfig of an adapter.
class Configurator
{
public:
    virtual ~Configurator() = default;
    virtual std::shared_ptr<NetConfig> createNetConfig(const std::string& adapterName) = 0;
};

// One network adapter with its configuration access.
struct NetCardInfo
{
    std::string description;
    std::string adapterName;
    std::string ipAddress;
    std::string subnetMask;
    std::string gateway;
    bool dhcpEnabled = false;
    std::shared_ptr<NetConfig> netConfig;

    // Takes over one reported adapter; false for a loopback adapter.
    bool fromAdapterInfo(const AdapterInfo& info, Configurator& configurator);
    // Sets the adapter's gateway; on success the record takes it.
    bool setGateway(const std::string& gateway);
};

using NetCardInfoPtr = std::shared_ptr<NetCardInfo>;

// Every adapter except loopback, in the order the source reports them; empty when
// the adapters cannot be read.
std::vector<NetCardInfoPtr> getNetCardInfos(AdapterSource& source, Configurator& configurator);

} // namespace spindal
