// The partition computed once per pass against the reference walk
// (PlaceAmong): on random lists, and in the engine on model windows with
// random writes between passes and from callbacks in the middle of a pass.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "kit/core/pixels.h"
#include "layout_engine/layout.h"
#include "layout_engine/placement.h"
#include "tests/support/model_windows.h"

using layout::Entry;
using layout::PartitionCache;
using layout::PlaceAmong;
using layout::Span;
using layout::TLayout;

namespace {

bool SameBits(const Span& a, const Span& b) {
    return std::bit_cast<std::uint64_t>(a.nOffset) == std::bit_cast<std::uint64_t>(b.nOffset) &&
           std::bit_cast<std::uint64_t>(a.nSize) == std::bit_cast<std::uint64_t>(b.nSize);
}

class Random {
public:
    explicit Random(unsigned seed) : rng_(seed) {}
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool OneIn(int n) { return Pick(0, n - 1) == 0; }
    // Sizes the walk accepts: whole, fractional, zero, negative, tiny, huge.
    double Size() {
        static const double odd[] = {0.0, -0.0, 0.5, 75.5, -20, 1e308, -1e308, 0.1, 2.4999999999999996,
                                     std::numeric_limits<double>::infinity(), 1e-300, 33.333333333333336};
        switch (Pick(0, 3)) {
        case 0: return odd[Pick(0, std::size(odd) - 1)];
        case 1: return std::uniform_real_distribution<double>(-500, 500)(rng_);
        default: return Pick(-50, 400);
        }
    }

private:
    std::mt19937 rng_;
};

TEST(PartitionCache, AgreesWithTheWalkOnRandomListsAndWrites) {
    Random r(7);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = r.OneIn(10) ? r.Pick(17, 300) : r.Pick(0, 16);
        std::vector<Entry> entries(static_cast<size_t>(n));
        const int idPool = r.OneIn(3) ? std::max(1, n / 2) : n + 1;  // duplicates when small
        const int idBase = r.OneIn(8) ? r.Pick(-70000, 70000) : 100;  // beyond the kit's range too
        for (auto& e : entries) {
            e.nId = idBase + r.Pick(0, idPool);
            e.lFixed = r.OneIn(3);
            e.nSize = r.Size();
        }
        PartitionCache cache;
        std::uint64_t generation = 0;
        for (int round = 0; round < 4; ++round) {
            double fixCount = 0, fixTotal = 0;
            for (const auto& e : entries)
                if (e.lFixed) fixCount += 1, fixTotal += e.nSize;
            if (r.OneIn(4)) fixCount = r.Pick(-2, n + 3), fixTotal = r.Size();  // tallies that do not match
            const double available = r.Pick(-10, 3000);
            for (int k = 0; k < n; ++k) {
                const size_t i = static_cast<size_t>(r.Pick(0, n - 1));
                const Span got = cache.At(entries, i, available, fixCount, fixTotal, generation,
                                          [](const Entry& e) { return e; });
                const auto want = PlaceAmong(entries, entries[i].nId, available, fixCount, fixTotal);
                ASSERT_TRUE(want.has_value());
                ASSERT_TRUE(SameBits(got, *want))
                    << "trial " << trial << " entry " << i << ": (" << got.nOffset << ", " << got.nSize
                    << ") vs (" << want->nOffset << ", " << want->nSize << ")";
                if (n > 0 && r.OneIn(3)) {  // a write between two lookups
                    auto& e = entries[static_cast<size_t>(r.Pick(0, n - 1))];
                    if (r.OneIn(2)) e.lFixed = !e.lFixed;
                    else e.nSize = r.Size();
                    ++generation;
                }
            }
        }
    }
}

TEST(Stored, ReadsAndWritesAsANumberAndCountsEveryWrite) {
    auto main = testsupport::MakeMainWindow();
    auto* root = (new TLayout)->New(main.get());
    TLayout* c = root->addHLayout(75);
    auto g = layout::StoredGeneration();
    auto wrote = [&g] {
        const bool moved = layout::StoredGeneration() != g;
        g = layout::StoredGeneration();
        return moved;
    };
    c->nWidth += 5;
    EXPECT_TRUE(wrote());
    EXPECT_EQ(c->nWidth, 80);
    EXPECT_EQ(c->nWidth * 2 - 10, 150);
    EXPECT_TRUE(c->nWidth > c->nHeight);
    c->lFixed = !c->lFixed;
    EXPECT_TRUE(wrote());
    EXPECT_FALSE(c->lFixed);
    c->SetHeight(12.5);  // the kit's accessors reach the stored numbers
    EXPECT_TRUE(wrote());
    EXPECT_EQ(c->Height(), 12.5);
    const double read = c->nWidth + c->Width() + (c->lFixed ? 1 : 0);
    EXPECT_EQ(read, 160);
    EXPECT_FALSE(wrote());  // reading writes nothing
}

TEST(PartitionCache, AListOfManyComputedOncePerPass) {
    auto main = testsupport::MakeMainWindow();
    auto* root = (new TLayout)->New(main.get());
    for (int i = 0; i < 500; ++i) root->addHLayout(i % 5 == 0 ? 3 : 0);
    for (int i = 0; i < 40; ++i) root->addVLayout();
    root->SizeMessage(0, 4000, 3000);
    EXPECT_EQ(root->PartitionBuildsForTests(true), 1u);
    EXPECT_EQ(root->PartitionBuildsForTests(false), 1u);
    root->SizeMessage(0, 4001, 3000);
    EXPECT_EQ(root->PartitionBuildsForTests(true), 2u);
}

// The engine on model windows. Before each child's hook runs (the links of
// the chain are wrapped), the reference walk computes what that hook must
// do from the lists and stored values as they are at that moment; the
// recording peer then checks the move, and the children's callbacks check
// which of them got a size message.
class Scenario {
public:
    explicit Scenario(unsigned seed) : r_(seed), main_(testsupport::MakeMainWindow()) {
        root_ = (new TLayout)->New(main_.get());
        const int n = r_.Pick(0, 24);
        for (int i = 0; i < n; ++i) Add();
    }

    void Add() {
        const double size = r_.OneIn(2) ? 0 : r_.Size();
        Watch(r_.OneIn(3) ? root_->addVLayout(size) : root_->addHLayout(size));
        if (r_.OneIn(12)) {
            // A layout on the root that is in no list and finds its place by
            // an id it shares with a listed one, or none.
            TLayout* stray = (new TLayout)->New(root_);
            stray->nType = static_cast<TLayout::Role>(r_.Pick(1, 2));
            if (!root_->aHLayout.empty() && r_.OneIn(2)) stray->nId = root_->aHLayout[0]->nId;
            Watch(stray);
        }
    }

    void Watch(TLayout* child) {
        child->bResized = [this, child](kit::Arg, kit::Arg, kit::Arg) -> kit::Value {
            log_.push_back({child, true});
            MaybeWrite();
            return {};
        };
        children_.push_back(child);
    }

    // A random write of a stored size, a flag, an id (between passes only) or
    // a new child.
    void Write(bool midPass) {
        if (children_.empty()) return;
        TLayout* c = children_[static_cast<size_t>(r_.Pick(0, static_cast<int>(children_.size()) - 1))];
        switch (r_.Pick(0, midPass ? 3 : 4)) {
        case 0: c->lFixed = !c->lFixed; break;
        case 1: c->nWidth = r_.Size(); break;
        case 2: c->nHeight = r_.Size(); break;
        case 3: if (r_.OneIn(4)) Add(); break;
        case 4: c->nId = children_[0]->nId; break;  // a duplicate id
        }
    }

    void MaybeWrite() {
        if (r_.OneIn(3)) Write(true);
    }

    // Wraps the link of the chain that calls each child's hook, once.
    void WrapChain() {
        for (size_t i = 0; i < children_.size(); ++i) {
            TLayout* target = children_[i];
            if (wrapped_.count(target)) continue;
            kit::ResizeBlock& link = i + 1 < children_.size() ? children_[i + 1]->bOnResize : root_->bResized;
            link = [this, target, next = link](kit::Arg t, kit::Arg w, kit::Arg h) -> kit::Value {
                Expect(target, w, h);
                return next(t, w, h);
            };
            wrapped_.insert(target);
        }
    }

    void Expect(TLayout* target, kit::Arg w, kit::Arg h) {
        if (expected_) ++mismatches_;  // the previous hook did not move its layout
        expected_.reset();
        if (!target->nType || *target->nType == 0 || !w || !h) return;
        const bool horizontal = *target->nType == 1;
        const auto& list = horizontal ? root_->aHLayout : root_->aVLayout;
        const auto span = PlaceAmong(list, target->nId, horizontal ? *w : *h,
                                     horizontal ? root_->SumHFix() : root_->SumVFix(),
                                     horizontal ? root_->HFix() : root_->VFix(), [horizontal](const TLayout* l) {
                                         return Entry{l->nId, l->lFixed, horizontal ? l->nWidth : l->nHeight};
                                     });
        if (!span) return;
        ++expectedMoves_;
        kit::Rect move = horizontal ? kit::Rect{0, kit::ToPixels(span->nOffset), kit::ToPixels(span->nSize), *h}
                                    : kit::Rect{kit::ToPixels(span->nOffset), 0, *w, kit::ToPixels(span->nSize)};
        if (move.width == 0) {
            move.width = target->WindowRect().width;
            move.height = target->WindowRect().height;
        }
        expected_ = std::pair{target, move};
    }

    void Pass(int w, int h) {
        WrapChain();
        const size_t from = log_.size();
        std::map<const kit::TWindow*, kit::Rect> before;
        for (TLayout* c : children_) before[c] = c->WindowRect();
        const int expectedBefore = expectedMoves_;
        root_->SizeMessage(0, w, h);
        if (expected_) ++mismatches_;
        expected_.reset();
        // Every move is the one expected at its turn, in the chain's order;
        // a size message follows exactly the moves that changed the size.
        size_t moves = 0;
        for (size_t i = from; i < log_.size(); ++i) {
            if (log_[i].sized) continue;
            ++moves;
            const bool sized = log_[i].rect.width != before[log_[i].window].width ||
                               log_[i].rect.height != before[log_[i].window].height;
            before[log_[i].window] = log_[i].rect;
            const bool gotMessage = i + 1 < log_.size() && log_[i + 1].sized && log_[i + 1].window == log_[i].window;
            EXPECT_EQ(sized, gotMessage);
        }
        EXPECT_EQ(static_cast<int>(moves), expectedMoves_ - expectedBefore);
        EXPECT_EQ(mismatches_, 0);
    }

    // Called by the recording peer for each move of a child.
    void Moved(const kit::TWindow* w, const kit::Rect& rect) {
        if (!expected_ || expected_->first != w || !(expected_->second == rect)) ++mismatches_;
        expected_.reset();
        log_.push_back({w, false, rect});
    }

    Random& rng() { return r_; }

private:
    struct Event {
        const kit::TWindow* window;
        bool sized;
        kit::Rect rect{};
    };

    Random r_;
    std::unique_ptr<kit::TWindow> main_;
    TLayout* root_ = nullptr;
    std::vector<TLayout*> children_;
    std::set<const TLayout*> wrapped_;
    std::optional<std::pair<const TLayout*, kit::Rect>> expected_;
    std::vector<Event> log_;
    int mismatches_ = 0;  // moves other than the expected one at each turn
    int expectedMoves_ = 0;
};

// Forwards every child move to the scenario under test.
class MovePeers : public kit::PeerFactory {
public:
    explicit MovePeers(Scenario*& s) : s_(s) { kit::SetPeerFactory(this); }
    ~MovePeers() override { kit::SetPeerFactory(nullptr); }
    std::unique_ptr<kit::WindowPeer> CreateChildPeer(kit::TWindow& window, kit::TWindow&) override {
        return std::make_unique<Peer>(s_, window);
    }

private:
    class Peer : public kit::WindowPeer {
    public:
        Peer(Scenario*& s, kit::TWindow& w) : s_(s), w_(w) {}
        void SetGeometry(const kit::Rect& r) override {
            rect_ = r;
            if (std::exchange(creating_, false)) return;  // the window's creation
            if (s_ && w_.ISKINDOF("TLAYOUT") && w_.oWnd && w_.oWnd->ISKINDOF("TLAYOUT")) s_->Moved(&w_, r);
        }
        kit::Rect Geometry() const override { return rect_; }
        kit::Size ClientSize() const override { return {std::max(0, rect_.width), std::max(0, rect_.height)}; }

    private:
        Scenario*& s_;
        kit::TWindow& w_;
        kit::Rect rect_;
        bool creating_ = true;
    };
    Scenario*& s_;
};

TEST(PartitionCache, EngineMovesAsTheWalkWithWritesBetweenAndWithinPasses) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Scenario* current = nullptr;
        MovePeers peers(current);
        Scenario s(seed);
        current = &s;
        int w = 0, h = 0;
        for (int pass = 0; pass < 12; ++pass) {
            // Often one length stays: a pass reads what changed since the last.
            if (!s.rng().OneIn(3)) w = s.rng().Pick(0, 900);
            if (!s.rng().OneIn(3)) h = s.rng().Pick(0, 700);
            s.Pass(w, h);
            if (::testing::Test::HasFailure()) FAIL() << "seed " << seed << " pass " << pass;
            for (int k = s.rng().Pick(0, 3); k > 0; --k) s.Write(false);
        }
        current = nullptr;
    }
}

}  // namespace
