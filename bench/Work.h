// A comparison holds only when both sides did the work they are timed for: a baseline
// that drew, read or received nothing is fast for no reason. Checked once outside the
// timed rounds; a side that did nothing ends the bench with 1 and one line on stderr.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

// Ends at once, without static destructors (threads of either side may still run);
// the supervisor ends what the bench started and removes its scratch folder.
inline void requireWork(bool done, const char* what)
{
    if (done)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "no comparison: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace benchsupport
