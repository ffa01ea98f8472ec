// The selected rows of a browse: sorted, disjoint ranges of 0-based rows, so
// that selecting every row of a table of any size costs one range.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kit::controls {

class TRowSelection {
public:
    struct TRange {
        std::uint32_t nFirst = 0;  // both ends included
        std::uint32_t nLast = 0;
        friend bool operator==(const TRange&, const TRange&) = default;
    };

    bool Contains(std::uint32_t nRow) const;
    bool Empty() const { return aRanges_.empty(); }
    // Rows selected.
    std::uint64_t Count() const;
    // Ascending, neither overlapping nor touching.
    const std::vector<TRange>& Ranges() const { return aRanges_; }

    void Clear() { aRanges_.clear(); }
    // Selects rows a to b, in either order.
    void Add(std::uint32_t a, std::uint32_t b);
    void Remove(std::uint32_t nRow);

    // The selected row nearest to nTo among the rows from nFrom to nTo (both
    // included, in either order), if any.
    std::optional<std::uint32_t> NearestTo(std::uint32_t nFrom, std::uint32_t nTo) const;

    friend bool operator==(const TRowSelection&, const TRowSelection&) = default;

private:
    std::vector<TRange> aRanges_;
};

}  // namespace kit::controls
