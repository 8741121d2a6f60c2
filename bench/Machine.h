// The state of the machine a bench prints beside its figures.
#pragma once

#include <sched.h>
#include <unistd.h>

#include "UsableCpus.h"

#include <cstdio>
#include <string>

namespace benchsupport {

// The line of /proc/loadavg ("?" when it cannot be read).
inline std::string loadAverage()
{
    const std::string text = tavrin::firstLine("/proc/loadavg");
    return text.empty() ? "?" : text;
}

// How many cores this process may run on.
inline int usableCores() { return tavrin::affinityCpuCount(); }

// The cores this process may run on, as "0-3,6" ("?" when unknown).
inline std::string coreList()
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
    return list;
}

// "4 cores (pinned to 4-7)" or "8 cores (not pinned)": pinned when the mask
// holds fewer CPUs than the machine has online.
inline std::string coresNote()
{
    const int usable = usableCores();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const bool pinned = usable > 0 && online > 0 && usable < online;
    return std::to_string(usable) + " cores " +
           (pinned ? "(pinned to " + coreList() + " of " + std::to_string(online) + ")" : std::string("(not pinned)"));
}

} // namespace benchsupport
