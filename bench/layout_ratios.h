// Side-by-side timing for the layout benchmarks: every side does the same
// work, the sides take turns (the order rotating from round to round), and
// what is printed is the ratio of two sides measured in the same round, as
// the minimum and the median over the rounds, beside the absolute medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/stats.h"

namespace bench {

struct Side {
    std::string name;
    std::function<void()> pass;     // the timed work: one pass
    std::function<void()> between;  // untimed, before every pass (empty: none)
};

struct Timings {
    std::vector<std::string> names;
    std::vector<std::vector<double>> seconds;  // [side][round]: mean time of one pass

    double Median(size_t side) const { return MinMedian(seconds[side]).median; }
    // Min and median over the rounds of side a's time / side b's time.
    std::pair<double, double> Ratio(size_t a, size_t b) const {
        const Stat s = MinMedian(Ratios(seconds[a], seconds[b]));
        return {s.min, s.median};
    }
};

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Time of `count` passes of one side (events between them untimed).
inline double TimePasses(const Side& s, int count) {
    if (!s.between) {
        const double t0 = Now();
        for (int i = 0; i < count; ++i) s.pass();
        return Now() - t0;
    }
    double total = 0;
    for (int i = 0; i < count; ++i) {
        s.between();
        const double t0 = Now();
        s.pass();
        total += Now() - t0;
    }
    return total;
}

// Runs `rounds` rounds; in each, every side runs the same number of passes,
// chosen so that the slowest side takes about `roundSeconds` per round.
inline Timings Alternate(const std::vector<Side>& sides, int rounds, double roundSeconds) {
    double slowest = 0;
    for (const Side& s : sides) {
        TimePasses(s, 2);  // warm up
        slowest = std::max(slowest, TimePasses(s, 3) / 3);
    }
    const int passes = std::clamp(static_cast<int>(roundSeconds / std::max(slowest, 1e-9)), 3, 1000000);
    Timings t;
    t.seconds.resize(sides.size());
    for (const Side& s : sides) t.names.push_back(s.name);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t i = (k + static_cast<size_t>(r)) % sides.size();
            t.seconds[i].push_back(TimePasses(sides[i], passes) / passes);
        }
    return t;
}

inline std::string Micros(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, seconds < 1e-4 ? "%.3f us" : "%.1f us", seconds * 1e6);
    return buf;
}

}  // namespace bench
