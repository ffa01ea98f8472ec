// Colours on Qt. A kit::Color (kit/core/window.h) is 0xRRGGBB everywhere in
// the kit: window colours, brushes, banners, folders, fields and browses.
#pragma once

#include <QColor>

#include "kit/core/window.h"

namespace kit {

// The colour of the red, green and blue bytes.
constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>(r & 0xFF) << 16 | static_cast<Color>(g & 0xFF) << 8 |
           static_cast<Color>(b & 0xFF);
}

inline QColor ToQColor(Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

}  // namespace kit
