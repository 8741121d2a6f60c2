// Threads of the banded pixel kernels.
#pragma once

#include <chrono>
#include <cstddef>

namespace vistrel {

using BandTask = void (*)(void* context, int index);

// Runs task(context, i) for every i in [0, count) on the calling thread and up
// to threads - 1 band threads; returns when every index has run. The indices
// are split into one run of neighbours per thread (the caller first, the last
// run taken from its end); each thread runs its own, then takes what is left
// of the others', so a thread that starts late or never only loses its run to
// the others and the caller never waits for a thread to start. Band thread k
// always gets run k, so what it writes stays in its caches from one call to
// the next. `threads` is capped at the CPUs the process may use.
void runBands(int count, int threads, BandTask task, void* context);

// Threads of a banded kernel: the shared pool's maxThreadCount() (programs set it
// to the usable CPUs at start; tests and benches lower it), never more than the
// usable CPUs, at most 16.
int bandThreads();

// Band threads running now (started on first use, joined at exit).
int bandThreadCount();

// How long an idle band thread looks for the next job before it sleeps (default
// 0: it sleeps at once). A spin is skipped while the band threads and their
// caller fill every usable CPU or the load average is near the usable CPUs.
void setBandSpin(std::chrono::microseconds spin);

}  // namespace vistrel
