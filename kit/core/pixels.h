// Whole pixels and text cells, as the kit takes positions and sizes.
#pragma once

#include <climits>
#include <cmath>

namespace kit {

// Drops the fraction toward zero; values outside the int range saturate
// instead of overflowing, NaN gives 0.
inline int ToPixels(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return INT_MAX;
    if (v <= -2147483649.0) return INT_MIN;
    return static_cast<int>(v);  // drops the fraction toward zero
}

// A text cell, for windows and controls placed in rows and columns.
inline constexpr int kCellHeight = 16;
inline constexpr int kCellWidth = 8;

}  // namespace kit
