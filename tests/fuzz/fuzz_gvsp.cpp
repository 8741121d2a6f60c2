// Fuzz target: GVSP packets into the stream receiver. The input is a few bytes of
// configuration, then datagrams, each preceded by its 16-bit length; with one bit of the
// configuration they are IPv4 packets as a packet ring hands them over, their UDP payload
// fed on. The receiver may never hold more buffers than it is given nor write past one.
#include "gige/Gvsp.h"
#include "gige/UdpPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Corvan::GenICam::GigE;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    CGvspAssembler::SConfig config;
    config.packetSize = 576 + uint32_t(data[0]) * 8;
    config.bufferSize = 1 + (std::size_t(data[1]) << 6) + data[2];
    config.inFlight = 1 + data[3] % 4;
    config.resend = data[3] & 0x10;
    const bool ip = data[3] & 0x20;
    data += 4;
    size -= 4;
    int taken = 0;
    const int limit = 3;
    CGvspAssembler a(
        config,
        [&]() -> std::unique_ptr<Corvan::Infra::TVector<uint8_t>> {
            if (taken >= limit)
                return nullptr;
            ++taken;
            return std::make_unique<Corvan::Infra::TVector<uint8_t>>(config.bufferSize);
        },
        [&](SGvspFrame&& f) {
            if (!f.buffer || f.size > f.buffer->size() || f.size > config.bufferSize)
                std::abort();
            if (f.leader.jpeg && f.leader.hasImage) // a JPEG block has no image leader fields
                std::abort();
            --taken;
        },
        [&](uint64_t, uint32_t first, uint32_t last, bool) {
            if (first == 0 || last < first)
                std::abort();
        });
    int64_t now = 1;
    while (size >= 2) {
        std::size_t n = (std::size_t(data[0]) << 8) | data[1];
        data += 2;
        size -= 2;
        if (n > size)
            n = size;
        if (ip) {
            const uint8_t* payload = nullptr;
            std::size_t payloadSize = 0;
            if (ringUdpPayload(data, n, payload, payloadSize) == ERingPacket::Udp) {
                if (payload < data || payload + payloadSize > data + n)
                    std::abort();
                a.packet(payload, payloadSize, now);
            }
        } else {
            a.packet(data, n, now);
        }
        data += n;
        size -= n;
        now += 3000000;
        a.tick(now);
        if (taken > limit || taken < 0)
            std::abort();
    }
    a.flush();
    if (taken != 0)
        std::abort();
    return 0;
}
