// Linked into every benchmark program: one line on the standard error at start
// and one at exit with the load average and the cores the program may run on, so
// that every figure printed between them is read with the machine's state.
#include "Machine.h"

#include <cstdio>
#include <string>

namespace {

using benchsupport::loadAverage;

std::string cores()
{
    return std::to_string(benchsupport::usableCores()) + " (" + benchsupport::coreList() + ")";
}

struct MachineLine {
    MachineLine()
    {
        std::fprintf(stderr, "[machine] start: load average %s; cores this run may use: %s\n", loadAverage().c_str(),
                     cores().c_str());
    }
    ~MachineLine()
    {
        std::fprintf(stderr, "[machine] end: load average %s; cores this run may use: %s\n", loadAverage().c_str(),
                     cores().c_str());
    }
} g_machineLine;

}  // namespace
