/*
 * Tests TLayout on model windows: what New does to the window it is made on, the tallies and
 * provisional rectangles that addHLayout and addVLayout set up, the order of the resize chain, and
 * the moves a pass makes. Each test builds a main window, makes a root layout on it, adds columns
 * (addHLayout) and rows (addVLayout), then drives a pass through SetClientSizeByUser, SizeMessage,
 * Move or the hook itself. The checks read back window rectangles, the stored numbers and the
 * order of the callbacks.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "layout_engine/layout.h"
#include "tests/layout_engine/worked_examples.h"
#include "tests/support/model_windows.h"

using kit::Rect;
using layout::TLayout;
using testsupport::MakeMainWindow;
using testsupport::RecordingPeers;

namespace {

// Returns whatever New returns, so each test holds the layout exactly as New hands it back.
TLayout* NewRoot(kit::TWindow* w) { return (new TLayout)->New(w); }

// nType keeps the numbers of the roles.
static_assert(TLayout::Root == 0 && TLayout::Column == 1 && TLayout::Row == 2);

TEST(TLayout, RootOnAWindowWithoutCallback) {
    // The id counter is reset so that the root's id can be checked against the first number the
    // kit hands out.
    kit::ResetIdCounterForTests();
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    EXPECT_EQ(root->nId, 101);
    // New makes the root the main window's client and puts a hook into the main window's bResized;
    // the root's own bOnResize stays empty.
    EXPECT_EQ(main->oClient, root);
    EXPECT_TRUE(main->bResized);
    EXPECT_FALSE(root->bOnResize);
    EXPECT_EQ(root->nType, 0);
    EXPECT_FALSE(root->lFixed);
    EXPECT_TRUE(root->aHLayout.empty() && root->aVLayout.empty());
    // A fresh root has no children, so every tally and every stored position and size is zero.
    EXPECT_EQ(root->SumHFix() + root->HFix() + root->SumVFix() + root->VFix(), 0);
    EXPECT_EQ(root->nTop + root->nLeft + root->nWidth + root->nHeight, 0);
    // Provisional window: one pixel more than the main window's outer size.
    EXPECT_EQ(root->WindowRect(), (Rect{0, 0, 546, 290}));
    EXPECT_EQ(main->bResized(0, 100, 100), 0.0);  // the hook returns onResized's 0
}

TEST(TLayout, RootHookRunsBeforeTheWindowsOwnCallbackWithTheSameArguments) {
    auto main = MakeMainWindow();
    std::vector<std::string> calls;
    // This callback is set before the root exists, so New has to keep it and call it after the
    // layout's own work.
    main->bResized = [&](kit::Arg t, kit::Arg w, kit::Arg h) -> kit::Value {
        calls.push_back("old " + std::to_string(t.value_or(-1)) + " " + std::to_string(w.value_or(-1)) + " " +
                        std::to_string(h.value_or(-1)));
        return {};
    };
    TLayout* root = NewRoot(main.get());
    auto* column = root->addHLayout();
    column->bResized = [&](kit::Arg, kit::Arg, kit::Arg) -> kit::Value {
        calls.push_back("column");
        return {};
    };
    main->SetClientSizeByUser(7, 300, 200);  // size type passed on unchanged
    // The column's callback runs first, then the kept callback with the size type and both sizes
    // passed on unchanged.
    EXPECT_EQ(calls, (std::vector<std::string>{"column", "old 7 300 200"}));
    calls.clear();
    main->ReSize();  // absent arguments: nothing placed, absent values passed on
    EXPECT_EQ(calls, (std::vector<std::string>{"old -1 -1 -1"}));
}

// Each new child stores its parent's current bResized in its own bOnResize and takes its place, so
// the chain runs from newest to oldest.
TEST(TLayout, ChainRunsTheLastCreatedChildFirstWhateverItsKind) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    std::vector<std::string> order;
    auto* parent = root->addHLayout();
    int before = 0;
    parent->bResized = [&](kit::Arg, kit::Arg, kit::Arg) -> kit::Value { ++before; return {}; };
    auto* a = parent->addHLayout();
    auto* b = parent->addVLayout();
    auto* c = parent->addHLayout(10);
    // a, b and c mix kinds and sizes, so an order of C, B, A shows that neither kind nor fixed
    // size changes the chain.
    for (auto [child, name] : {std::pair{a, "A"}, {b, "B"}, {c, "C"}}) {
        child->bResized = [&order, name = std::string(name)](kit::Arg, kit::Arg, kit::Arg) -> kit::Value {
            order.push_back(name);
            return {};
        };
    }
    parent->Move(0, 0, 100, 50);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    // The parent's callback is the last link, reached through a's bOnResize, and it runs once.
    EXPECT_EQ(before, 1);  // the callback the parent held before its first child, last
    EXPECT_TRUE(a->bOnResize && b->bOnResize && c->bOnResize);
}

TEST(TLayout, ProvisionalWindowsOfChildren) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* fixed = root->addHLayout(75);
    auto* prop = root->addHLayout();
    // Children under the root start 1 x 1 whether they are fixed or not.
    EXPECT_EQ(fixed->WindowRect(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(prop->WindowRect(), (Rect{0, 0, 1, 1}));
    // A row under the fixed column is 76 wide, one more than the column's 75. Likewise a column
    // under a 40-high row starts 41 high.
    EXPECT_EQ(fixed->addVLayout()->WindowRect(), (Rect{0, 0, 76, 1}));
    EXPECT_EQ(prop->addVLayout(40)->addHLayout()->WindowRect(), (Rect{0, 0, 1, 41}));
}

TEST(TLayout, AddingChildrenFillsListsAndTallies) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* first = root->addHLayout(75);
    auto* second = root->addHLayout();
    EXPECT_EQ(root->aHLayout, (std::vector<TLayout*>{first, second}));
    EXPECT_TRUE(root->aVLayout.empty());
    // SumHFix counts the fixed columns and HFix adds up their sizes, so 1 and 75 here.
    EXPECT_EQ(root->SumHFix(), 1);
    EXPECT_EQ(root->HFix(), 75);
    EXPECT_EQ(root->SumVFix(), 0);
    EXPECT_EQ(root->VFix(), 0);
    EXPECT_EQ(first->nType, 1);
    EXPECT_TRUE(first->lFixed);
    EXPECT_EQ(first->nWidth, 75);
    EXPECT_EQ(first->nHeight, 0);
    EXPECT_EQ(second->nType, 1);
    EXPECT_FALSE(second->lFixed);
    EXPECT_EQ(second->nWidth, 0);
    EXPECT_EQ(second->nHeight, 0);

    auto* negative = root->addHLayout(-20);
    auto* fraction = root->addVLayout(75.5);
    // A negative size is stored as given but is not fixed, so HFix stays 75. A fractional size
    // counts in full, so VFix is 75.5.
    EXPECT_FALSE(negative->lFixed);
    EXPECT_EQ(negative->nWidth, -20);
    EXPECT_EQ(root->HFix(), 75);
    EXPECT_EQ(fraction->nType, 2);
    EXPECT_TRUE(fraction->lFixed);
    EXPECT_EQ(root->VFix(), 75.5);
    EXPECT_EQ(root->SumVFix(), 1);
    EXPECT_EQ(root->aVLayout, (std::vector<TLayout*>{fraction}));
}

// Every worked example, on both axes, through real layouts and moves.
TEST(TLayout, WorkedExamplesMoveTheChildrenOnBothAxes) {
    for (bool horizontal : {true, false}) {
        for (const auto& c : worked::WorkedExamples()) {
            auto main = MakeMainWindow();
            TLayout* root = NewRoot(main.get());
            std::vector<TLayout*> children;
            for (const auto& e : c.entries) {
                std::optional<double> size;
                // An entry "P" is a proportional child. Any other entry gives its size as the
                // number after its first character.
                if (e != "P") size = std::stod(e.substr(1));
                children.push_back(horizontal ? root->addHLayout(size) : root->addVLayout(size));
            }
            const int other = horizontal ? 400 : 525;
            const int length = static_cast<int>(c.available);
            // The root's size message, as the main window's fitting delivers it.
            if (horizontal)
                root->SizeMessage(0, length, other);
            else
                root->SizeMessage(0, other, length);
            for (size_t i = 0; i < children.size(); ++i) {
                const auto [offset, size] = c.expected[i];
                Rect expected = horizontal ? Rect{0, int(offset), int(size), other}
                                           : Rect{int(offset), 0, other, int(size)};
                // A child given zero width keeps its 1 x 1 provisional window, since a move to
                // zero size does not happen.
                if (expected.width == 0) expected.width = expected.height = 1;  // keeps its 1 x 1
                EXPECT_EQ(children[i]->WindowRect(), expected)
                    << (horizontal ? "column " : "row ") << i + 1 << " in " << c.available;
                EXPECT_EQ(children[i]->nTop, expected.top);
                EXPECT_EQ(children[i]->nLeft, expected.left);
            }
        }
    }
}

TEST(TLayout, StoredSizesAreKeptAfterAMove) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* fixed = root->addHLayout(75.5);
    auto* prop = root->addHLayout();
    // 600 wide: the 75.5 column gets a 75-pixel window, and the proportional one starts at 75 and
    // takes 525.
    root->SizeMessage(0, 600, 400);
    EXPECT_EQ(fixed->WindowRect(), (Rect{0, 0, 75, 400}));
    EXPECT_EQ(prop->WindowRect(), (Rect{0, 75, 525, 400}));
    EXPECT_EQ(prop->nLeft, 75);
    EXPECT_EQ(fixed->nWidth, 75.5);  // the requested size, not the window's
    EXPECT_EQ(prop->nWidth, 0);
    EXPECT_EQ(prop->nHeight, 0);
    // nRight holds the right edge as a last pixel index, 75 + 525 - 1 = 599, while nWidth keeps
    // the requested 0.
    EXPECT_EQ(prop->nRight, 599);
}

TEST(TLayout, ColumnsAndRowsOfOneParentArePlacedIndependently) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* column = root->addHLayout(75);
    auto* row = root->addVLayout(50);
    // Columns are placed only along the width and rows only along the height. Each spans the whole
    // other length, 400 and 600.
    root->SizeMessage(0, 600, 400);
    EXPECT_EQ(column->WindowRect(), (Rect{0, 0, 75, 400}));
    EXPECT_EQ(row->WindowRect(), (Rect{0, 0, 600, 50}));
}

// A fixed row past the int range saturates, and so does the client control
// fitted to it one pixel taller.
TEST(TLayout, AClientOfARowAtTheIntLimitSaturates) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* row = root->addVLayout(3e9);
    auto* content = testsupport::MakeContent(row, {10, 10, 300, 200});
    row->oClient = content;
    // A requested 3e9 does not wrap to a negative int: the row gets INT_MAX, and so does its
    // client, which would otherwise be one taller.
    root->SizeMessage(0, 600, 400);
    EXPECT_EQ(row->WindowRect(), (Rect{0, 0, 600, INT_MAX}));
    EXPECT_EQ(content->WindowRect(), (Rect{0, 0, 600, INT_MAX}));
}

TEST(TLayout, AChildAddedAfterAPassWaitsForTheNextSizeChange) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* a = root->addHLayout();
    root->SizeMessage(0, 600, 400);
    // b is added after the pass, so it keeps its 1 x 1 window until the root gets another size
    // message.
    auto* b = root->addHLayout();
    EXPECT_EQ(a->WindowRect(), (Rect{0, 0, 600, 400}));
    EXPECT_EQ(b->WindowRect(), (Rect{0, 0, 1, 1}));
    // With a new height the pass runs again and splits 600 evenly, 300 each.
    root->SizeMessage(0, 600, 401);
    EXPECT_EQ(a->WindowRect(), (Rect{0, 0, 300, 401}));
    EXPECT_EQ(b->WindowRect(), (Rect{0, 300, 300, 401}));
}

TEST(TLayout, ARequestedSizeChangedLaterIsReadWhileTheTalliesStay) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* fixed = root->addHLayout(75);
    auto* prop = root->addHLayout();
    // The move reads nWidth again, so the column becomes 100 wide. HFix still holds the 75
    // recorded at creation, so the proportional column gets 600 - 75 = 525 starting at 100.
    fixed->nWidth = 100;
    root->SizeMessage(0, 600, 400);
    EXPECT_EQ(fixed->WindowRect(), (Rect{0, 0, 100, 400}));
    EXPECT_EQ(prop->WindowRect(), (Rect{0, 100, 525, 400}));
}

TEST(TLayout, LayoutsThatCannotPlaceThemselvesPlaceNothing) {
    RecordingPeers peers;
    auto main = MakeMainWindow();
    // A column or row whose parent is not a layout.
    auto* stray = NewRoot(main.get());
    // This layout's parent is the main window, not a layout, so as a column it has no list to find
    // its place in.
    stray->nType = TLayout::Column;
    // A layout made on a layout and never given a role.
    TLayout* root = NewRoot(main.get());
    // A layout made on a layout but never given a role is in neither list and is never moved.
    auto* roleless = (new TLayout)->New(root);
    peers.placements.clear();
    main->SetClientSizeByUser(0, 300, 200);
    for (const auto& p : peers.placements) {
        EXPECT_NE(p.window, stray);
        EXPECT_NE(p.window, roleless);
    }
    EXPECT_EQ(roleless->WindowRect(), (Rect{0, 0, 1, 1}));
    // Absent sizes at a column's hook: nothing placed either.
    auto* column = root->addHLayout();
    // The root's hook gets no sizes, so it does not place its column.
    root->bResized(0, std::nullopt, std::nullopt);
    EXPECT_EQ(column->WindowRect(), (Rect{0, 0, 1, 1}));
}

TEST(TLayout, TheDisplacedCallbackIsReadAfterTheLayoutMoved) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* parent = root->addHLayout();
    auto* a = parent->addHLayout();
    auto* b = parent->addHLayout();
    const kit::Rect aBefore = a->WindowRect();
    std::vector<std::string> calls;
    // b's move replaces the link to a's hook with another callback.
    b->bResized = [&](kit::Arg, kit::Arg, kit::Arg) -> kit::Value {
        b->bOnResize = [&](kit::Arg, kit::Arg w, kit::Arg) -> kit::Value {
            calls.push_back("replacement " + std::to_string(w.value_or(-1)));
            return {};
        };
        return {};
    };
    parent->Move(0, 0, 100, 50);
    // The chain reads b's bOnResize after b has moved, so it calls the new callback with width 100
    // and a is never reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"replacement 100"}));
    // Two proportional columns in 100: b, the second in the list, is placed at 50 and is 50 wide.
    EXPECT_EQ(b->WindowRect(), (Rect{0, 50, 50, 50}));
    EXPECT_EQ(a->WindowRect(), aBefore);  // a's hook is no longer in the chain
}

TEST(TLayout, ACallbackAssignedLaterReplacesTheChain) {
    auto main = MakeMainWindow();
    TLayout* root = NewRoot(main.get());
    auto* column = root->addHLayout();
    // Assigning bResized directly throws away the hook New set up, along with the chain behind it,
    // so the column stays 1 x 1.
    root->bResized = [](kit::Arg, kit::Arg, kit::Arg) -> kit::Value { return {}; };
    root->SizeMessage(0, 600, 400);
    EXPECT_EQ(column->WindowRect(), (Rect{0, 0, 1, 1}));
}

}  // namespace
