/*
 * Tests the core window geometry rules on model windows from testsupport. Move truncates and
 * saturates its numbers, keeps the size for width 0 and sends a size message only when the size
 * changes. ReSize refreshes coordinates, fits oClient, then calls bResized, and a top-level client
 * is fitted past the client area. ToPixels, the control id counter, the case-blind class test,
 * panel creation and MainWindow's forgetting of a deleted window are checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "kit/core/pixels.h"
#include "kit/core/window.h"
#include "kit/core/window_system.h"
#include "tests/support/model_windows.h"

using kit::Rect;
using testsupport::MakeContent;
using testsupport::MakeMainWindow;

namespace {

// The fields follow Move's order, and expected is top, left, width, height. sizeMessage says
// whether bResized must fire.
struct MoveCase {
    double top, left, width, height;
    Rect expected;  // from a window at {5, 5, 40, 30}
    bool sizeMessage;
};

// googletest prints a failing parameter as this Move call instead of raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << "Move(" << c.top << ", " << c.left << ", " << c.width << ", " << c.height << ")";
}

class MoveRules : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveRules, TruncatesAppliesWidthZeroRuleAndSendsSizeMessageOnlyOnSizeChange) {
    const MoveCase& c = GetParam();
    auto main = MakeMainWindow();
    auto* panel = MakeContent(main.get(), {5, 5, 40, 30});
    int messages = 0;
    panel->bResized = [&](kit::Arg, kit::Arg w, kit::Arg h) -> kit::Value {
        ++messages;
        // The message reports the new size while Move is still running.
        EXPECT_EQ(*w, std::max(0, c.expected.width));
        EXPECT_EQ(*h, std::max(0, c.expected.height));
        return {};
    };
    panel->Move(c.top, c.left, c.width, c.height);
    EXPECT_EQ(panel->WindowRect(), c.expected);
    EXPECT_EQ(messages, c.sizeMessage ? 1 : 0);
    EXPECT_EQ(panel->Top(), c.expected.top);
    EXPECT_EQ(panel->Left(), c.expected.left);
    // The edge is computed in long long and clamped, since start + span - 1 leaves int at the
    // range's ends. For example, 2147483647 + 2147483647 - 1 becomes INT_MAX, and 0 - 2147483648 -
    // 1 becomes INT_MIN.
    auto edge = [](long long start, long long length) {
        return std::clamp(start + length - 1, (long long)INT_MIN, (long long)INT_MAX);
    };
    EXPECT_EQ(panel->nBottom, edge(c.expected.top, c.expected.height));
    EXPECT_EQ(panel->nRight, edge(c.expected.left, c.expected.width));
}

// Fractions drop toward zero, so -7.9 becomes -7. Width 0, including 0.9, keeps 40 by 30 and so
// sends no message. A height of 0 is applied. 1e12 and -1e12 saturate.
INSTANTIATE_TEST_SUITE_P(
    Kit, MoveRules,
    ::testing::Values(MoveCase{0, 75.5, 75.5, 400.9, {0, 75, 75, 400}, true},
                      MoveCase{-0.5, -7.9, 40, 30, {0, -7, 40, 30}, false},          // position only
                      MoveCase{1, 2, 0, 99, {1, 2, 40, 30}, false},                 // width 0 keeps the size
                      MoveCase{1, 2, 0.9, 99, {1, 2, 40, 30}, false},               // 0.9 becomes 0
                      MoveCase{1, 2, 40, 0, {1, 2, 40, 0}, true},                   // height 0 applied
                      MoveCase{0, 75, -73, 3, {0, 75, -73, 3}, true},               // negative applied
                      MoveCase{0, 0, 1e12, -1e12, {0, 0, 2147483647, -2147483648}, true},
                      // the edges of the int range, from either side
                      MoveCase{2147483647.9, -2147483648.9, 2147483648.0, -2147483649.0,
                               {2147483647, -2147483648, 2147483647, -2147483648}, true},
                      MoveCase{NAN, -0.9, 40, 30, {0, 0, 40, 30}, false}));  // NaN gives 0

// Move to 120 by 60 fits the content to {0, 0, 120, 61} before bResized runs. bResized then gets
// SIZE_RESTORED and the new size; its return of 42 is not checked.
TEST(Kit, ResizeRefreshesCoordinatesThenFitsClientThenCallsBack) {
    auto main = MakeMainWindow();
    auto* panel = MakeContent(main.get(), {0, 0, 100, 50});
    auto* content = MakeContent(panel, {10, 10, 300, 200});
    panel->oClient = content;
    std::vector<std::string> order;
    kit::Arg seenType, seenW, seenH;
    panel->bResized = [&](kit::Arg t, kit::Arg w, kit::Arg h) -> kit::Value {
        order.push_back("bResized");
        EXPECT_EQ(content->WindowRect(), (Rect{0, 0, 120, 61}));  // already fitted
        seenType = t, seenW = w, seenH = h;
        return 42;
    };
    panel->Move(3, 4, 120, 60);
    EXPECT_EQ(order, std::vector<std::string>{"bResized"});
    EXPECT_EQ(seenType, kit::SIZE_RESTORED);
    EXPECT_EQ(seenW, 120);
    EXPECT_EQ(seenH, 60);

    // Called directly without arguments: the client is fitted from the window's
    // actual client area, and the absent arguments are passed on.
    panel->ReSize();
    EXPECT_FALSE(seenType || seenW || seenH);
}

// The frame here is 2 wide and 25 high, as 545 - 543 and 289 - 264 show. A 600 by 400 client area
// fits the client at -1, -1 with 602 by 403. The outer size becomes 600 + 2 by 400 + 25.
TEST(Kit, TopLevelFitsItsClientBeyondTheClientArea) {
    auto main = MakeMainWindow({32, 16, 545, 289}, {1, 1, 20, 5});
    auto* client = MakeContent(main.get(), {0, 0, 546, 290});
    main->oClient = client;
    EXPECT_EQ(main->Width(), 545);
    EXPECT_EQ(main->Height(), 289);
    EXPECT_EQ(main->ClientSize(), (kit::Size{543, 264}));
    main->SetClientSizeByUser(kit::SIZE_RESTORED, 600, 400);
    EXPECT_EQ(client->WindowRect(), (Rect{-1, -1, 602, 403}));
    EXPECT_EQ(main->Width(), 602);
    EXPECT_EQ(main->Height(), 425);
}

// Fitting past an INT_MAX client area saturates the client's size at INT_MAX instead of
// overflowing.
TEST(Kit, AClientFittedAtTheIntLimitSaturates) {
    auto main = MakeMainWindow({0, 0, INT_MAX, INT_MAX}, {0, 0, 0, 0});
    auto* client = MakeContent(main.get(), {0, 0, 10, 10});
    main->oClient = client;
    main->ReSize();
    EXPECT_EQ(client->WindowRect(), (Rect{-1, -1, INT_MAX, INT_MAX}));
}

// Whole pixels: the fraction dropped toward zero, the int range's ends
// saturating (just inside and just beyond each), NaN giving 0.
TEST(Kit, ToPixelsTruncatesAndSaturates) {
    const struct { double v; int pixels; } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.9, 0},
        {NAN, 0},
        {2147483646.9, 2147483646},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {INFINITY, INT_MAX},
        {-2147483647.9, -2147483647},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-INFINITY, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::ToPixels(c.v), c.pixels) << c.v;
}

// The counter is reset before and after, so this test and later ones start at 101. After 30000 the
// next id is 100.
TEST(Kit, ControlIdsRunFrom101To30000ThenFrom100) {
    kit::ResetIdCounterForTests();
    EXPECT_EQ(kit::GetNewId(), 101);
    EXPECT_EQ(kit::GetNewId(), 102);
    int id = 0;
    for (int i = 103; i <= 30000; ++i) id = kit::GetNewId();
    EXPECT_EQ(id, 30000);
    EXPECT_EQ(kit::GetNewId(), 100);
    EXPECT_EQ(kit::GetNewId(), 101);
    kit::ResetIdCounterForTests();
}

TEST(Kit, ClassTestIgnoresCase) {
    kit::TPanel panel;
    // Names are matched case-blind along the class chain: a TPanel is also a TControl and a
    // TWindow. An extended name or an empty name fails, and a TWindow is no TPanel.
    for (const char* name : {"TPANEL", "tpanel", "TControl", "twindow"}) EXPECT_TRUE(panel.ISKINDOF(name)) << name;
    for (const char* name : {"TLAYOUT", "TPANELX", ""}) EXPECT_FALSE(panel.ISKINDOF(name)) << name;
    kit::TWindow window;
    EXPECT_FALSE(window.ISKINDOF("TPANEL"));
}

TEST(Kit, PanelIsCreatedAtOnceAndRegisteredWithItsParent) {
    auto main = MakeMainWindow();
    // The edges are inclusive: 59 - 10 + 1 gives height 50 and 119 - 20 + 1 gives width 100.
    auto* panel = (new kit::TPanel)->New(10, 20, 59, 119, main.get());
    EXPECT_TRUE(panel->HasWindow());
    EXPECT_EQ(panel->WindowRect(), (Rect{10, 20, 100, 50}));
    EXPECT_EQ(panel->oWnd, main.get());
    ASSERT_EQ(main->aControls.size(), 1u);
    EXPECT_EQ(main->aControls[0], panel);

    // A parent without a window: nothing is created or registered.
    kit::TWindow unborn;
    kit::TPanel orphan;
    orphan.New(0, 0, 9, 9, &unborn);
    EXPECT_FALSE(orphan.HasWindow());
    EXPECT_TRUE(unborn.aControls.empty());
}

// A panel keeps the edges it was given, also where the created rectangle would
// give others (a span truncated to 0 from below, NaN, the int range's end),
// and takes no control id of its own.
TEST(Kit, PanelKeepsTheEdgesItWasGivenAndTakesNoId) {
    struct Case {
        double top, left, bottom, right;
        Rect rect;
        int nBottom, nRight;
    };
    const Case cases[] = {
        {2, 3, 0.5, 2.5, {2, 3, 0, 0}, 0, 2},
        {2.7, 3.2, NAN, 9.9, {2, 3, 7, 0}, 0, 9},
        {0, 0, 2147483647.0, 2147483647.5, {0, 0, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
    };
    kit::ResetIdCounterForTests();
    for (const Case& c : cases) {
        auto main = MakeMainWindow();
        auto* panel = (new kit::TPanel)->New(c.top, c.left, c.bottom, c.right, main.get());
        EXPECT_EQ(panel->WindowRect(), c.rect) << c.bottom;
        EXPECT_EQ(panel->nBottom, c.nBottom) << c.bottom;
        EXPECT_EQ(panel->nRight, c.nRight) << c.bottom;
        EXPECT_EQ(panel->nId, 0);
    }
    // The next id is still 101, so none of the panels used the counter.
    EXPECT_EQ(kit::GetNewId(), 101);
    kit::ResetIdCounterForTests();
}

// Leaving the scope deletes the main window without Destroy. MainWindow then reads nullptr, and a
// second window can become main.
TEST(Kit, AMainWindowDeletedWithoutDestroyIsForgotten) {
    {
        auto first = MakeMainWindow();
        first->Activate();
        ASSERT_EQ(kit::MainWindow(), first.get());
    }
    EXPECT_EQ(kit::MainWindow(), nullptr);
    auto second = MakeMainWindow();
    second->Activate();
    EXPECT_EQ(kit::MainWindow(), second.get());
    second->Destroy();
}

}  // namespace
