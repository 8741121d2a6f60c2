// The search behind the reader's automatic commands ("AutoTune", "AutoLight",
// "AutoFocus", "CodeTrain"): it looks at the conveyor through the same picture
// model the stream draws with and ends on settings whose picture it can read.
#pragma once

#include "SimStream.h"

#include <atomic>

namespace Corvan {
namespace GenICam {
namespace Sim {

struct TuneRange {
    bool present = false;
    double value = 0, min = 0, max = 0;
};

struct TuneRequest {
    bool focus = false, light = false, codes = false;
    int width = 0, height = 0; // frame size of the stream
    CString serial;            // chooses the conveyor
    TuneRange exposure, gain, focusPosition;
    double gamma = 1;
    int target = 128;          // grey the light search aims at, metered on the labels
    bool gainFirst = false;    // "AutoLightStrategy" "GainFirst": gain moves before exposure
    ReaderSettings reader;     // the reader's code settings as they are
    int barCount = 0, matrixCount = 0; // codes per frame the training sets (0: left as it is)
    bool countInView = false;  // code training: the codes per frame become those it reads in view
};

struct TuneOutcome {
    double exposure = 0, gain = 0;
    int64_t focus = 0;
    TVector<CString> switchesOn;  // code-type switches the training turns on
    bool read = false;            // the picture of the outcome reads codes
    bool lightOutOfReach = false; // the aimed grey lies beyond what exposure and gain reach
    TVector<SReadCode> codes;     // what the last look read (for the tuning report)
    int barInView = 0, matrixInView = 0; // codes of each kind read in view (countInView)
};

// Runs the search; false when there is nothing to look at (a frame too small for
// the conveyor) or `stop` was set. The outcome starts from the request's values.
bool runTuning(const TuneRequest& request, TuneOutcome& out, const std::atomic<bool>& stop);
// Pictures the searches of the process have rendered so far.
uint64_t tuningPictures();

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
