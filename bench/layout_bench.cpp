// One full layout pass through the engine on model windows, against the floor
// of computing the same rectangles with a plain loop (the peer: no windows, no
// callbacks, no size messages).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kit/core/window.h"
#include "layout_engine/layout.h"
#include "layout_engine/placement.h"

namespace {

struct Tree {
    std::unique_ptr<kit::TWindow> main;
    layout::TLayout* root = nullptr;
    int placements = 0;  // child layouts placed per pass
};

Tree Siblings(int n) {
    Tree t;
    t.main = std::make_unique<kit::TWindow>();
    t.main->CreateTopLevel({0, 0, 2000, 1000});
    t.root = (new layout::TLayout)->New(t.main.get());
    for (int i = 0; i < n; ++i) t.root->addHLayout();
    t.placements = n;
    return t;
}

Tree Grid(int n) {
    Tree t;
    t.main = std::make_unique<kit::TWindow>();
    t.main->CreateTopLevel({0, 0, 2000, 1000});
    t.root = (new layout::TLayout)->New(t.main.get());
    for (int r = 0; r < n; ++r) {
        auto* row = t.root->addVLayout();
        for (int c = 0; c < n; ++c) row->addHLayout();
    }
    t.placements = n + n * n;
    return t;
}

// Alternates between two client sizes so that every pass resizes every layout.
void RunPasses(benchmark::State& state, Tree& t) {
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        t.main->SetClientSizeByUser(kit::SIZE_RESTORED, 1500 + 37 * flip, 900 + 41 * flip);
    }
    state.counters["placements/s"] =
        benchmark::Counter(static_cast<double>(t.placements) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_EnginePassSiblings(benchmark::State& state) {
    Tree t = Siblings(static_cast<int>(state.range(0)));
    RunPasses(state, t);
}

void BM_EnginePassGrid32(benchmark::State& state) {
    Tree t = Grid(32);
    RunPasses(state, t);
}

// The peer: the same partition computed in one linear loop per list,
// written to an array.
void PlainPartition(int n, int length, std::vector<int>& out) {
    out.resize(static_cast<size_t>(n) * 2);
    const double unit = static_cast<double>(length) / n;
    double acc = 0;
    for (int k = 1; k <= n; ++k) {
        const double size = layout::Round(unit * k) - acc;
        out[static_cast<size_t>(k - 1) * 2] = static_cast<int>(acc);
        out[static_cast<size_t>(k - 1) * 2 + 1] = static_cast<int>(size);
        acc += size;
    }
}

void BM_PlainLoopSiblings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> out;
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        PlainPartition(n, 1502 + 37 * flip, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["placements/s"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PlainLoopGrid32(benchmark::State& state) {
    std::vector<int> rows, cols;
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        PlainPartition(32, 903 + 41 * flip, rows);
        for (int r = 0; r < 32; ++r) {
            PlainPartition(32, 1427 + 37 * flip, cols);
            benchmark::DoNotOptimize(cols.data());
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["placements/s"] =
        benchmark::Counter(static_cast<double>(32 + 32 * 32) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EnginePassSiblings)->Arg(2)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_PlainLoopSiblings)->Arg(2)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_EnginePassGrid32);
BENCHMARK(BM_PlainLoopGrid32);

}  // namespace

BENCHMARK_MAIN();
