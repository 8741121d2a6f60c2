// Threads of the banded pixel kernels.
#pragma once

#include <chrono>

namespace vistrel {

using BandTask = void (*)(void* context, int index);

// Runs task(context, i) for every i in [0, count) on the calling thread and up
// to threads - 1 band threads, which take indices from one counter; returns
// when every index has run. A thread that starts late finds nothing left and
// the caller never waits for a thread to start. Band threads that finished a
// job keep looking for the next one for a short while before they sleep, so
// frames that follow each other closely do not pay a wake-up each.
void runBands(int count, int threads, BandTask task, void* context);

// Band threads running now (started on first use, joined at exit).
int bandThreadCount();

// How long an idle band thread looks for the next job before it sleeps
// (default 100 us; 0 sleeps at once).
void setBandSpin(std::chrono::microseconds spin);

}  // namespace vistrel
