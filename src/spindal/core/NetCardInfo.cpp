/*
 * Turns reported adapters into records and runs configuration methods on them through a connection
 * opened on demand. The public calls in NetConfig handle connection state and judge return values,
 * while derived classes supply the actual access through openAdapter(), closeAdapter() and
 * invokeMethod(). The records share their NetConfig by pointer.
 */
#include "core/NetCardInfo.h"

#include <utility>

namespace spindal {

NetConfig::NetConfig(std::string adapterName)
    : m_adapterName(std::move(adapterName))
{
}

NetConfig::~NetConfig() = default;

bool NetConfig::connect()
{
    if (m_connected)
        return true;
    if (!openAdapter()) {
        // A failed open may have obtained part of its resources, so they are dropped here;
        // m_connected stays false and the next call starts afresh.
        closeAdapter();
        return false;
    }
    m_connected = true;
    return true;
}

bool NetConfig::execMethod(const std::string& name, const MethodParams& params)
{
    // This does not connect by itself: callers run connect() first, as enableStatic() and
    // setGateways() do.
    if (!m_connected)
        return false;
    const std::optional<std::uint32_t> result = invokeMethod(name, params);
    // An empty result means the call itself failed. A return value of 1 passes, while 200
    // (DefaultRouteInUse) counts as failure.
    return result && (*result == returnvalue::Success || *result == returnvalue::SuccessRestartRequired);
}

bool NetConfig::enableStatic(const std::string& ip, const std::string& mask)
{
    if (!connect())
        return false;
    return execMethod(method::EnableStatic, {{method::IPAddress, {ip}}, {method::SubnetMask, {mask}}});
}

bool NetConfig::setGateways(const std::string& gateway)
{
    if (!connect())
        return false;
    return execMethod(method::SetGateways, {{method::DefaultIPGateway, {gateway}}, {method::GatewayCostMetric, {"1"}}});
}

bool NetCardInfo::fromAdapterInfo(const AdapterInfo& info, Configurator& configurator)
{
    if (info.loopback)
        return false;
    description = info.description;
    adapterName = info.adapterName;
    ipAddress = info.ipAddress;
    subnetMask = info.subnetMask;
    gateway = info.gateway;
    dhcpEnabled = info.dhcpEnabled;
    netConfig = configurator.createNetConfig(adapterName);
    return true;
}

bool NetCardInfo::setGateway(const std::string& newGateway)
{
    if (!netConfig)
        return false;
    if (!netConfig->setGateways(newGateway))
        return false;
    // Reached only after the adapter accepted the gateway, so a failure leaves the old value in
    // the record.
    gateway = newGateway;
    return true;
}

std::vector<NetCardInfoPtr> getNetCardInfos(AdapterSource& source, Configurator& configurator)
{
    std::vector<NetCardInfoPtr> cards;
    std::vector<AdapterInfo> infos;
    if (!source.adapters(infos))
        return cards;
    for (const AdapterInfo& info : infos) {
        auto card = std::make_shared<NetCardInfo>();
        if (card->fromAdapterInfo(info, configurator))
            cards.push_back(std::move(card));
    }
    return cards;
}

} // namespace spindal
