// The worked examples of sibling placement: entries, available length, and the
// (offset, size) of each entry. They hold on both axes.
#pragma once

#include <string>
#include <vector>

#include "layout_engine/placement.h"

namespace worked {

using layout::Entry;
using layout::Span;

// "F75" is a fixed entry of 75, "P" a proportional one.
inline std::vector<Entry> Entries(const std::vector<std::string>& codes) {
    // Ids run from 1 in list order, so entry i has id i + 1. Any code other than "P" is fixed,
    // with the text after its first letter parsed by std::stod, which allows fractions such as
    // "F75.5".
    std::vector<Entry> out;
    int id = 1;
    for (const auto& s : codes) {
        if (s == "P")
            out.push_back({id++, false, 0});
        else
            out.push_back({id++, true, std::stod(s.substr(1))});
    }
    return out;
}

struct WalkCase {
    std::vector<std::string> entries;
    double available;
    // There is one span per entry, in the same order as the entries.
    std::vector<Span> expected;  // (offset, size) of each entry
};

// Built once on the first call and returned by reference. Example: {"P", "F75", "P"} at 300 leaves
// a rest of 225 over two, a unit of 112.5. The running totals round to 113 and 225, giving sizes
// 113 and 112 at offsets 0 and 188 around the fixed 75. Fixed sizes beyond the length leave
// negative proportional sizes.
inline const std::vector<WalkCase>& WorkedExamples() {
    static const std::vector<WalkCase> cases = {
        {{"P", "P"}, 525, {{0, 263}, {263, 262}}},
        {{"P", "P"}, 401, {{0, 201}, {201, 200}}},
        {{"P", "P"}, 400, {{0, 200}, {200, 200}}},
        {{"P", "P", "P"}, 100, {{0, 33}, {33, 34}, {67, 33}}},
        {{"P", "F75", "P"}, 300, {{0, 113}, {113, 75}, {188, 112}}},
        {{"F75", "P"}, 600, {{0, 75}, {75, 525}}},
        {{"P", "P", "P", "P", "P", "P", "P"},
         1000,
         {{0, 143}, {143, 143}, {286, 143}, {429, 142}, {571, 143}, {714, 143}, {857, 143}}},
        {{"F75", "P", "F40", "P", "P"}, 500, {{0, 75}, {75, 128}, {203, 40}, {243, 129}, {372, 128}}},
        {{"P", "P", "P"}, 2, {{0, 1}, {1, 0}, {1, 1}}},
        {{"P", "P", "P"}, 1, {{0, 0}, {0, 1}, {1, 0}}},
        {{"F75", "F50"}, 600, {{0, 75}, {75, 50}}},
        {{"F75", "F50"}, 100, {{0, 75}, {75, 50}}},
        {{"F400", "F300", "P"}, 600, {{0, 400}, {400, 300}, {700, -100}}},
        {{"F75", "P", "P"}, 60, {{0, 75}, {75, -8}, {67, -7}}},
        {{"F75", "P"}, 75, {{0, 75}, {75, 0}}},
        {{"F75", "P"}, 0, {{0, 75}, {75, -75}}},
        {{"P", "P"}, 0, {{0, 0}, {0, 0}}},
        {{"P"}, 525, {{0, 525}}},
        {{"F75"}, 525, {{0, 75}}},
        {{"F75.5", "P"}, 600, {{0, 75.5}, {75.5, 525}}},
    };
    return cases;
}

}  // namespace worked
