/*
 * Checks the rounding helper and the placement of one entry among its siblings. Round is tested on
 * fixed values and also exhaustively against integer rational rounding. PlaceAmong runs on every
 * entry of each shared worked example, with the fixed count and total tallied from the list. It
 * also runs on missing or repeated ids and on tallies that disagree with the list. The caller
 * passes the tallies in, so each test controls them directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "layout_engine/placement.h"
#include "tests/layout_engine/worked_examples.h"

using layout::Entry;
using layout::PlaceAmong;
using layout::Round;
using layout::Span;
using worked::Entries;
using worked::WorkedExamples;

namespace {

// Values a hair under a half, such as 2.4999999999999996 and 0.49999999999999994, are expected to
// round up like the half itself. -0.4 gives negative zero, which compares equal to 0.
TEST(Round, HalvesGoAwayFromZeroAndSoDoHairsBelowAHalf) {
    const struct { double x, expected; } cases[] = {
        {0, 0},         {0.5, 1},     {262.5, 263}, {200.5, 201}, {-2.5, -3},
        {-7.5, -8},     {2.5, 3},     {33.333333333333336, 33},   {2.4999999999999996, 3},
        {0.49999999999999994, 1},     {1.4, 1},     {-0.4, -0},   {142.85714285714286, 143},
        {-100, -100},   {1e6 + 0.5, 1e6 + 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

// For whole R with |R| <= 20000 and P <= 64 shares, every running total
// round(R / P * k) equals R * k / P rounded exactly, halves away from zero.
TEST(Round, RunningTotalsEqualExactRationalRounding) {
    for (int p = 1; p <= 64; ++p) {
        for (int r = -20000; r <= 20000; ++r) {
            // The unit is divided once and then multiplied by k, as a running total is built, so
            // its floating error is what gets tested.
            const double unit = static_cast<double>(r) / p;
            for (int k = 1; k <= p; ++k) {
                const long long n = static_cast<long long>(r) * k;
                // This is exact rounding in integers: (2|n| + p) / (2p) equals floor(|n|/p + 1/2).
                // For n = 5 and p = 2 it gives 12 / 4 = 3, matching 2.5 rounded away from zero.
                const long long exact = (n >= 0 ? 1 : -1) * ((2 * std::llabs(n) + p) / (2LL * p));
                if (Round(unit * k) != static_cast<double>(exact)) {
                    FAIL() << "R=" << r << " P=" << p << " k=" << k;
                }
            }
        }
    }
}

TEST(PlaceAmong, WorkedExamples) {
    for (const auto& c : WorkedExamples()) {
        const auto entries = Entries(c.entries);
        double fixCount = 0, fixTotal = 0;
        for (const auto& e : entries)
            if (e.lFixed) fixCount += 1, fixTotal += e.nSize;
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto span = PlaceAmong(entries, entries[i].nId, c.available, fixCount, fixTotal);
            ASSERT_TRUE(span.has_value());
            EXPECT_EQ(*span, c.expected[i]) << "entry " << i + 1 << " of case with length " << c.available
                                            << ": got (" << span->nOffset << ", " << span->nSize << ")";
        }
    }
}

TEST(PlaceAmong, AnEntryNotInTheListIsNotPlaced) {
    EXPECT_FALSE(PlaceAmong(std::vector<Entry>{}, 1, 100, 0, 0));
    EXPECT_FALSE(PlaceAmong(Entries({"P", "F10"}), 9, 100, 1, 10));
}

TEST(PlaceAmong, TheFirstOfTwoEntriesWithTheSameIdIsTaken) {
    std::vector<Entry> entries{{7, false, 0}, {7, false, 0}};
    EXPECT_EQ(*PlaceAmong(entries, 7, 100, 0, 0), (Span{0, 50}));
}

TEST(PlaceAmong, TalliesThatNoLongerMatchTheListAreUsedAsTheyStand) {
    // A fixed entry of 75 later given 100: the walk reads 100, the unit still
    // uses the tally of 75.
    std::vector<Entry> entries{{1, true, 100}, {2, false, 0}};
    // The offset of 100 comes from the listed size. The size 525 is 600 less the tally of 75, not
    // 600 less 100.
    EXPECT_EQ(*PlaceAmong(entries, 1, 600, 1, 75), (Span{0, 100}));
    EXPECT_EQ(*PlaceAmong(entries, 2, 600, 1, 75), (Span{100, 525}));
    // More fixed entries counted than listed: the divisor stays at least 1.
    EXPECT_EQ(*PlaceAmong(Entries({"P"}), 1, 100, 5, 0), (Span{0, 100}));
}

}  // namespace
