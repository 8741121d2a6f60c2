// Adapter configuration over rtnetlink. The adapter is found by its interface
// name, which is only ever passed to the kernel as data.
#pragma once

#include "core/NetCardInfo.h"

#include <memory>

namespace tavrin::netlink {
class Socket;
}

namespace spindal {

namespace netlink = tavrin::netlink;

class LinuxNetConfig : public NetConfig
{
public:
    explicit LinuxNetConfig(std::string adapterName);
    ~LinuxNetConfig() override;

    int interfaceIndex() const { return m_ifindex; }

protected:
    bool openAdapter() override;
    void closeAdapter() override;
    std::optional<std::uint32_t> invokeMethod(const std::string& name, const MethodParams& params) override;

private:
    // EnableDHCP: drops the adapter's static (permanent, not link-local) IPv4
    // addresses, leaving the addresses of its DHCP client.
    std::uint32_t applyDhcp();
    // EnableStatic: sets the addresses as permanent ones, then removes every other
    // IPv4 address of the adapter.
    std::uint32_t applyStatic(const MethodParams& params);
    // SetGateways: installs default routes through the gateways, but only when the
    // system has no IPv4 default route yet.
    std::uint32_t applyGateways(const MethodParams& params);

    std::unique_ptr<netlink::Socket> m_socket;
    int m_ifindex = 0;
};

class LinuxConfigurator : public Configurator
{
public:
    std::shared_ptr<NetConfig> createNetConfig(const std::string& adapterName) override;
};

} // namespace spindal
