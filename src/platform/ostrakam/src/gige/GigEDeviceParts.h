// Private to a GigE Vision device's files: the helpers they share (refusals, texts bounded,
// GLib references, clamps).
#pragma once

#include "GigEDevice.h"

#include <arv.h>

#include <algorithm>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {
namespace deviceparts {

using Infra::setLastError;

inline bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}

// Bound on texts taken from the device's description.
constexpr std::size_t kMaxText = 4096;

inline CString bounded(const char* text)
{
    if (!text)
        return CString();
    return CString(text, strnlen(text, kMaxText));
}

inline CString errorText(GError* error, const char* fallback)
{
    CString out = error && error->message ? bounded(error->message) : CString(fallback);
    if (error)
        g_error_free(error);
    return out;
}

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
