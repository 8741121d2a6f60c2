// Ours against a baseline on a shared machine: a warm-up run of each, then rounds in
// which the two alternate; medians of each side and of the per-round ratios, printed
// with the load average.
#pragma once

#include "Machine.h"
#include "Stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

struct SRatio {
    double ours = 0;  // median ms
    double base = 0;  // median ms
    double ratio = 0; // median of ours / baseline, round by round
    double lowest = 0;
    double highest = 0;
};

// Milliseconds `work` takes.
inline double timedMs(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Each function does one run and returns the milliseconds it measured.
inline SRatio interleaved(const std::function<double()>& ours, const std::function<double()>& base, int rounds)
{
    ours();
    base();
    std::vector<double> a, b, r;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which side goes first, so neither always runs on a warmer cache.
        double x = 0, y = 0;
        if (i % 2 == 0) {
            x = ours();
            y = base();
        } else {
            y = base();
            x = ours();
        }
        a.push_back(x);
        b.push_back(y);
        r.push_back(y > 0 ? x / y : 0);
    }
    SRatio out;
    out.ours = middleSample(a);
    out.base = middleSample(b);
    out.ratio = middleSample(r);
    out.lowest = r.empty() ? 0 : *std::min_element(r.begin(), r.end());
    out.highest = r.empty() ? 0 : *std::max_element(r.begin(), r.end());
    return out;
}

inline void printHeader(const char* title, const char* unit = "ms")
{
    const std::string work = std::string("work (median ") + unit + ")";
    std::printf("\n%s\n%-46s %10s %10s %7s %15s\n", title, work.c_str(), "ours", "baseline", "ratio", "ratio range");
}

inline void printRow(const char* what, const SRatio& r)
{
    std::printf("%-46s %10.3f %10.3f %7.2f %7.2f..%-6.2f\n", what, r.ours, r.base, r.ratio, r.lowest, r.highest);
}

inline void printLoad() { std::printf("load average: %s\n", loadAverage().c_str()); }

} // namespace benchsupport
