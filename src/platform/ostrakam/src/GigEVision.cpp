// The GigE Vision calls of the SDK: the transport module is loaded from the folder
// of this library the first time a caller turns GigE Vision on or asks for it.
#include "Ostrakam/GigEVision.h"

#include "gige/GigEModule.h"

#include "Pellor.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace Corvan {
namespace GenICam {
namespace GigEVision {

namespace {

struct SModule {
    std::mutex lock;
    bool tried = false;
    const GigE::SGigEModuleEntry* entry = nullptr;
    CString error;
    uint32_t timeoutMs = 0;  // a timeout set before the module was loaded
    uint32_t timing[3] = {}; // link timing set before the module was loaded
    uint32_t silenceMs = 0;  // stream silence set before the module was loaded
    uint64_t memoryLimit = 0; // stream memory limit set before the module was loaded
    CString asked;           // the setting asked for while there is no module
};

SModule& module()
{
    static SModule m;
    return m;
}

CString ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname)
        return CString();
    const CString file = info.dli_fname;
    const auto slash = file.rfind('/');
    return slash == CString::npos ? CString(".") : file.substr(0, slash);
}

// The module's table, loading it once; null with m.error set when it cannot be had.
const GigE::SGigEModuleEntry* entryLocked(SModule& m)
{
    if (m.tried)
        return m.entry;
    m.tried = true;
    const CString path = ownFolder() + "/" + GigE::kGigEModuleFile;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        m.error = "the GigE Vision transport module " + path + " cannot be loaded (" + CString(why ? why : "unknown") +
                  "); GigE Vision cameras are not reached";
    } else {
        using EntryFunction = const GigE::SGigEModuleEntry* (*)();
        auto get = reinterpret_cast<EntryFunction>(dlsym(handle, GigE::kGigEModuleEntry));
        const GigE::SGigEModuleEntry* entry = get ? get() : nullptr;
        if (!entry || entry->version != GigE::kGigEModuleVersion) {
            m.error = "the GigE Vision transport module " + path + " does not fit this program (" +
                      (entry ? "version " + std::to_string(entry->version) : CString("no entry point")) +
                      "); GigE Vision cameras are not reached";
            dlclose(handle);
        } else {
            m.entry = entry;
            if (m.timeoutMs)
                entry->setDiscoveryTimeout(m.timeoutMs);
            if (m.timing[0])
                entry->setLinkTiming(m.timing[0], m.timing[1], m.timing[2]);
            if (m.silenceMs)
                entry->setStreamSilence(m.silenceMs);
            if (m.memoryLimit)
                entry->setStreamMemoryLimit(m.memoryLimit);
            return entry;
        }
    }
    LOG_ERROR("%s", m.error.c_str());
    return nullptr;
}

} // namespace

bool setInterfaces(const CString& setting, CString* error)
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    // Off needs no module; on loads it.
    if (setting.empty() && !m.entry) {
        m.asked.clear();
        return true;
    }
    const GigE::SGigEModuleEntry* entry = entryLocked(m);
    if (!entry) {
        m.asked = setting;
        if (error)
            *error = m.error;
        return false;
    }
    return entry->setInterfaces(setting, error);
}

CString interfaces()
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    return m.entry ? m.entry->interfaces() : m.asked;
}

void setDiscoveryTimeout(uint32_t ms)
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    if (m.entry)
        m.entry->setDiscoveryTimeout(ms);
    else
        m.timeoutMs = ms;
}

void setLinkTiming(uint32_t watchIntervalMs, uint32_t lostAfterMs, uint32_t callBoundMs)
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    if (m.entry) {
        m.entry->setLinkTiming(watchIntervalMs, lostAfterMs, callBoundMs);
    } else {
        m.timing[0] = std::max<uint32_t>(watchIntervalMs, 1);
        m.timing[1] = lostAfterMs;
        m.timing[2] = callBoundMs;
    }
}

bool available()
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    return entryLocked(m) != nullptr;
}

void setStreamSilence(uint32_t ms)
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    if (m.entry)
        m.entry->setStreamSilence(ms);
    else
        m.silenceMs = ms;
}

void setStreamMemoryLimit(uint64_t bytes)
{
    SModule& m = module();
    std::lock_guard<std::mutex> l(m.lock);
    bytes = std::max<uint64_t>(bytes, 1);
    if (m.entry)
        m.entry->setStreamMemoryLimit(bytes);
    else
        m.memoryLimit = bytes;
}

} // namespace GigEVision
} // namespace GenICam
} // namespace Corvan
