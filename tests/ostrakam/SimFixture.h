// Shared helpers of the SDK tests: simulated cameras from the source tree's
// descriptions, and a small host-side block transfer to drive the reader.
#pragma once

#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"

#include <QtTest>

namespace simtest {

using namespace Corvan::GenICam;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

// The simulator is one process-wide instance, so what it holds outlasts a test; call this before
// addCamera, so descriptions are looked up in the source tree. TAVRIN_SOURCE_DIR must be a string
// literal, since it is joined to the path at compile time.
inline void resetSimulator(int commandDurationMs = 20)
{
    auto& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    sim.clear();
    sim.setDefaultCommandDurationMs(commandDurationMs);
}

// Cameras are told apart by `key`, which also makes the serial: key "a" gives "S-a". The MAC
// address is the same for each of them, and `ip` is dropped unless the interface is GigE.
inline Sim::CSimulatedCameraPtr addCamera(const CString& key, const CString& description = "SimReader-G3.json",
                                          EInterfaceType iface = eInterfaceGigE, const CString& ip = "127.0.20.10")
{
    Sim::SCameraSpec spec;
    spec.key = key;
    spec.description = description;
    spec.interfaceType = iface;
    spec.ipAddress = iface == eInterfaceGigE ? ip : CString();
    spec.serialNumber = "S-" + key;
    spec.macAddress = "02:00:00:00:00:10";
    return Sim::CSimulator::instance().addCamera(spec);
}

// Runs a new discovery on each call and takes the first camera whose key matches. Null when none
// does, so callers check before they connect.
inline ICameraPtr discoverByKey(const CString& key)
{
    TVector<ICameraPtr> cams;
    _DiscoveryModeInfo m{};
    m.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(cams, m);
    for (auto& c : cams)
        if (key == c->getKey())
            return c;
    return nullptr;
}

// Host side of the block transfer, as a device layer does it.
struct Host {
    // Set by the caller before any transfer: the methods use it unchecked.
    Corvan::Memory::TSharedPtr<CInternalAssistant> a;
    // Most payload bytes moved per memory access. It must stay above 0, because writeBlock
    // advances by it and would never end.
    uint32_t chunk = 512;

    bool writeReg(uint64_t address, uint32_t value) { return a->writeReg(address, toRegBuffer(value), 8); }
    bool readReg(uint64_t address, uint32_t& value)
    {
        uint64_t buf = 0;
        if (!a->readReg(address, buf, 8))
            return false;
        value = fromRegBuffer(buf);
        return true;
    }
    // 0 ok, 1 register, 2 memory, 3 CRC, 4 bad length, 5 bad chunk
    int readBlock(uint32_t type, TVector<uint8_t>& out, bool compareCrc = true, bool writeType = true)
    {
        uint32_t length = 0, crc = 0;
        if (writeType && !writeReg(Sim::kRegBlockType, type))
            return 1;
        if (!readReg(Sim::kRegBlockLength, length))
            return 1;
        // Refused before the buffer is sized, so a nonsense length can't ask for gigabytes.
        if (length > 0x7FFFFFFF)
            return 4;
        out.assign(length, 0);
        // An empty block skips the CRC and the window, and succeeds with `out` empty.
        if (length > 0) {
            if (!readReg(Sim::kRegBlockCrc, crc))
                return 1;
            uint32_t done = 0;
            while (done < length) {
                const uint32_t want = std::min(chunk, length - done);
                uint32_t n = want;
                if (!a->readMemory(Sim::kMemBlockWindow, out.data() + done, n))
                    return 2;
                // A count of 0 would loop forever, and one above `want` would carry `done` past
                // the length.
                if (n == 0 || n > want)
                    return 5;
                done += n;
            }
            if (compareCrc && Sim::crc32(out.data(), out.size()) != crc)
                return 3;
        }
        writeReg(Sim::kRegBlockStatus, 0);
        return 0;
    }
    // Returns the final status (0/2/3), or -1 on a register/memory failure, -2 when it never finished.
    int writeBlock(uint32_t type, const TVector<uint8_t>& data, uint32_t crc, int polls = 20)
    {
        // Type, true length and CRC go first; the length is the only place the unpadded size is
        // told.
        if (!writeReg(Sim::kRegBlockType, type) || !writeReg(Sim::kRegBlockLength, uint32_t(data.size()))
            || !writeReg(Sim::kRegBlockCrc, crc))
            return -1;
        std::size_t done = 0;
        while (done < data.size()) {
            const std::size_t n = std::min<std::size_t>(chunk, data.size() - done);
            TVector<uint8_t> chunkData(data.begin() + long(done), data.begin() + long(done + n));
            // Each write is at least 16 bytes and a multiple of 4, filled with zeros: 5 bytes go
            // as 16, 18 as 20. `done` still advances by the unpadded count.
            std::size_t padded = std::max<std::size_t>(n, 16);
            padded = (padded + 3) & ~std::size_t(3);
            chunkData.resize(padded, 0);
            if (!a->writeMemory(Sim::kMemBlockWindow, chunkData.data(), uint32_t(chunkData.size())))
                return -1;
            done += n;
        }
        // Polls back to back with no pause, so `polls` bounds the register reads, not a time.
        for (int i = 0; i < polls; ++i) {
            uint32_t status = 0;
            if (!readReg(Sim::kRegBlockStatus, status))
                return -1;
            if (status == 0 || status == 2 || status == 3)
                return int(status);
        }
        return -2;
    }
};

inline TVector<uint8_t> bytes(const QByteArray& a) { return TVector<uint8_t>(a.begin(), a.end()); }
inline QByteArray qbytes(const TVector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())); }

} // namespace simtest
