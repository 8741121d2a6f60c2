// Host network interfaces and the UDP socket of this transport's own GVCP packets.
#pragma once

#include "Ostrakam/Defs.h"

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

struct SHostInterface {
    CString name;
    unsigned index = 0;
    uint32_t ip = 0, mask = 0, gateway = 0; // host byte order
    CString mac;                            // empty when unknown
    bool loopback = false;
};

// Every IPv4 interface that is up.
TVector<SHostInterface> hostInterfaces();

// The interfaces a setting names: "all", or names separated by commas. Names that do not
// exist (or have no IPv4 address) go to `missing`. Empty setting: none.
TVector<SHostInterface> selectInterfaces(const CString& setting, TVector<CString>* missing = nullptr);

// A UDP socket bound to one local address (port chosen by the system).
class CUdpSocket {
public:
    CUdpSocket() = default;
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    bool open(uint32_t localIp, CString& error, uint16_t port = 0);
    bool isOpen() const { return m_fd >= 0; }
    uint16_t localPort() const;
    // Sends to `ip:port`; a limited broadcast (255.255.255.255) leaves through interface `ifIndex` only.
    bool sendTo(uint32_t ip, uint16_t port, const TVector<uint8_t>& bytes, unsigned ifIndex, CString& error);
    // Waits up to `timeoutMs` for one datagram; false on time-out. `fromIp` in host order.
    bool receive(TVector<uint8_t>& out, uint32_t& fromIp, uint16_t& fromPort, int timeoutMs);
    void close();

private:
    int m_fd = -1;
};

// The local address the system would use to reach `ip`, or 0.
uint32_t localAddressFor(uint32_t ip);

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
