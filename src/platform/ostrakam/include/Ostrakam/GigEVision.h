// GigE Vision transport: real cameras on the host's network interfaces, beside the
// simulated readers. Off until interfaces are named; it then answers discovery
// passes by broadcast on those interfaces only, and unicast to addresses reached
// through them. The transport is a module of its own (libostrakam_gige.so beside
// the SDK library), loaded when interfaces are first named.
#pragma once

#include "Ostrakam/Defs.h"

namespace Corvan {
namespace GenICam {
namespace GigEVision {

// Names the interfaces: "all", or interface names separated by commas ("eth0,eth1");
// empty turns the transport off. False (with `error`) when the transport module cannot
// be loaded (logged once) or a named interface does not exist now; the setting is kept either way, and
// interfaces are looked up again at every discovery pass.
OSTRAKAM_API bool setInterfaces(const CString& setting, CString* error = nullptr);
OSTRAKAM_API CString interfaces();
// How long a discovery pass waits for answers (default 1000 ms, 50..10000).
OSTRAKAM_API void setDiscoveryTimeout(uint32_t ms);
// How a connected camera is watched: a liveness read every `watchIntervalMs` (default 400);
// no answer for `lostAfterMs` (default 2000) and the camera is reported offline. A caller
// waits at most `callBoundMs` (default 1500) for one call to the camera; past it a silent
// camera is reported offline too, and the call fails with the reason.
OSTRAKAM_API void setLinkTiming(uint32_t watchIntervalMs, uint32_t lostAfterMs, uint32_t callBoundMs);
// A free-running stream that gets no packet for `ms` (default 3000; three frame periods of a
// slower camera) while its camera still answers is reported (stream event eStreamSilent).
OSTRAKAM_API void setStreamSilence(uint32_t ms);
// The receive buffers of all GigE streams together stay within `bytes` (default 512 MiB): a
// start whose buffers (payload size times buffer count) would pass it is refused with the reason.
OSTRAKAM_API void setStreamMemoryLimit(uint64_t bytes);
// Whether the transport module is there (loads it).
OSTRAKAM_API bool available();

} // namespace GigEVision
} // namespace GenICam
} // namespace Corvan
