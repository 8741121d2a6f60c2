// Tavrin's entry: a display is checked for, the start heap filled in, then the
// program runs (UnitMainWindow/Program).
#include "DisplayCheck.h"
#include "UnitMainWindow/Program.h"
#include "Utils/StartHeap.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    const std::string noDisplay = tavrin::missingDisplay(argc, argv);
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "Tavrin: %s; run it in a desktop session or on a virtual X server "
                             "(scripts/run-tavrin.sh starts one).\n", noDisplay.c_str());
        return 1;
    }
    // About what the start writes to the heap up to the painted main window.
    tavrin::reserveStartHeap(8 << 20);
    return runTavrin(argc, argv);
}
