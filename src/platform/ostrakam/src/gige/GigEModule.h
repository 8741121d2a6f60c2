// The GigE Vision transport is a module of its own (it brings Aravis and its libraries):
// the SDK loads it on first use and reaches it through this table.
#pragma once

#include "Ostrakam/Defs.h"

#define OSTRAKAM_GIGE_API __attribute__((visibility("default")))

namespace Corvan {
namespace GenICam {
namespace GigE {

constexpr uint32_t kGigEModuleVersion = 4;
constexpr const char* kGigEModuleFile = "libostrakam_gige.so";
constexpr const char* kGigEModuleEntry = "ostrakam_gige_entry";

struct SGigEModuleEntry {
    uint32_t version;
    bool (*setInterfaces)(const CString& setting, CString* error);
    CString (*interfaces)();
    void (*setDiscoveryTimeout)(uint32_t ms);
    void (*setLinkTiming)(uint32_t watchIntervalMs, uint32_t lostAfterMs, uint32_t callBoundMs);
    void (*setStreamSilence)(uint32_t ms);
    void (*setStreamMemoryLimit)(uint64_t bytes);
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan

extern "C" OSTRAKAM_GIGE_API const Corvan::GenICam::GigE::SGigEModuleEntry* ostrakam_gige_entry();
