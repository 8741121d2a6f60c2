// Errors of the GigE module: refusals set as the SDK's last error, and the GLib errors
// of Aravis calls held by a guard that frees them.
#pragma once

#include "Ostrakam/Defs.h"

#include <glib.h>

#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

// Bound on texts taken from a device (its description, its errors).
constexpr std::size_t kMaxText = 4096;

inline CString bounded(const char* text)
{
    if (!text)
        return CString();
    return CString(text, strnlen(text, kMaxText));
}

inline bool refuse(int code, const CString& text)
{
    Infra::setLastError(code, text);
    return false;
}

// The GError of an Aravis call: `out()` for the call, freed when the holder goes.
class CGError {
public:
    CGError() = default;
    ~CGError() { g_clear_error(&m_error); }
    CGError(const CGError&) = delete;
    CGError& operator=(const CGError&) = delete;
    // Frees what an earlier call left.
    GError** out()
    {
        g_clear_error(&m_error);
        return &m_error;
    }
    explicit operator bool() const { return m_error != nullptr; }
    // The message, bounded, or `fallback` when the call gave none.
    CString text(const char* fallback) const
    {
        return m_error && m_error->message ? bounded(m_error->message) : CString(fallback);
    }

private:
    GError* m_error = nullptr;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
