// The middle of a bench's samples, in the two forms the benches report.
#pragma once

#include <algorithm>
#include <vector>

namespace benchsupport {

// The median: the middle sample, or the mean of the two middle ones; `none` when empty.
inline double median(std::vector<double> v, double none = 0)
{
    if (v.empty())
        return none;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The upper middle sample: with an even count a value one round really gave (the
// interleaved comparisons report these); `none` when empty.
inline double middleSample(std::vector<double> v, double none = 0)
{
    if (v.empty())
        return none;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace benchsupport
