// The frame pool's budget: the bytes it may keep in unused frame buffers follow
// the number of readers whose stream is open, so memory grows with the readers
// in use and returns to the system when they stop.
#pragma once

#include <cstdint>

namespace framepool {

// Unused buffer bytes kept for each reader with an open stream: six Mono8 frames
// or one and a half colour frames at 2448x2048. Nothing is kept while no stream is
// open: the last stream's close gives the pool's buffers back to the system, and
// so does every frame released after it (a pane's last frame, a snapshot).
constexpr uint64_t kBytesPerReader = uint64_t(32) << 20;
// At most this in all, however many readers stream: a steady stream hands its
// buffers back as fast as it takes them, so a few per reader are enough, and 16
// readers' worth (512 MiB) would be memory kept for nothing.
constexpr uint64_t kMaxBytes = uint64_t(128) << 20;

// Pool capacity for that many open streams.
uint64_t capacityFor(int openStreams);

// A reader's stream opened or closed; each sets the pool's capacity anew (the last
// close also hands the allocator's free memory back to the system). Thread-safe.
void streamOpened();
void streamClosed();
int openStreams();
// Sets the capacity for the streams open now (at start-up).
void apply();

}  // namespace framepool
