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
// the next. Band threads that finished a job keep looking for the next one
// for a short while before they sleep, so frames that follow each other
// closely do not pay a wake-up each.
void runBands(int count, int threads, BandTask task, void* context);

// Band threads running now (started on first use, joined at exit).
int bandThreadCount();

// How long an idle band thread looks for the next job before it sleeps
// (default 100 us; 0 sleeps at once).
void setBandSpin(std::chrono::microseconds spin);

}  // namespace vistrel
