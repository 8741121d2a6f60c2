// Private to a GigE Vision device's files: the helpers they share (GLib references, clamps;
// refusals and errors in GigEError.h).
#pragma once

#include "GigEDevice.h"
#include "GigEError.h"

#include <arv.h>

#include <algorithm>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {
namespace deviceparts {

struct GObjectRef {
    explicit GObjectRef(gpointer p = nullptr) : p(p) {}
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    gpointer p;
};

inline uint32_t clampMs(uint32_t v, uint32_t lo, uint32_t hi) { return std::min(std::max(v, lo), hi); }

} // namespace deviceparts
} // namespace GigE
} // namespace GenICam
} // namespace Corvan
