// A stored number of a layout that counts its writes: every assignment of any
// Stored value in the process moves one generation counter forward, so that
// the spans a parent keeps for a pass (PartitionCache) can tell in O(1) that no
// value they were computed from has been written since.
#pragma once

#include <concepts>
#include <cstdint>

namespace layout {

namespace detail {
inline std::uint64_t g_storedGeneration = 0;
}

// The number of writes of Stored values so far (GUI thread only, like the
// whole engine).
inline std::uint64_t StoredGeneration() { return detail::g_storedGeneration; }

// Reads as T and is written as T; only writes are counted.
template <class T>
class Stored {
public:
    Stored(T v = T{}) : v_(v) { ++detail::g_storedGeneration; }  // NOLINT: implicit on purpose
    Stored(const Stored& o) : v_(o.v_) { ++detail::g_storedGeneration; }
    Stored& operator=(const Stored& o) { return *this = o.v_; }
    Stored& operator=(T v) {
        v_ = v;
        ++detail::g_storedGeneration;
        return *this;
    }
    template <class U>
    Stored& operator+=(const U& u) requires(!std::same_as<T, bool>) { return *this = static_cast<T>(v_ + u); }

    operator T() const { return v_; }  // NOLINT: reads are natural

private:
    T v_;
};

}  // namespace layout
