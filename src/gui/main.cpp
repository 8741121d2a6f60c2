// Tavrin's entry: a display is checked for, then the program runs
// (UnitMainWindow/Program).
#include "DisplayCheck.h"
#include "UnitMainWindow/Program.h"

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
    return runTavrin(argc, argv);
}
