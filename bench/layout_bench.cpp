// The placement of n sibling columns on model windows (no toolkit), n = 2 to
// 4096, side by side:
// - the reference walk: PlaceAmong for every child, each walking its siblings
//   up to itself (what every child's hook once did);
// - the partition alone: one walk kept, each child taking its span from it
//   (what every child's hook does now);
// - the engine's whole pass: the parent's size message, every child's hook
//   and Move on model windows;
// - the floor: the same spans from one plain loop into an array.
// Then the growth of a pass from 128 to 4096 siblings, measured in the same
// rounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/layout_ratios.h"
#include "kit/core/window.h"
#include "layout_engine/layout.h"
#include "layout_engine/placement.h"

using layout::TLayout;

namespace {

volatile double g_sink;

struct Siblings {
    explicit Siblings(int n) : n(n) {
        main = std::make_unique<kit::TWindow>();
        main->CreateTopLevel({0, 0, 100, 100});
        root = (new TLayout)->New(main.get());
        for (int i = 0; i < n; ++i) root->addHLayout();
        root->SizeMessage(0, Width(0), 500);
    }
    // Two lengths at which every share changes.
    int Width(int i) const { return (4 + i) * n; }
    // One pass of the engine: the size message of the parent.
    void Pass() {
        flip ^= 1;
        root->SizeMessage(0, Width(flip), 500 + flip);
    }

    int n;
    int flip = 0;
    std::unique_ptr<kit::TWindow> main;
    TLayout* root = nullptr;
};

layout::Entry EntryOf(const TLayout* l) { return layout::Entry{l->nId, l->lFixed, l->nWidth}; }

// The reference walk for every child.
void ReferencePass(Siblings& s) {
    s.flip ^= 1;
    const auto& list = s.root->aHLayout;
    double sum = 0;
    for (const TLayout* child : list)
        sum += layout::PlaceAmong(list, child->nId, s.Width(s.flip), s.root->SumHFix(), s.root->HFix(), EntryOf)
                   ->nSize;
    g_sink = sum;
}

// The partition for every child: walked once (a pass starts afresh), then
// looked up.
void PartitionPass(Siblings& s, layout::PartitionCache& cache) {
    s.flip ^= 1;
    cache.Invalidate();
    const auto& list = s.root->aHLayout;
    double sum = 0;
    for (size_t i = 0; i < list.size(); ++i)
        sum += cache.At(list, i, s.Width(s.flip), s.root->SumHFix(), s.root->HFix(), layout::StoredGeneration(),
                        EntryOf)
                   .nSize;
    g_sink = sum;
}

// The floor: one linear loop into an array.
void PlainPass(Siblings& s, std::vector<double>& out) {
    s.flip ^= 1;
    const int n = s.n;
    out.resize(static_cast<size_t>(n) * 2);
    const double unit = static_cast<double>(s.Width(s.flip)) / n;
    double acc = 0;
    for (int k = 1; k <= n; ++k) {
        const double size = layout::Round(unit * k) - acc;
        out[static_cast<size_t>(k - 1) * 2] = acc;
        out[static_cast<size_t>(k - 1) * 2 + 1] = size;
        acc += size;
    }
    g_sink = out.back();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(a.c_str() + 9));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds=N]\n", argv[0]);
            return 2;
        }
    }
    std::printf("n proportional columns on model windows; one pass, medians of %d alternating rounds\n", rounds);
    std::printf("%6s %12s %12s %12s %12s %16s %16s\n", "n", "reference", "partition", "engine pass", "plain loop",
                "reference/part.", "pass/plain loop");
    for (const int n : {2, 8, 32, 128, 512, 1024, 4096}) {
        Siblings ref(n), part(n), engine(n), plain(n);
        layout::PartitionCache cache;
        std::vector<double> out;
        const bench::Timings t = bench::Alternate(
            {
                {"reference", [&] { ReferencePass(ref); }, {}},
                {"partition", [&] { PartitionPass(part, cache); }, {}},
                {"engine", [&] { engine.Pass(); }, {}},
                {"plain", [&] { PlainPass(plain, out); }, {}},
            },
            rounds, 0.005);
        const auto [rmin, rmed] = t.Ratio(0, 1);
        const auto [pmin, pmed] = t.Ratio(2, 3);
        std::printf("%6d %12s %12s %12s %12s   %5.1f (min %5.1f) %6.1f (min %5.1f)\n", n,
                    bench::Micros(t.Median(0)).c_str(), bench::Micros(t.Median(1)).c_str(),
                    bench::Micros(t.Median(2)).c_str(), bench::Micros(t.Median(3)).c_str(), rmed, rmin, pmed, pmin);
        std::fflush(stdout);
    }

    {
        Siblings s128(128), s4096(4096);
        const bench::Timings t = bench::Alternate(
            {{"pass 4096", [&] { s4096.Pass(); }, {}}, {"pass 128", [&] { s128.Pass(); }, {}}}, rounds, 0.01);
        const auto [mn, md] = t.Ratio(0, 1);
        std::printf("\nengine pass over 4096 siblings / over 128: median %.1f, min %.1f (linear: 32)\n", md, mn);
    }
    return 0;
}
