// Options of the bench programs, taken out of their arguments before Google Benchmark reads them.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

namespace benchsupport {

// Takes "--name value" out of the arguments; `fallback` when absent or not positive.
inline int intArg(std::vector<char*>& args, const char* name, int fallback)
{
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (std::strcmp(args[i], name) == 0) {
            const int v = std::atoi(args[i + 1]);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return v > 0 ? v : fallback;
        }
    return fallback;
}

} // namespace benchsupport
