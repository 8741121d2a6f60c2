/*
 * Works out a CPU count from two sources: the scheduler's affinity mask and the quotas in the
 * cgroup files. Each quota becomes a whole number of CPUs, with 0 standing for no limit, and
 * tighter merges these while ignoring zeros. Unreadable or malformed cgroup files count as no
 * limit, so the result falls back to the affinity count.
 */
#include "UsableCpus.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavrin {

std::string firstLine(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "re")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, f))
            text = line;
        std::fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

namespace {

// Accepts a number that ends at the string's end or at a space. Overflow, empty text and words
// such as "max" fail and leave `out` unchanged.
bool parseNumber(const std::string& text, long long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || (*end != '\0' && *end != ' '))
        return false;
    out = v;
    return true;
}

// The smaller non-zero limit of two (0: none).
int tighter(int a, int b)
{
    if (a <= 0)
        return b;
    if (b <= 0)
        return a;
    return std::min(a, b);
}

// cgroup v2 "cpu.max": "<quota> <period>" or "max <period>".
int limitV2(const std::string& dir)
{
    const std::string line = firstLine(dir + "/cpu.max");
    const size_t space = line.find(' ');
    if (line.empty() || line.compare(0, 3, "max") == 0)
        return 0;
    // The period stays at 100000 when the line holds only a quota.
    long long quota = 0, period = 100000;
    if (!parseNumber(line.substr(0, space), quota))
        return 0;
    if (space != std::string::npos && !parseNumber(line.substr(space + 1), period))
        return 0;
    return cpusFromQuota(quota, period);
}

// cgroup v1: "cpu.cfs_quota_us" (-1: none) and "cpu.cfs_period_us".
int limitV1(const std::string& dir)
{
    long long quota = 0, period = 0;
    if (!parseNumber(firstLine(dir + "/cpu.cfs_quota_us"), quota) ||
        !parseNumber(firstLine(dir + "/cpu.cfs_period_us"), period))
        return 0;
    return cpusFromQuota(quota, period);
}

// The tightest limit of `path` and its parents under the mount `mount`.
template <typename F>
int limitAlong(const std::string& mount, std::string path, F limit)
{
    // A parent's quota also binds its children, so each level is asked. For "/a/b" the folders are
    // mount/a/b, mount/a and the mount itself.
    int found = 0;
    for (;;) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        found = tighter(found, limit(mount + (path == "/" ? std::string() : path)));
        if (path.empty() || path == "/")
            return found;
        const size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

// Compares whole items, so "cpuset" or "cpuacct" does not pass for "cpu".
bool hasController(const std::string& list, const char* name)
{
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (item == name)
            return true;
        if (comma == std::string::npos)
            return false;
        from = comma + 1;
    }
    return false;
}

}  // namespace

int affinityCpuCount()
{
    // Masks of machines with more CPUs than CPU_SETSIZE need a larger set.
    for (size_t cpus = CPU_SETSIZE; cpus <= 65536; cpus *= 4) {
        // The kernel answers EINVAL when its mask does not fit the buffer, and the loop then tries
        // a set four times as large. Another error goes straight to the online count.
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::vector<unsigned char> buffer(bytes);
        cpu_set_t* set = reinterpret_cast<cpu_set_t*>(buffer.data());
        if (sched_getaffinity(0, bytes, set) == 0)
            return CPU_COUNT_S(bytes, set);
        if (errno != EINVAL)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

int cpusFromQuota(long long quota, long long period)
{
    if (quota < 0 || period <= 0)
        return 0;
    // Rounds up: a quota of 150000 over 100000 gives 2 CPUs. A quota of 0 gives 1, and the upper
    // bound keeps the value within an int.
    const long long cpus = (quota + period - 1) / period;
    return int(std::min<long long>(std::max<long long>(cpus, 1), 1 << 20));
}

int combineCpuLimits(int affinity, int cgroupLimit)
{
    // An affinity of 8 with a limit of 2 gives 2; with a limit of 0 it stays 8.
    return std::max(1, tighter(std::max(affinity, 0), cgroupLimit));
}

int cgroupCpuLimit(const std::string& root)
{
    std::string base = root;
    // A root of "/" becomes empty, so the paths joined below start with a single slash.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    FILE* f = std::fopen((base + "/proc/self/cgroup").c_str(), "re");
    if (!f)
        return 0;
    int found = 0;
    char buffer[4096];
    for (int lines = 0; lines < 256 && std::fgets(buffer, sizeof buffer, f); ++lines) {
        // "<id>:<controllers>:<path>"
        std::string line(buffer);
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        // Only the first two colons split the line, so a cgroup path may itself contain colons.
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/')
            continue;
        // An empty controller list marks the cgroup v2 entry. Both mount points are tried, since
        // v2 sits under "unified" when v1 is mounted beside it; a missing one adds no limit.
        if (controllers.empty()) {
            for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
                found = tighter(found, limitAlong(base + mount, path, limitV2));
        } else if (hasController(controllers, "cpu")) {
            for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu", "/sys/fs/cgroup/cpu"})
                found = tighter(found, limitAlong(base + mount, path, limitV1));
        }
    }
    std::fclose(f);
    return found;
}

int usableCpuCountNow()
{
    return combineCpuLimits(affinityCpuCount(), cgroupCpuLimit("/"));
}

int usableCpuCount()
{
    // Zero means not yet worked out, as the real count is at least 1. Threads arriving together
    // may each compute it, which costs time but needs no lock: the value stands alone, so relaxed
    // order is enough.
    static std::atomic<int> cached{0};
    int n = cached.load(std::memory_order_relaxed);
    if (n == 0) {
        n = usableCpuCountNow();
        cached.store(n, std::memory_order_relaxed);
    }
    return n;
}

}  // namespace tavrin
