// Pixel positions of the kit's controls on Qt.
#pragma once

#include <climits>
#include <cmath>
#include <optional>

namespace kit::qt {

// Drops the fraction toward zero, saturating at the int range, as Move does.
inline int WholePixels(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

// A text cell, for controls placed in rows and columns instead of pixels.
inline constexpr int kCellHeight = 16;
inline constexpr int kCellWidth = 8;

struct Origin {
    int top = 0;
    int left = 0;
};

// The top-left corner of a control at row and column (absent: 0), in text
// cells unless lPixel, in whole pixels.
inline Origin ControlOrigin(std::optional<double> nRow, std::optional<double> nCol, bool lPixel) {
    double top = nRow.value_or(0);
    double left = nCol.value_or(0);
    if (!lPixel) {
        top *= kCellHeight;
        left *= kCellWidth;
    }
    return {WholePixels(top), WholePixels(left)};
}

}  // namespace kit::qt
