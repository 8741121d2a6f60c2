// A GVCP peer of the test's own on 0.0.0.0:3956 (in the test's private namespace): it answers
// discovery with the answers it is given (one host answering for several devices, faulty
// answers), force-IP as told, and register reads on its control port, counting them.
#pragma once

#include "Gvcp.h"
#include "NetIo.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace gigetest {
namespace gvcp {

using Bytes = Corvan::Infra::TVector<uint8_t>;
using namespace Corvan::GenICam::GigE;

inline void put16(Bytes& b, std::size_t at, uint16_t v) { b[at] = uint8_t(v >> 8); b[at + 1] = uint8_t(v); }
inline void put32(Bytes& b, std::size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i)); }
inline uint16_t get16(const Bytes& b, std::size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }
inline uint32_t get32(const Bytes& b, std::size_t at) { return (uint32_t(get16(b, at)) << 16) | get16(b, at + 2); }

// A discovery answer as a device sends it.
inline Bytes discoveryAck(uint16_t id, const char* maker = "Maker", const char* model = "Probe", const char* serial = "P1",
                          uint32_t ip = 0x7F000001, const uint8_t* macAddress = nullptr, const char* userName = "")
{
    Bytes b(8 + kDiscoveryAckLength, 0);
    put16(b, 2, kAckDiscovery);
    put16(b, 4, kDiscoveryAckLength);
    put16(b, 6, id);
    uint8_t* p = b.data() + 8;
    p[1] = 2; // version 1.2
    p[3] = 2;
    static const uint8_t ownMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const uint8_t* mac = macAddress ? macAddress : ownMac;
    p[0x0A] = mac[0]; p[0x0B] = mac[1]; std::memcpy(p + 0x0C, mac + 2, 4);
    put32(b, 8 + 0x14, 0x5);
    put32(b, 8 + 0x24, ip);
    put32(b, 8 + 0x34, 0xFF000000);
    std::strncpy(reinterpret_cast<char*>(p + 0x48), maker, 32);
    std::strncpy(reinterpret_cast<char*>(p + 0x68), model, 32);
    std::strncpy(reinterpret_cast<char*>(p + 0x88), "1.0", 32);
    std::strncpy(reinterpret_cast<char*>(p + 0xD8), serial, 16);
    std::strncpy(reinterpret_cast<char*>(p + 0xE8), userName, 16);
    return b;
}

// The same with a user-defined name.
inline Bytes namedAck(uint16_t id, const char* serial, const char* name, const uint8_t* mac)
{
    return discoveryAck(id, "Maker", "Probe", serial, 0x7F000001, mac, name);
}

class ScriptedPeer {
public:
    enum class ForceIp { Accept, Refuse, Silent };
    std::atomic<ForceIp> forceIp{ForceIp::Accept};
    std::atomic<int> forceIpSeen{0};
    std::atomic<uint32_t> forcedIp{0};
    std::atomic<uint32_t> claimedIp{0x7F000001}; // the address its answers claim
    uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}; // set before start
    // Answers to a discovery in place of the faulty ones and the good one (set before start).
    std::function<Corvan::Infra::TVector<Bytes>(uint16_t id, int pass)> answers;
    // Register values its control port reads (set before start); unset: reads are not answered.
    std::function<uint32_t(uint32_t address)> registers;
    std::atomic<int> registerReads{0}; // register reads that reached it
    int discoveryPasses() const { return m_passes; } // discovery requests answered

    bool start()
    {
        Corvan::Infra::CString error;
        if (!m_socket.open(0, error, kGvcpPort))
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~ScriptedPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        while (!m_stop) {
            Bytes in;
            uint32_t from = 0;
            uint16_t port = 0;
            if (!m_socket.receive(in, from, port, 50) || in.size() < 8)
                continue;
            const uint16_t cmd = get16(in, 2), id = get16(in, 6);
            Corvan::Infra::CString error;
            if (cmd == kCmdDiscovery && answers) {
                for (const Bytes& b : answers(id, m_passes++))
                    m_socket.sendTo(from, port, b, 0, error);
            } else if (cmd == kCmdDiscovery) {
                // Faulty answers first: each must be dropped, and the good one still taken.
                Bytes shortAck = discoveryAck(id);
                shortAck.resize(40);
                put16(shortAck, 4, 32);
                Bytes lying = discoveryAck(id);
                put16(lying, 4, 0x4000);
                Bytes otherRequest = discoveryAck(uint16_t(id + 1), "Other", "Ghost", "G1");
                for (const Bytes& b : {shortAck, lying, otherRequest, Bytes(3, 0x42)})
                    m_socket.sendTo(from, port, b, 0, error);
                m_socket.sendTo(from, port, discoveryAck(id, "Mak\x01r", "Probe", "P1", claimedIp, mac), 0, error);
            } else if (cmd == kCmdForceIp && in.size() >= 8 + kForceIpLength) {
                ++forceIpSeen;
                forcedIp = (uint32_t(in[8 + 0x14]) << 24) | (uint32_t(in[8 + 0x15]) << 16) | (uint32_t(in[8 + 0x16]) << 8) | in[8 + 0x17];
                if (forceIp == ForceIp::Silent)
                    continue;
                Bytes ack(8, 0);
                put16(ack, 0, forceIp == ForceIp::Accept ? 0 : 0x8006);
                put16(ack, 2, kAckForceIp);
                put16(ack, 6, id);
                m_socket.sendTo(from, port, ack, 0, error);
                if (forceIp == ForceIp::Accept)
                    claimedIp = forcedIp.load();
            } else if (cmd == kCmdReadReg) {
                ++registerReads;
                if (!registers)
                    continue;
                // One value per address asked for (at most the packet's).
                const std::size_t count = std::min<std::size_t>((in.size() - 8) / 4, 135);
                Bytes ack(8 + 4 * count, 0);
                put16(ack, 2, kAckReadReg);
                put16(ack, 4, uint16_t(4 * count));
                put16(ack, 6, id);
                for (std::size_t i = 0; i < count; ++i)
                    put32(ack, 8 + 4 * i, registers(get32(in, 8 + 4 * i)));
                m_socket.sendTo(from, port, ack, 0, error);
            }
        }
    }
    CUdpSocket m_socket;
    std::atomic<int> m_passes{0};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace gvcp
} // namespace gigetest
