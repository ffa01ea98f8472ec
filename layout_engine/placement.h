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

// The walk along a parent's list of columns or rows, in list order: a fixed
// entry takes its stored size; the proportional ones share what the fixed
// ones leave (nAvailable less nFixTotal, over the list's length less
// nFixCount), each taking the rounded running total of the shares less what
// the ones before it took, so that they add up to the whole. nFixCount and
// nFixTotal are the parent's tallies of fixed entries, used as they stand.
// entryOf maps a list element to its Entry; visit(entry, span) gets each
// entry's span in turn and stops the walk by returning false, so only the
// entries up to there are read.
template <class List, class EntryOf, class Visit>
void Walk(const List& list, double nAvailable, double nFixCount, double nFixTotal, EntryOf entryOf,
          Visit visit) {
    const double nLen = static_cast<double>(std::size(list));
    const double nUnit = (nAvailable - nFixTotal) / std::max(1.0, nLen - nFixCount);
    double nCount = 0;   // proportional entries so far
    double nAcc = 0;     // what they took
    double nOffset = 0;  // where the next entry starts
    for (const auto& element : list) {
        const Entry e = entryOf(element);
        Span span{nOffset, e.nSize};
        if (!e.lFixed) {
            nCount += 1;
            span.nSize = Round(nUnit * nCount) - nAcc;
            nAcc += span.nSize;
        }
        if (!visit(e, span)) return;
        nOffset += span.nSize;
    }
}

// The span of the first entry of the list whose nId is nId, or nothing when
// the list does not hold it.
template <class List, class EntryOf>
std::optional<Span> PlaceAmong(const List& list, int nId, double nAvailable, double nFixCount,
                               double nFixTotal, EntryOf entryOf) {
    std::optional<Span> found;
    Walk(list, nAvailable, nFixCount, nFixTotal, entryOf, [&](const Entry& e, const Span& span) {
        if (e.nId != nId) return true;
        found = span;
        return false;
    });
    return found;
}

inline std::optional<Span> PlaceAmong(std::span<const Entry> entries, int nId, double nAvailable,
                                      double nFixCount, double nFixTotal) {
    return PlaceAmong(entries, nId, nAvailable, nFixCount, nFixTotal, [](const Entry& e) { return e; });
}

// The index of the first entry of each id met in one walk: an open-addressed
// table with linear probing, kept from walk to walk. With std::unordered_map
// instead, a re-layout of real widgets took 15 to 30 % longer (grid, 256 and
// 4,096 siblings; 5 % on the demo).
class FirstIndexOfId {
public:
    // Empties the table for a list of n entries.
    void Reset(std::size_t n);
    // The index of the first entry noted with id; index itself for a new id.
    std::size_t Note(int id, std::size_t index) {
        const std::size_t mask = slots_.size() - 1;
        // 2^32 over the golden ratio, the product's top bits: ids with the
        // same low bits fall far apart as well as consecutive ones.
        const std::uint32_t hash = static_cast<std::uint32_t>(id) * 2654435761u;
        for (std::size_t k = hash >> shift_;; k = (k + 1) & mask) {
            Slot& slot = slots_[k];
            if (slot.index == kEmpty) {
                slot = {id, static_cast<std::uint32_t>(index)};
                return index;
            }
            if (slot.id == id) return slot.index;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        int id;
        std::uint32_t index;  // a list holds fewer entries
    };
    std::vector<Slot> slots_;  // a power of two, at least twice the entries
    int shift_ = 28;           // 32 less the bits of an index into slots_
};

// A parent's pass places each child by the walk up to it; one whole walk,
// kept, gives every child its span, so that a pass is linear in the number of
// siblings instead of quadratic (a walk per child: a re-layout of real widgets
// 2.5 times as long at 256 siblings, 1.2 on the 32 x 32 grid). The spans are
// kept until a call comes with another list, other tallies or lengths, or
// another generation of the entries' stored values (the caller's count of
// writes to them), so that a write in the middle of a pass is read as the
// walk would read it.
class PartitionCache {
public:
    // What PlaceAmong(list, nId, ...) gives, where nId is the id of the entry
    // at index.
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
            valid_ = false;  // until the walk is whole
            Build(list, nAvailable, nFixCount, nFixTotal, entryOf);
            key_ = key;
            valid_ = true;
        }
        return spans_[index];
    }

    // Forgets the spans: the next call walks again.
    void Invalidate() { valid_ = false; }

    // How many whole walks were made: a seam for tests, read nowhere else.
    std::uint64_t BuildsForTests() const { return builds_; }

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
        spans_.clear();
        firstOfId_.Reset(std::size(list));
        Walk(list, nAvailable, nFixCount, nFixTotal, entryOf, [this](const Entry& e, const Span& span) {
            // The walk for an id stops at the first entry with it: a later
            // entry with the same id is placed where that one is.
            const std::size_t first = firstOfId_.Note(e.nId, spans_.size());
            spans_.push_back(first < spans_.size() ? spans_[first] : span);
            return true;
        });
        ++builds_;
    }

    Key key_{};
    bool valid_ = false;
    std::vector<Span> spans_;  // by list index
    FirstIndexOfId firstOfId_;
    std::uint64_t builds_ = 0;
};

}  // namespace layout
