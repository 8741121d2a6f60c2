// Releases Aravis objects of a device that stopped answering on a thread of its own:
// their last release talks to the device and waits for its time-outs, which no
// caller should.
#pragma once

namespace Corvan {
namespace GenICam {
namespace GigE {

// Drops one reference of a GObject later, on the reaper thread (joined at exit).
void releaseLater(void* object);
// Waits until everything handed over so far is released (tests, orderly shutdown).
void drainReleases();

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
