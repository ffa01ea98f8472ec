// The demo's tree of layouts on model windows, with stand-in contents at the
// provisional rectangles the real controls take: its passes, move by move.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "layout_engine/layout.h"
#include "tests/support/model_windows.h"

using kit::Rect;
using layout::TLayout;
using testsupport::MakeContent;
using testsupport::MakeMainWindow;
using testsupport::RecordingPeers;
using testsupport::SizeMessageLog;

namespace {

class DemoTree : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetIdCounterForTests();
        main = MakeMainWindow();
        auto* root = (new TLayout)->New(main.get());
        Name(root, "root");
        auto* h1 = root->addHLayout(75);
        Name(h1, "H1");
        h1->oClient = Name(MakeContent(h1, {-2, -2, 63, 463}), "title");
        auto* h2 = root->addHLayout();
        Name(h2, "H2");
        Name(h2->addVLayout(), "row1");
        Name(h2->addVLayout(), "row2");
        AddLeaf(h2->aVLayout[0], "H1_1", "folder1", {0, 0, 190, 120});
        AddLeaf(h2->aVLayout[0], "H1_2", "browse1", {10, 10, 300, 200});
        AddLeaf(h2->aVLayout[1], "H2_1", "browse2", {10, 10, 300, 200});
        AddLeaf(h2->aVLayout[1], "H2_2", "folder2", {0, 0, 190, 120});
        Name(main.get(), "main");
        for (auto& [window, name] : names) log.Watch(const_cast<kit::TWindow*>(window));
    }

    kit::TWindow* Name(kit::TWindow* w, const std::string& name) {
        names[w] = name;
        byName[name] = w;
        return w;
    }
    void AddLeaf(TLayout* row, const std::string& name, const std::string& content, Rect r) {
        auto* leaf = row->addHLayout();
        Name(leaf, name);
        leaf->oClient = Name(MakeContent(leaf, r), content);
    }
    kit::TWindow* W(const std::string& name) { return byName.at(name); }

    void Resize(int w, int h, int type = kit::SIZE_RESTORED) {
        peers.placements.clear();
        log.received.clear();
        main->SetClientSizeByUser(type, w, h);
    }
    std::vector<std::string> MovedNames() const {
        std::vector<std::string> out;
        for (const auto& p : peers.placements) out.push_back(names.at(p.window));
        return out;
    }
    // The windows that got a size message in the last resize.
    std::set<std::string> ResizedNames() const {
        std::set<std::string> out;
        for (const auto* w : log.received) out.insert(names.at(w));
        return out;
    }
    void ExpectRects(const std::map<std::string, Rect>& expected) {
        for (const auto& [name, r] : expected) EXPECT_EQ(W(name)->WindowRect(), r) << name;
    }

    RecordingPeers peers;  // installed before any window is made
    SizeMessageLog log;
    std::unique_ptr<kit::TWindow> main;
    std::map<const kit::TWindow*, std::string> names;
    std::map<std::string, kit::TWindow*> byName;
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
    EXPECT_EQ(ResizedNames(), (std::set<std::string>{"main"}));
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
    EXPECT_EQ(resized, (std::set<std::string>{"main", "root", "H2", "row2", "H2_2", "folder2", "row1", "H1_2",
                                                 "browse1"}));
    Resize(602, 400);  // 529, odd: the left columns grow, the right ones only move
    resized = ResizedNames();
    EXPECT_EQ(resized, (std::set<std::string>{"main", "root", "H2", "row2", "H2_1", "browse2", "row1", "H1_1",
                                                 "folder1"}));
    EXPECT_EQ(W("H2_2")->WindowRect(), (Rect{0, 265, 264, 201}));

    Resize(602, 401);  // H + 3 = 404, even: only the second row grows
    EXPECT_EQ(ResizedNames(), (std::set<std::string>{"main", "root", "H2", "row2", "H2_2", "folder2", "H2_1",
                                                        "browse2", "H1", "title"}));
    Resize(602, 402);  // 405, odd: the first row grows, the second moves down
    EXPECT_EQ(ResizedNames(), (std::set<std::string>{"main", "root", "H2", "row1", "H1_2", "browse1", "H1_1",
                                                        "folder1", "H1", "title"}));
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

}  // namespace
