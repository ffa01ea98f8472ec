// Pixel positions of the controls.
#pragma once

#include <optional>

#include "kit/core/pixels.h"

namespace kit::controls {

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
    return {ToPixels(top), ToPixels(left)};
}

}  // namespace kit::controls
