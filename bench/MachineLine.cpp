// Linked into every benchmark program: one line on the standard error at start
// and one at exit with the load average and the cores the program may run on, so
// that every figure printed between them is read with the machine's state.
#include <sched.h>

#include <cstdio>
#include <string>

namespace {

std::string loadAverage()
{
    std::string text;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f))
            text = line;
        std::fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "?" : text;
}

std::string cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return "?";
    std::string list;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set))
            continue;
        int e = c;
        while (e + 1 < CPU_SETSIZE && CPU_ISSET(e + 1, &set))
            ++e;
        list += (list.empty() ? "" : ",") + std::to_string(c) + (e > c ? "-" + std::to_string(e) : "");
        c = e;
    }
    return std::to_string(CPU_COUNT(&set)) + " (" + list + ")";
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
