// The middle of a bench's repeated measurements.
#pragma once

#include <algorithm>
#include <vector>

namespace inkband::host::bench {

// The median; the mean of the middle two of an even count. Not empty.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace inkband::host::bench
