// The figures every benchmark prints of repeated measurements: the minimum
// and the median.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Stat {
    double min = 0;
    double median = 0;
};

inline Stat MinMedian(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

// The ratios a[i] / b[i] of two sides measured in the same round i.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
    return r;
}

}  // namespace bench
