/*
 * Rounding for the placement walk, and the sizing of the id table that a whole walk fills.
 */
#include "layout_engine/placement.h"

#include <cmath>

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

void FirstIndexOfId::Reset(std::size_t n) {
    std::size_t size = 16;
    shift_ = 28;
    // Doubles size, dropping one bit of shift_ each time, until it holds twice n: n = 20 gives 64
    // slots and shift_ 26.
    while (size < 2 * n) {
        size *= 2;
        --shift_;
    }
    slots_.assign(size, Slot{0, kEmpty});
}

}  // namespace layout
