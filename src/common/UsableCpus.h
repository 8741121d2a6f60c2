// How many CPUs this process may keep busy: the affinity mask and the cgroup CPU
// quota, whichever is smaller. Every thread count is taken from here, never from
// the machine's CPU count.
#pragma once

#include <string>

namespace tavrin {

// The usable CPU count, at least 1. Worked out on the first call and kept: the
// mask and the quota of a running program do not change in practice, and thread
// counts are asked for per frame.
int usableCpuCount();

// The same, worked out now (no cache).
int usableCpuCountNow();

// CPUs the cgroup quota allows (rounded up, at least 1), or 0 without a quota.
// `root` prefixes every path read ("/" for the running system): the process's
// cgroup from <root>/proc/self/cgroup, then cgroup v2 "cpu.max" and v1
// "cpu.cfs_quota_us" / "cpu.cfs_period_us" in that cgroup and every parent up to
// the hierarchy's root, under /sys/fs/cgroup; the smallest limit holds.
int cgroupCpuLimit(const std::string& root);

// CPUs from a quota and a period (microseconds): 0 when unlimited (quota < 0 or
// a bad period), otherwise the quotient rounded up, at least 1.
int cpusFromQuota(long long quota, long long period);

// The smaller of an affinity count and a cgroup limit (0: none), at least 1.
int combineCpuLimits(int affinityCount, int cgroupLimit);

// CPUs in this process's affinity mask (the online count when it cannot be read).
int affinityCpuCount();

// The first line of a small file without its line end ("" when it cannot be read).
std::string firstLine(const std::string& path);

}  // namespace tavrin
