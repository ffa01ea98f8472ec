// The placement arithmetic of one column or row among its siblings: a pure
// computation, callable without any window.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// PlaceAmong for every entry of one list at once: the walk's running values
// are kept from one entry to the next, so a whole list costs one walk instead
// of one walk per entry. The spans are the very numbers the walk gives (the
// same operations in the same order), and they are kept until a call comes
// with another list, other tallies or lengths, or another generation of the
// entries' stored values (the caller's count of writes to them).
class PartitionCache {
public:
    // What PlaceAmong(list, nId, ...) gives, where nId is the id of the entry
    // at index: the span of the first entry with that id.
    template <class List, class EntryOf>
    Span At(const List& list, std::size_t index, double nAvailable, double nFixCount, double nFixTotal,
            std::uint64_t generation, EntryOf entryOf) {
        const Key key{generation,
                      std::bit_cast<std::uint64_t>(nAvailable),
                      std::bit_cast<std::uint64_t>(nFixCount),
                      std::bit_cast<std::uint64_t>(nFixTotal),
                      static_cast<const void*>(std::data(list)),
                      std::size(list)};
        if (!valid_ || !(key == key_)) {
            valid_ = false;
            Build(list, nAvailable, nFixCount, nFixTotal, entryOf);
            key_ = key;
            valid_ = true;
        }
        return spans_[first_.empty() ? index : first_[index]];
    }

    // Forgets the spans: the next call computes them again.
    void Invalidate() { valid_ = false; }

    // How many times the spans were computed (for inspection).
    std::uint64_t Builds() const { return builds_; }

private:
    struct Key {
        std::uint64_t generation;
        std::uint64_t available, fixCount, fixTotal;  // bit patterns: exact
        const void* data;
        std::size_t size;
        friend bool operator==(const Key&, const Key&) = default;
    };

    template <class List, class EntryOf>
    void Build(const List& list, double nAvailable, double nFixCount, double nFixTotal, EntryOf entryOf) {
        const std::size_t n = std::size(list);
        spans_.resize(n);
        ids_.resize(n);
        double nCount = 0;
        double nAcc = 0;
        const double nLen = static_cast<double>(n);
        const double nUnit = (nAvailable - nFixTotal) / std::max(1.0, nLen - nFixCount);
        double nOffset = 0;
        std::size_t i = 0;
        for (const auto& element : list) {
            const Entry e = entryOf(element);
            ids_[i] = e.nId;
            if (e.lFixed) {
                spans_[i] = Span{nOffset, e.nSize};
                nOffset += e.nSize;
            } else {
                nCount += 1;
                const double nSize = Round(nUnit * nCount) - nAcc;
                spans_[i] = Span{nOffset, nSize};
                nAcc += nSize;
                nOffset += nSize;
            }
            ++i;
        }
        IndexDuplicateIds();
        ++builds_;
    }

    // Fills first_ with the index of the first entry of each entry's id when
    // two entries share one; leaves it empty when all ids differ.
    void IndexDuplicateIds();

    Key key_{};
    bool valid_ = false;
    std::vector<Span> spans_;
    std::vector<int> ids_;
    std::vector<std::size_t> first_;
    std::uint64_t builds_ = 0;
};

}  // namespace layout
