// A stored number of a layout that counts its writes: every assignment of any
// Stored value in the process moves one generation counter forward, so that a
// computation cached from such values can be checked in O(1) (its generation
// still current means no value it read has been written since).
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

    operator T() const { return v_; }  // NOLINT: reads are natural
    T get() const { return v_; }

    template <class U>
    Stored& operator+=(const U& u) requires(!std::same_as<T, bool>) { return *this = static_cast<T>(v_ + u); }
    template <class U>
    Stored& operator-=(const U& u) requires(!std::same_as<T, bool>) { return *this = static_cast<T>(v_ - u); }
    template <class U>
    Stored& operator*=(const U& u) requires(!std::same_as<T, bool>) { return *this = static_cast<T>(v_ * u); }
    template <class U>
    Stored& operator/=(const U& u) requires(!std::same_as<T, bool>) { return *this = static_cast<T>(v_ / u); }
    Stored& operator++() requires(!std::same_as<T, bool>) { return *this = v_ + 1; }
    Stored& operator--() requires(!std::same_as<T, bool>) { return *this = v_ - 1; }
    T operator++(int) requires(!std::same_as<T, bool>) {
        const T old = v_;
        *this = v_ + 1;
        return old;
    }
    T operator--(int) requires(!std::same_as<T, bool>) {
        const T old = v_;
        *this = v_ - 1;
        return old;
    }

private:
    T v_;
};

}  // namespace layout
