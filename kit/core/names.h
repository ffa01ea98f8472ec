// Names compared as the kit compares class, operation and alias names.
#pragma once

#include <algorithm>
#include <string_view>

namespace kit {

// Whether two names are equal without regard to ASCII letter case.
inline bool SameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace kit
