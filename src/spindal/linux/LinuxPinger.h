// ICMP echo over an unprivileged ICMP datagram socket, or a raw socket where
// datagram sockets are not permitted.
#pragma once

#include "core/Pinger.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace spindal {

class LinuxPinger : public Pinger
{
public:
    enum class SocketMode { Automatic, DatagramOnly, RawOnly };
    enum class SocketKind { None, Datagram, Raw };

    static constexpr const char kPayload[] = "Data Buffer";       // sent without its NUL
    static constexpr std::size_t kPayloadSize = sizeof(kPayload) - 1;

    explicit LinuxPinger(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000),
                         SocketMode mode = SocketMode::Automatic);

    bool pingAddress(const std::string& address) override;

    // The socket kind used by the last request.
    SocketKind lastSocketKind() const { return m_lastKind; }

private:
    int openSocket(SocketKind& kind) const;

    std::chrono::milliseconds m_timeout;
    SocketMode m_mode;
    SocketKind m_lastKind = SocketKind::None;
    std::atomic<std::uint16_t> m_sequence;
};

} // namespace spindal
