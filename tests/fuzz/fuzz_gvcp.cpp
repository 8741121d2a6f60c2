// Fuzz target: GVCP packets from the wire into the transport's own parsers (discovery
// answers, event and event-data commands, register read and write answers) and the text
// helpers they use. The first byte picks the parser, the next two the request id
// answered; the rest is the packet. Nothing may be read past the packet, and what a
// parser hands back stays within its bounds.
#include "gige/Gvcp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvan::GenICam::GigE;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t which = data[0];
    const uint16_t requestId = uint16_t((data[1] << 8) | data[2]);
    // A copy of exactly the packet's size: the sanitizer sees any read past it.
    const TVector<uint8_t> packet(data + 3, data + size);
    const uint8_t* p = packet.empty() ? nullptr : packet.data();
    switch (which % 4) {
    case 0: {
        SDiscoveryAck ack;
        CString error;
        if (parseDiscoveryAck(p, packet.size(), requestId, ack, error)) {
            for (const CString* text : {&ack.manufacturer, &ack.model, &ack.version, &ack.manufacturerInfo, &ack.serial,
                                        &ack.userName})
                if (text->size() > 48)
                    std::abort();
            (void)macText(ack.mac);
            (void)macIsUnicast(ack.mac);
            (void)ipText(ack.ip);
            (void)ipConfigText(ack.ipConfigCurrent);
            (void)discoveryAddressFault(ack.ip, ack.ip ^ uint32_t(requestId), which & 0x80);
        } else if (error.empty()) {
            std::abort(); // a refusal says why
        }
        break;
    }
    case 1: {
        TVector<SEvent> events;
        bool ackRequired = false;
        uint16_t command = 0, id = 0;
        CString error;
        if (parseEventCommand(p, packet.size(), events, ackRequired, command, id, error)) {
            std::size_t bytes = 0;
            for (const SEvent& e : events)
                bytes += e.data.size();
            if (bytes > packet.size() || events.size() > packet.size())
                std::abort();
            (void)eventAck(uint16_t(command + 1), id);
        }
        break;
    }
    case 2: {
        uint32_t value = 0;
        uint16_t status = 0;
        (void)parseReadRegAck(p, packet.size(), requestId, value, status);
        break;
    }
    default: {
        uint16_t status = 0, length = 0;
        if (parseAckHeader(p, packet.size(), uint16_t(which << 8 | which), requestId, status, length) &&
            std::size_t(length) + 8 > packet.size())
            std::abort();
        uint8_t mac[6];
        uint32_t ip = 0;
        const CString text(reinterpret_cast<const char*>(packet.data()), packet.size());
        (void)parseMac(text, mac);
        (void)parseIp(text, ip);
        bool replaced = false;
        if (fieldText(p, packet.size(), &replaced).size() > packet.size())
            std::abort();
        break;
    }
    }
    return 0;
}
