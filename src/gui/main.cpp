// Tavrin's entry: a display is checked for, then the program runs
// (UnitMainWindow/Program).
#include "DisplayCheck.h"
#include "UnitMainWindow/Program.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    tavrin::DisplayCheck display(argc, argv);
    if (!display.missing().empty()) {
        std::fprintf(stderr, "Tavrin: %s; run it in a desktop session or on a virtual X server "
                             "(scripts/run-tavrin.sh starts one).\n", display.missing().c_str());
        return 1;
    }
    // The check's connection is closed once Qt's own is open (the window comes after).
    STavrinHooks hooks;
    hooks.beforeWindow = [&display] { display.release(); };
    return runTavrin(argc, argv, hooks);
}
