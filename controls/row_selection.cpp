/*
 * Keeps the selection as a sorted vector of inclusive ranges with gaps between them, searched by
 * binary search on the ranges' last rows. Add merges every range it overlaps or touches, Remove
 * splits a range around one row, and NearestTo searches from one end toward nTo.
 */
#include "controls/row_selection.h"

#include <algorithm>

namespace kit::controls {

namespace {

using TRange = TRowSelection::TRange;

// The first range that ends at or after nRow.
auto EndingFrom(const std::vector<TRange>& a, std::uint64_t nRow) {
    // Valid because the ranges are sorted and disjoint, so their nLast values rise in vector
    // order.
    return std::lower_bound(a.begin(), a.end(), nRow, [](const TRange& r, std::uint64_t n) { return r.nLast < n; });
}

}  // namespace

bool TRowSelection::Contains(std::uint32_t nRow) const {
    auto it = EndingFrom(aRanges_, nRow);
    return it != aRanges_.end() && it->nFirst <= nRow;
}

std::uint64_t TRowSelection::Count() const {
    std::uint64_t n = 0;
    // Summed in 64 bits: the single range 0..4294967295 holds 4294967296 rows.
    for (const TRange& r : aRanges_) n += std::uint64_t(r.nLast) - r.nFirst + 1;
    return n;
}

void TRowSelection::Add(std::uint32_t a, std::uint32_t b) {
    TRange add{std::min(a, b), std::max(a, b)};
    // Ranges that overlap or touch the new one merge into it.
    auto first = EndingFrom(aRanges_, add.nFirst == 0 ? 0 : std::uint64_t(add.nFirst) - 1);
    auto last = first;
    // The 64-bit + 1 keeps an nLast of 4294967295 from wrapping to 0.
    while (last != aRanges_.end() && std::uint64_t(last->nFirst) <= std::uint64_t(add.nLast) + 1) {
        add.nFirst = std::min(add.nFirst, last->nFirst);
        add.nLast = std::max(add.nLast, last->nLast);
        ++last;
    }
    auto at = aRanges_.erase(first, last);
    aRanges_.insert(at, add);
}

void TRowSelection::Remove(std::uint32_t nRow) {
    auto it = EndingFrom(aRanges_, nRow);
    if (it == aRanges_.end() || it->nFirst > nRow) return;
    const TRange r = *it;
    it = aRanges_.erase(it);
    // The upper part goes in first and the lower part before it, keeping the order; e.g. removing
    // 5 from 3..8 leaves 3..4 and 6..8.
    if (nRow < r.nLast) it = aRanges_.insert(it, TRange{nRow + 1, r.nLast});
    if (nRow > r.nFirst) aRanges_.insert(it, TRange{r.nFirst, nRow - 1});
}

std::optional<std::uint32_t> TRowSelection::NearestTo(std::uint32_t nFrom, std::uint32_t nTo) const {
    if (nFrom <= nTo) {
        // The highest selected row in [nFrom, nTo].
        auto it = std::upper_bound(aRanges_.begin(), aRanges_.end(), nTo,
                                   [](std::uint32_t n, const TRange& r) { return n < r.nFirst; });
        if (it == aRanges_.begin()) return std::nullopt;
        --it;
        if (it->nLast < nFrom) return std::nullopt;
        // Clamped to nTo when the range reaches past it; e.g. with {2..9}, from 1 to 5 gives 5.
        return std::min(it->nLast, nTo);
    }
    // The lowest selected row in [nTo, nFrom].
    auto it = EndingFrom(aRanges_, nTo);
    if (it == aRanges_.end() || it->nFirst > nFrom) return std::nullopt;
    // E.g. with {5..7}, from 9 down to 3 gives 5.
    return std::max(it->nFirst, nTo);
}

}  // namespace kit::controls
