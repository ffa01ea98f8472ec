// For random trees of fixed and proportional columns and rows and random
// client sizes at which the fixed sizes fit, the leaves tile the root's client
// area with no gap and no overlap, after every resize of a sequence.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layout_engine/layout.h"
#include "tests/support/model_windows.h"

using layout::TLayout;

namespace {

struct Need {
    int width = 1;  // the least client width at which every share is at least 1
    int height = 1;
};

class RandomTree {
public:
    explicit RandomTree(unsigned seed) : rng_(seed) {}

    // Adds random children to l (one kind per layout: columns and rows of one
    // parent overlap by design) and returns what l needs.
    Need Grow(TLayout* l, int depth) {
        if (depth == 0 || Pick(0, 3) == 0) {
            leaves.push_back(l);
            return {};
        }
        const bool columns = Pick(0, 1) == 1;
        const int n = Pick(1, 5);
        Need need{0, 0};
        int proportional = 0, fixedTotal = 0;
        for (int i = 0; i < n; ++i) {
            // At least one proportional child: fixed ones alone cannot fill a parent.
            const bool fixed = i < n - 1 && Pick(0, 2) == 0;
            const int size = fixed ? Pick(1, 40) : 0;
            TLayout* child = columns ? l->addHLayout(size) : l->addVLayout(size);
            const Need c = Grow(child, depth - 1);
            if (fixed) {
                fixedTotal += size;
            } else {
                ++proportional;
            }
            // Along the axis the child needs its own minimum from its share;
            // across it, the parent's full length.
            if (columns) {
                need.height = std::max(need.height, c.height);
                if (fixed && c.width > size) fixedTooSmall = true;
                if (!fixed) need.width = std::max(need.width, c.width);
            } else {
                need.width = std::max(need.width, c.width);
                if (fixed && c.height > size) fixedTooSmall = true;
                if (!fixed) need.height = std::max(need.height, c.height);
            }
        }
        // Proportional shares differ by at most one pixel: each gets at least
        // floor(rest / p), so a rest of p * (need + 1) is always enough.
        int& along = columns ? need.width : need.height;
        along = fixedTotal + proportional * (std::max(along, 1) + 1);
        int& across = columns ? need.height : need.width;
        across = std::max(across, 1);
        return need;
    }

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::vector<TLayout*> leaves;
    bool fixedTooSmall = false;

private:
    std::mt19937 rng_;
};

// Absolute rectangle of a window inside the root's client area.
kit::Rect InRoot(const kit::TWindow* w, const kit::TWindow* root) {
    kit::Rect r = w->WindowRect();
    for (const kit::TWindow* p = w->oWnd; p != root; p = p->oWnd) {
        r.top += p->WindowRect().top;
        r.left += p->WindowRect().left;
    }
    return r;
}

TEST(LayoutProperty, LeavesTileTheRootAtEverySizeWhereTheFixedSizesFit) {
    int trees = 0;
    for (unsigned seed = 1; trees < 200; ++seed) {
        RandomTree tree(seed);
        auto main = testsupport::MakeMainWindow();
        auto* root = (new TLayout)->New(main.get());
        const Need need = tree.Grow(root, 4);
        if (tree.fixedTooSmall) continue;  // a fixed child too small for its own children cannot tile
        ++trees;
        for (int step = 0; step < 8; ++step) {
            // The root's client area is 2 by 3 larger than the main window's.
            const int w = std::max(need.width, 3) + tree.Pick(0, 120);
            const int h = std::max(need.height, 4) + tree.Pick(0, 120);
            main->SetClientSizeByUser(kit::SIZE_RESTORED, w - 2, h - 3);
            ASSERT_EQ(root->WindowRect().width, w);
            std::vector<int> cover(static_cast<size_t>(w) * h, 0);
            for (const TLayout* leaf : tree.leaves) {
                const kit::Rect r = leaf == root ? kit::Rect{0, 0, w, h} : InRoot(leaf, root);
                ASSERT_GE(r.width, 1) << "seed " << seed;
                ASSERT_GE(r.height, 1) << "seed " << seed;
                ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.left + r.width <= w && r.top + r.height <= h)
                    << "seed " << seed << " step " << step;
                for (int y = r.top; y < r.top + r.height; ++y)
                    for (int x = r.left; x < r.left + r.width; ++x) ++cover[static_cast<size_t>(y) * w + x];
            }
            for (int c : cover) ASSERT_EQ(c, 1) << "seed " << seed << " step " << step;
        }
    }
}

}  // namespace
