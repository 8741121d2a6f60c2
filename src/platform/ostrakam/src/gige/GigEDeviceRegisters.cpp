// GigE Vision device: raw register and memory access, bounded to the registers the device
// describes, and the message channel.
#include "GigEDeviceParts.h"

#include <cstdio>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;
using namespace deviceparts;

namespace {
// Bounds one raw memory call, writes as well as reads, to 65536 bytes. readMemory and writeMemory
// check it before they allocate their own copy, so a caller's length cannot ask for more.
constexpr uint32_t kMaxMemoryRead = 64u * 1024u;

CString hexText(uint64_t v)
{
    // The longest text is "0x", sixteen hex digits and the terminator, 19 bytes in all.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}
} // namespace

// ---------------------------------------------------------------------------
// Registers and memory

// Address ranges of every register the device's description declares, merged.
TVector<std::pair<uint64_t, uint64_t>> CGigEDevice::describedRegisters(ArvDevice* device)
{
    // Works in three steps: collect the usable ranges, sort them by start, then join neighbours.
    // addressAllowed looks for one range that holds a whole access, so the joining decides what
    // passes there.
    TVector<std::pair<uint64_t, uint64_t>> out;
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    ArvGc* gc = arv_device_get_genicam(device);
    ArvDomElement* root = gc ? arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(gc)) : nullptr;
    std::size_t seen = 0;
    // Looks only at the direct children of the root element, and stops before the 100000th, so an
    // oversized description cannot hold the node lock for long.
    for (ArvDomNode* e = root ? arv_dom_node_get_first_child(ARV_DOM_NODE(root)) : nullptr; e && ++seen < 100000;
         e = arv_dom_node_get_next_sibling(e)) {
        if (!ARV_IS_GC_REGISTER(e))
            continue;
        CGError error;
        const guint64 address = arv_gc_register_get_address(ARV_GC_REGISTER(e), error.out());
        if (error)
            continue;
        const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(e), error.out());
        if (error)
            continue;
        // Empty registers, those longer than 16 MiB and those that start above the 32-bit space
        // are dropped. With both values bounded, the sum below cannot wrap.
        if (length == 0 || length > (1u << 24) || address > 0xFFFFFFFFull)
            continue;
        // Ranges are half-open, with the end cut at the top of the 32-bit space: address
        // 0xFFFFFFF0 with length 0x20 would end at 0x100000010 and is stored as ending at
        // 0x100000000.
        out.emplace_back(address, std::min<uint64_t>(address + length, 0x100000000ull));
    }
    std::sort(out.begin(), out.end());
    TVector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& r : out) {
        // Comparing with the last range alone works because the list is sorted by start. The <=
        // also joins ranges that touch: 0x1000..0x1004 and 0x1004..0x1008 become 0x1000..0x1008,
        // so an 8-byte read over both is allowed. The max keeps a long range from being shortened
        // by a smaller one inside it.
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// Raw accesses reach the bootstrap registers and the registers the device describes, no
// other address: what a device never declared may be anything on a camera of another make.
bool CGigEDevice::addressAllowed(uint64_t address, uint64_t length)
{
    if (address + length <= kBootstrapEnd)
        return true;
    {
        // m_lock covers the scan of m_ranges only and is released before the refusal is logged.
        std::lock_guard<std::mutex> l(m_lock);
        for (const auto& r : m_ranges)
            if (address >= r.first && address + length <= r.second)
                return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "address 0x%llX (%llu bytes) is not a register the device describes",
                  static_cast<unsigned long long>(address), static_cast<unsigned long long>(length));
    // The fault log gets the refusal under one kind for all addresses, so a caller that polls a
    // forbidden address does not flood it; the caller still gets its own last error each time.
    m_faults.report("address", CString(text) + "; such accesses are refused");
    return refuse(eErrRefused, text);
}

// Declares d and a guard dRef that drops the reference from arvDevice() on whichever return the
// function takes. The failure path runs before the guard exists, so it releases the reference by
// hand. Use it at most once per scope, in a function that returns bool, and not as the body of an
// if without braces.
#define NEED_DEVICE(d)                                                                                  \
    ArvDevice* d = arvDevice();                                                                         \
    if (!d || !m_connected) {                                                                           \
        if (d)                                                                                          \
            g_object_unref(d);                                                                          \
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");              \
    }                                                                                                   \
    GObjectRef d##Ref(d)

bool CGigEDevice::readRegisterNow(uint64_t address, uint32_t& value)
{
    // 0xFFFFFFFC is the last address where four bytes still fit in 32 bits. The mask demands
    // alignment: 0x1002 & 3 is 2 and is refused.
    if (address > 0xFFFFFFFCull || (address & 3))
        return refuse(eErrInvalidArg, "register address outside the 32-bit register space");
    NEED_DEVICE(d);
    if (!addressAllowed(address, 4))
        return false;
    CGError error;
    if (!arv_device_read_register(d, address, &value, error.out()))
        return refuse(eErrRefused, "register read refused: " + error.text("refused"));
    return true;
}

bool CGigEDevice::writeRegisterNow(uint64_t address, uint32_t value)
{
    if (address > 0xFFFFFFFCull || (address & 3))
        return refuse(eErrInvalidArg, "register address outside the 32-bit register space");
    // This register is not written with the caller's value: zero closes the channel and any other
    // value opens it, and openMessageChannel writes the port its own listener uses.
    if (address == kRegMessagePort)
        return openMessageChannel(value != 0);
    NEED_DEVICE(d);
    if (!addressAllowed(address, 4))
        return false;
    CGError error;
    if (!arv_device_write_register(d, address, value, error.out()))
        return refuse(eErrRefused, "register write refused: " + error.text("refused"));
    return true;
}

bool CGigEDevice::readMemoryNow(uint64_t address, uint8_t* buffer, uint32_t length)
{
    // The end is exclusive, so one byte at 0xFFFFFFFF gives 0x100000000 and still passes.
    if (!buffer || length == 0 || length > kMaxMemoryRead || address + length > 0x100000000ull)
        return refuse(eErrInvalidArg, "memory read outside the 32-bit address space or of no length");
    NEED_DEVICE(d);
    if (!addressAllowed(address, length))
        return false;
    CGError error;
    if (!arv_device_read_memory(d, address, length, buffer, error.out()))
        return refuse(eErrRefused, "memory read refused: " + error.text("refused"));
    return true;
}

bool CGigEDevice::writeMemoryNow(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead || address + length > 0x100000000ull)
        return refuse(eErrInvalidArg, "memory write outside the 32-bit address space or of no length");
    NEED_DEVICE(d);
    if (!addressAllowed(address, length))
        return false;
    CGError error;
    if (!arv_device_write_memory(d, address, length, const_cast<uint8_t*>(buffer), error.out()))
        return refuse(eErrRefused, "memory write refused: " + error.text("refused"));
    return true;
}

bool CGigEDevice::readRegister(uint64_t address, uint32_t& value)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    // The result lives in shared memory that the queued call also holds. If the wait ends first, a
    // late read writes there and not into the caller's variable, which may be gone; value changes
    // only on success.
    auto v = std::make_shared<uint32_t>(0);
    if (!runBounded("the read of register " + hexText(address), [this, address, v] { return readRegisterNow(address, *v); }))
        return false;
    value = *v;
    return true;
}

bool CGigEDevice::writeRegister(uint64_t address, uint32_t value)
{
    // Refuses early, without queueing a call. The connection may still drop before the call runs,
    // so the Now method checks it again.
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    return runBounded("the write of register " + hexText(address), [this, address, value] { return writeRegisterNow(address, value); });
}

bool CGigEDevice::readMemory(uint64_t address, uint8_t* buffer, uint32_t& length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead)
        return refuse(eErrInvalidArg, "memory read outside the 32-bit address space or of no length");
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    // The queued read fills this shared buffer, and the caller's buffer is touched only after
    // success, in the copy below. The address itself is checked in readMemoryNow.
    auto bytes = std::make_shared<TVector<uint8_t>>(length);
    if (!runBounded("the read of memory at " + hexText(address),
                 [this, address, bytes] { return readMemoryNow(address, bytes->data(), uint32_t(bytes->size())); }))
        return false;
    std::memcpy(buffer, bytes->data(), length);
    return true;
}

bool CGigEDevice::writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead)
        return refuse(eErrInvalidArg, "memory write outside the 32-bit address space or of no length");
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    // Copied before the call is queued, so the caller may reuse its buffer even when the wait
    // ended before the write did.
    auto bytes = std::make_shared<TVector<uint8_t>>(buffer, buffer + length);
    return runBounded("the write of memory at " + hexText(address),
                   [this, address, bytes] { return writeMemoryNow(address, bytes->data(), uint32_t(bytes->size())); });
}

bool CGigEDevice::setEventQueueLength(uint32_t length)
{
    m_eventQueueLength = length;
    return true;
}

// The SDK's message channel switch (register 0xB00): on a GigE Vision device it opens the
// device's GVCP message channel towards a port of ours, where the device offers one.
bool CGigEDevice::openMessageChannel(bool open)
{
    NEED_DEVICE(d);
    if (!open) {
        std::unique_ptr<CEventChannel> events;
        {
            // Taken out under the lock but stopped after it is released, so neither the register
            // write nor stop() runs with m_lock held. The device is told to stop sending before
            // the listener goes; closing with nothing open succeeds.
            std::lock_guard<std::mutex> l(m_lock);
            events = std::move(m_events);
        }
        if (events) {
            arv_device_write_register(d, kRegMessagePort, 0, nullptr);
            events->stop();
        }
        return true;
    }
    uint32_t channels = 0;
    // A device without a channel, or one whose count cannot be read, is not an error to the
    // caller: the switch succeeds and the fault log tells that no events will come.
    if (!arv_device_read_register(d, kRegMessageChannels, &channels, nullptr) || channels == 0) {
        m_faults.report("nomsg", "the device offers no message channel; events are not received");
        return true;
    }
    if (!isController())
        return refuse(eErrAccessDenied, "the message channel needs control of the device");
    auto events = std::make_unique<CEventChannel>();
    uint32_t peer;
    {
        std::lock_guard<std::mutex> l(m_lock);
        peer = m_ack.ip;
    }
    // The device owns the channel, so a shared pointer in the callback would make a cycle and keep
    // both alive. The weak one lets an event that arrives after the device is gone be dropped.
    std::weak_ptr<CGigEDevice> weak = shared_from_this();
    CString error;
    if (!events->start(interfaceIp(), peer,
                       [weak](const SEvent& e) {
                           auto self = weak.lock();
                           if (!self)
                               return;
                           if (auto s = self->sink())
                               s->onMessageChannel(e.eventId, e.data);
                       },
                       error))
        return refuse(eErrRefused, "message channel: " + error);
    CGError e;
    // Held to 50..5000 ms: an answer timeout of 20 becomes 50, and one of 8000 becomes 5000.
    const uint32_t timeout = std::min<uint32_t>(std::max<uint32_t>(m_answerTimeoutMs, 50), 5000);
    // The port goes last because a nonzero port is what turns the channel on; by then the listener
    // runs and destination, timeout and retries are set. The chain ends at the first failed write,
    // so e holds that write's error.
    if (!arv_device_write_register(d, kRegMessageDestination, interfaceIp(), e.out())
        || !arv_device_write_register(d, kRegMessageTimeout, timeout, e.out())
        || !arv_device_write_register(d, kRegMessageRetries, 2, e.out())
        || !arv_device_write_register(d, kRegMessagePort, events->port(), e.out())) {
        events->stop();
        return refuse(eErrRefused, "message channel refused: " + e.text("refused"));
    }
    std::lock_guard<std::mutex> l(m_lock);
    // Kept only after the device accepted all four writes; a refused channel was stopped above and
    // is never stored.
    m_events = std::move(events);
    return true;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
