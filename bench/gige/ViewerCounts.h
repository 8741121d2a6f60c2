// Counters a preloaded probe keeps in a small shared file for bench_gige_viewer, read
// by the bench while the program runs: both programs publish the same figures, and
// the bench takes them, with the CPU time and the camera's frames, at the same moments.
#pragma once

#include <atomic>
#include <cstdint>

namespace gigeviewer {

enum EState : uint64_t {
    kStarting = 0,
    kCameraChosen = 1, // the camera asked for (the viewer: its row selected; Tavrin: "Connect all" pressed)
    kPlaying = 2,      // the picture widget is known and counted
    kFailed = 9,       // `error` says why
};

struct SCounts {
    std::atomic<uint64_t> state;
    std::atomic<uint64_t> paints;  // paint events of the widget showing the picture
    std::atomic<uint64_t> handed;  // frames handed to that widget for drawing
    std::atomic<uint64_t> width;   // the widget's size
    std::atomic<uint64_t> height;
    char what[128];                // what draws the picture (sink or widget class)
    char error[256];
};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "counters shared between processes must be lock-free");

// Environment: the shared file (created and sized by the bench), the camera's serial.
constexpr const char* kCountsEnv = "GIGE_VIEWER_COUNTS";
constexpr const char* kSerialEnv = "GIGE_VIEWER_SERIAL";
// "picture:WxH": the size the viewer's picture widget is given; "window:WxH": its window's.
constexpr const char* kSizeEnv = "GIGE_VIEWER_SIZE";

} // namespace gigeviewer
