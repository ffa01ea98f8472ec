// How GoogleTest prints the kit's rectangles and sizes in failure messages.
// Every test file that compares them includes this header (directly or
// through the other support headers), so that all print them alike.
#pragma once

#include <ostream>

#include "kit/core/types.h"

namespace kit {

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{top " << r.top << ", left " << r.left << ", " << r.width << " x " << r.height << "}";
}

inline void PrintTo(const Size& s, std::ostream* os) { *os << "{" << s.width << " x " << s.height << "}"; }

}  // namespace kit
