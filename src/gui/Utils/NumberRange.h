// Numbers from editors that hold them as doubles.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {

// An edited number as a 64-bit integer: truncated toward zero and held to the
// 64-bit range (a double of 2^63 or more is INT64_MAX). False for NaN.
inline bool doubleToInt64(double value, int64_t& out)
{
    if (std::isnan(value))
        return false;
    // 2^63 is exact as a double; INT64_MAX is not, and casting 2^63 itself is undefined.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (value >= kTwo63)
        out = std::numeric_limits<int64_t>::max();
    else if (value < -kTwo63)
        out = std::numeric_limits<int64_t>::min();
    else
        out = static_cast<int64_t>(value);
    return true;
}

} // namespace tavrin
