// The demo's tree of layouts on model windows, with stand-in contents at the
// provisional rectangles the real controls take: its passes, move by move.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo_window/demo_tree.h"
#include "layout_engine/layout.h"
#include "tests/support/model_windows.h"
#include "tests/support/window_names.h"

using kit::Rect;
using testsupport::MakeMainWindow;
using testsupport::RecordingPeers;
using testsupport::SizeMessageLog;
using Names = std::multiset<std::string>;  // window names, once per size message

namespace {

class DemoTree : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetIdCounterForTests();
        main = MakeMainWindow();
        names.NameDemoTree(main.get(), BuildDemoTree(main.get(), testsupport::StandInDemoContents()));
        names.WatchAll(log);
    }

    kit::TWindow* W(const std::string& name) { return names(name); }

    void Resize(int w, int h, int type = kit::SIZE_RESTORED) {
        peers.placements.clear();
        log.received.clear();
        main->SetClientSizeByUser(type, w, h);
    }
    std::vector<std::string> MovedNames() const { return names.Moved(peers.placements); }
    // The windows that got a size message in the last resize.
    Names ResizedNames() const { return names.Resized(log); }
    void ExpectRects(const std::map<std::string, Rect>& expected) {
        for (const auto& [name, r] : expected) EXPECT_EQ(W(name)->WindowRect(), r) << name;
    }

    RecordingPeers peers;  // installed before any window is made
    SizeMessageLog log;
    std::unique_ptr<kit::TWindow> main;
    testsupport::WindowNames names;
};

TEST_F(DemoTree, IdsAndProvisionalRectangles) {
    EXPECT_EQ(W("root")->nId, 101);
    EXPECT_EQ(W("H2_2")->nId, 109);
    ExpectRects({{"root", {0, 0, 546, 290}}, {"H1", {0, 0, 1, 1}}, {"row2", {0, 0, 1, 1}},
                 {"H2_1", {0, 0, 1, 1}}, {"title", {-2, -2, 63, 463}}});
}

TEST_F(DemoTree, PassAt600By400) {
    Resize(600, 400);
    const std::vector<Rect> moves = {
        {-1, -1, 602, 403}, {0, 75, 527, 403}, {202, 0, 527, 201}, {0, 264, 263, 201}, {0, 0, 263, 202},
        {0, 0, 264, 201},   {0, 0, 264, 202},  {0, 0, 527, 202},   {0, 264, 263, 202}, {0, 0, 263, 203},
        {0, 0, 264, 202},   {0, 0, 264, 203},  {0, 0, 75, 403},    {0, 0, 75, 404}};
    EXPECT_EQ(MovedNames(), (std::vector<std::string>{"root", "H2", "row2", "H2_2", "folder2", "H2_1", "browse2",
                                                      "row1", "H1_2", "browse1", "H1_1", "folder1", "H1", "title"}));
    ASSERT_EQ(peers.placements.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(peers.placements[i].rect, moves[i]) << "move " << i + 1;
    // Every window's size changed, so every one got its size message.
    EXPECT_EQ(ResizedNames().size(), 15u);  // the main window, 9 layouts, 5 contents

    // The same size again: the root is fitted to the same rectangle, nothing below moves.
    Resize(600, 400);
    EXPECT_EQ(MovedNames(), (std::vector<std::string>{"root"}));
    EXPECT_EQ(ResizedNames(), (Names{"main"}));
}

TEST_F(DemoTree, PassAt801By451) {
    Resize(801, 451);
    ExpectRects({{"root", {-1, -1, 803, 454}},
                 {"H1", {0, 0, 75, 454}},
                 {"title", {0, 0, 75, 455}},
                 {"H2", {0, 75, 728, 454}},
                 {"row1", {0, 0, 728, 227}},
                 {"H1_1", {0, 0, 364, 227}},
                 {"H1_2", {0, 364, 364, 227}},
                 {"row2", {227, 0, 728, 227}},
                 {"H2_1", {0, 0, 364, 227}},
                 {"H2_2", {0, 364, 364, 227}},
                 {"folder1", {0, 0, 364, 228}},
                 {"browse1", {0, 0, 364, 228}},
                 {"browse2", {0, 0, 364, 228}},
                 {"folder2", {0, 0, 364, 228}}});
    EXPECT_EQ(MovedNames().size(), 14u);
}

TEST_F(DemoTree, RootOf600By400) {
    Resize(598, 397);
    ExpectRects({{"H2", {0, 75, 525, 400}}, {"row1", {0, 0, 525, 200}}, {"row2", {200, 0, 525, 200}},
                 {"H1_1", {0, 0, 263, 200}}, {"H1_2", {0, 263, 262, 200}}});
}

// Growing by one pixel re-places only what changed size.
TEST_F(DemoTree, OnePixelGrowth) {
    Resize(600, 400);  // W - 73 = 527, odd
    Resize(601, 400);  // 528, even: only the right columns grow
    auto resized = ResizedNames();
    EXPECT_EQ(resized, (Names{"main", "root", "H2", "row2", "H2_2", "folder2", "row1", "H1_2", "browse1"}));
    Resize(602, 400);  // 529, odd: the left columns grow, the right ones only move
    resized = ResizedNames();
    EXPECT_EQ(resized, (Names{"main", "root", "H2", "row2", "H2_1", "browse2", "row1", "H1_1", "folder1"}));
    EXPECT_EQ(W("H2_2")->WindowRect(), (Rect{0, 265, 264, 201}));

    Resize(602, 401);  // H + 3 = 404, even: only the second row grows
    EXPECT_EQ(ResizedNames(),
              (Names{"main", "root", "H2", "row2", "H2_2", "folder2", "H2_1", "browse2", "H1", "title"}));
    Resize(602, 402);  // 405, odd: the first row grows, the second moves down
    EXPECT_EQ(ResizedNames(),
              (Names{"main", "root", "H2", "row1", "H1_2", "browse1", "H1_1", "folder1", "H1", "title"}));
    EXPECT_EQ(W("row2")->WindowRect(), (Rect{203, 0, 529, 202}));
}

TEST_F(DemoTree, AWidthChangeAloneLeavesH1Alone) {
    Resize(600, 400);
    Resize(700, 400);
    EXPECT_EQ(log.Count(W("H1")), 0);
    EXPECT_EQ(log.Count(W("title")), 0);
    Resize(700, 300);
    EXPECT_EQ(log.Count(W("H1")), 1);
    EXPECT_EQ(log.Count(W("title")), 1);
}

TEST_F(DemoTree, NarrowAndMinimisedWindows) {
    Resize(600, 400);
    Resize(74, 400);  // "H2" 1 wide: the left column takes it, the right one keeps its size
    EXPECT_EQ(W("H2")->WindowRect(), (Rect{0, 75, 1, 403}));
    EXPECT_EQ(W("H1_1")->WindowRect(), (Rect{0, 0, 1, 202}));
    EXPECT_EQ(W("H1_2")->WindowRect(), (Rect{0, 1, 263, 202}));
    EXPECT_EQ(log.Count(W("browse1")), 0);

    Resize(73, 400);  // "H2" computed 0 wide: keeps its size, nothing under it placed
    EXPECT_EQ(W("H2")->WindowRect(), (Rect{0, 75, 1, 403}));
    EXPECT_EQ(log.Count(W("row1")), 0);

    Resize(60, 400);  // negative width passed on unchanged
    EXPECT_EQ(W("H2")->WindowRect(), (Rect{0, 75, -13, 403}));

    Resize(0, 400);  // a client width of 0: "H1" still 75 wide, "H2" -73
    EXPECT_EQ(W("root")->WindowRect(), (Rect{-1, -1, 2, 403}));
    EXPECT_EQ(W("H1")->WindowRect(), (Rect{0, 0, 75, 403}));
    EXPECT_EQ(W("H2")->WindowRect(), (Rect{0, 75, -73, 403}));

    Resize(0, 0, kit::SIZE_MINIMIZED);
    ExpectRects({{"root", {-1, -1, 2, 3}}, {"H2", {0, 75, -73, 3}}, {"H1", {0, 0, 75, 3}}, {"title", {0, 0, 75, 4}}});

    Resize(600, 400);  // restored: every rectangle of the worked pass again
    ExpectRects({{"root", {-1, -1, 602, 403}}, {"H2", {0, 75, 527, 403}}, {"row2", {202, 0, 527, 201}},
                 {"H2_2", {0, 264, 263, 201}}, {"folder2", {0, 0, 263, 202}}, {"H1_1", {0, 0, 264, 202}},
                 {"H1", {0, 0, 75, 403}}, {"title", {0, 0, 75, 404}}});
}

TEST_F(DemoTree, RowsAreNeverLowerThanOnePixel) {
    Resize(600, 0);
    EXPECT_EQ(W("row1")->WindowRect().height, 2);
    EXPECT_EQ(W("row2")->WindowRect().height, 1);
    Resize(600, 1);
    EXPECT_EQ(W("row1")->WindowRect().height, 2);
    EXPECT_EQ(W("row2")->WindowRect().height, 2);
}

// Each filler runs right after its leaf is made, before the next layout: a
// filler that takes a control id shows where it ran among the layouts' ids.
TEST(DemoTreeShape, FillersRunInCreationOrder) {
    RecordingPeers peers;
    kit::ResetIdCounterForTests();
    auto main = MakeMainWindow();
    struct Call {
        std::string filler;
        int leafId, ownId;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    const auto record = [&](const std::string& filler, layout::TLayout* leaf) {
        calls.push_back({filler, leaf->nId, kit::GetNewId()});
    };
    DemoLeafFillers fill;
    fill.title = [&](layout::TLayout* leaf) { record("title", leaf); };
    fill.folder = [&](layout::TLayout* leaf) { record("folder", leaf); };
    fill.browse = [&](layout::TLayout* leaf, const std::string& alias) { record("browse " + alias, leaf); };
    const DemoLayouts layouts = BuildDemoTree(main.get(), fill);

    // root 101, "H1" 102, "H2" 104, its rows 105 and 106.
    const std::vector<Call> expected = {{"title", 102, 103},        {"folder", 107, 108},
                                        {"browse cust1", 109, 110}, {"browse cust2", 111, 112},
                                        {"folder", 113, 114}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(main->oClient, layouts.at("MAIN"));
    EXPECT_EQ(layouts.at("H1")->nId, 102);
    EXPECT_EQ(layouts.at("H2")->nId, 104);
    EXPECT_EQ(layouts.at("H1")->lFixed, true);
    EXPECT_EQ(layouts.at("H1")->nWidth, 75);
    EXPECT_EQ(layouts.at("H2")->lFixed, false);
    ASSERT_EQ(layouts.at("H2")->aVLayout.size(), 2u);
    EXPECT_EQ(layouts.at("H2")->aVLayout[0]->aHLayout,
              (std::vector<layout::TLayout*>{layouts.at("H1_1"), layouts.at("H1_2")}));
    EXPECT_EQ(layouts.at("H2")->aVLayout[1]->aHLayout,
              (std::vector<layout::TLayout*>{layouts.at("H2_1"), layouts.at("H2_2")}));
}

// The named layouts are found again from the window; a window without the
// tree has none. Empty fillers leave every leaf empty; a uniform one fills
// all five.
TEST(DemoTreeShape, LayoutsFoundAgainFromTheWindow) {
    RecordingPeers peers;
    const std::vector<std::string> leaves = {"H1", "H1_1", "H1_2", "H2_1", "H2_2"};
    auto main = MakeMainWindow();
    const DemoLayouts layouts = BuildDemoTree(main.get(), {});
    EXPECT_EQ(layouts.size(), 7u);
    EXPECT_EQ(DemoLayoutsOf(main.get()), layouts);
    for (const auto& leaf : leaves) EXPECT_EQ(layouts.at(leaf)->oClient, nullptr) << leaf;

    auto filled = MakeMainWindow();
    const DemoLayouts filledLayouts = BuildDemoTree(
        filled.get(), DemoLeafFillers::Uniform([](layout::TLayout* leaf) {
            leaf->oClient = testsupport::MakeContent(leaf, {0, 0, 10, 10});
        }));
    for (const auto& leaf : leaves) EXPECT_NE(filledLayouts.at(leaf)->oClient, nullptr) << leaf;

    auto bare = MakeMainWindow();
    EXPECT_TRUE(DemoLayoutsOf(bare.get()).empty());
    (new layout::TLayout)->New(bare.get())->addHLayout();
    EXPECT_TRUE(DemoLayoutsOf(bare.get()).empty());
}

}  // namespace
