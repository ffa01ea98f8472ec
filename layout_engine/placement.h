// The placement arithmetic of one column or row among its siblings: a pure
// computation, callable without any window.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

namespace layout {

// Nearest whole number, a half going away from zero, by the fixed procedure
// |x| * 10 + 5, / 10, * (1 + 2^-52), whole part, sign of x. A value that falls
// short of a half only through floating-point error goes away from zero too.
double Round(double x);

// What the walk reads of one entry of a parent's list.
struct Entry {
    int nId = 0;
    bool lFixed = false;
    double nSize = 0;  // stored size along the axis (read for fixed entries only)
};

// Where one entry lies along the axis.
struct Span {
    double nOffset = 0;
    double nSize = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Walks the parent's list up to the first entry whose nId is nId and returns
// its offset and size along the axis, or nothing when the list does not hold
// it. nAvailable is the parent's new client length along the axis; nFixCount
// and nFixTotal are the parent's tallies of fixed entries. entryOf maps a list
// element to its Entry; only the entries up to the one found are read.
template <class List, class EntryOf>
std::optional<Span> PlaceAmong(const List& list, int nId, double nAvailable, double nFixCount,
                               double nFixTotal, EntryOf entryOf) {
    double nCount = 0;
    double nAcc = 0;
    const double nLen = static_cast<double>(std::size(list));
    const double nUnit = (nAvailable - nFixTotal) / std::max(1.0, nLen - nFixCount);
    double nOffset = 0;
    for (const auto& element : list) {
        const Entry e = entryOf(element);
        if (e.nId == nId) {
            if (e.lFixed) return Span{nOffset, e.nSize};
            nCount += 1;
            return Span{nOffset, Round(nUnit * nCount) - nAcc};
        }
        if (e.lFixed) {
            nOffset += e.nSize;
        } else {
            nCount += 1;
            const double nSize = Round(nUnit * nCount) - nAcc;
            nAcc += nSize;
            nOffset += nSize;
        }
    }
    return std::nullopt;
}

inline std::optional<Span> PlaceAmong(std::span<const Entry> entries, int nId, double nAvailable,
                                      double nFixCount, double nFixTotal) {
    return PlaceAmong(entries, nId, nAvailable, nFixCount, nFixTotal,
                      [](const Entry& e) { return e; });
}

}  // namespace layout
