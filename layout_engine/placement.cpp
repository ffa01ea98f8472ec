#include "layout_engine/placement.h"

#include <cmath>
#include <unordered_map>

namespace layout {

double Round(double x) {
    if (x == 0) return 0;
    const double d1 = std::fabs(x) * 10;
    const double d2 = d1 + 5;
    const double d3 = d2 / 10;
    const double d4 = d3 * (1.0 + 0x1p-52);
    const double whole = std::trunc(d4);
    return x < 0 ? -whole : whole;
}

void PartitionCache::IndexDuplicateIds() {
    first_.clear();
    const std::size_t n = ids_.size();
    bool duplicates = false;
    if (n <= 16) {
        for (std::size_t i = 1; i < n && !duplicates; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (ids_[j] == ids_[i]) {
                    duplicates = true;
                    break;
                }
    } else {
        // The kit's control ids lie below 32768: one bit each.
        constexpr int kBits = 1 << 15;
        static std::vector<std::uint64_t> seen(kBits / 64);
        const bool small = std::all_of(ids_.begin(), ids_.end(), [](int id) { return id >= 0 && id < kBits; });
        if (small) {
            for (const int id : ids_) {
                std::uint64_t& word = seen[static_cast<std::size_t>(id) / 64];
                const std::uint64_t bit = std::uint64_t{1} << (id % 64);
                duplicates |= (word & bit) != 0;
                word |= bit;
            }
            for (const int id : ids_) seen[static_cast<std::size_t>(id) / 64] = 0;
        } else {
            duplicates = true;  // decided below
        }
    }
    if (!duplicates) return;
    std::unordered_map<int, std::size_t> firstOf;
    first_.resize(n);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [it, inserted] = firstOf.emplace(ids_[i], i);
        first_[i] = it->second;
        any |= !inserted;
    }
    if (!any) first_.clear();
}

}  // namespace layout
