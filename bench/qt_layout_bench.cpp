// One full re-layout of real Qt widgets (offscreen) through our engine, against
// the same tiling built with QHBoxLayout/QVBoxLayout (stretch 1, no spacing,
// no margins) and against the floor: the same number of bare
// QWidget::setGeometry calls with the same rectangles. Two trees: the demo's
// (nine layouts and five contents) and a 32 by 32 grid. Every iteration
// switches between two sizes at which every widget changes size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/window.h"
#include "kit/qt/app.h"
#include "kit/qt/toplevel.h"
#include "kit/qt/widget_peer.h"
#include "layout_engine/layout.h"

using layout::TLayout;

namespace {

struct Size2 {
    int w, h;
};

// A tree of kit windows on a shown top-level window.
struct EngineTree {
    std::unique_ptr<kit::TWindow> main;
    TLayout* root = nullptr;
};

EngineTree NewEngineTree(const std::function<void(TLayout*)>& build) {
    EngineTree t;
    t.main = std::make_unique<kit::TWindow>();
    t.main->New(0, 0, 1200, 1400, "bench", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {}, nullptr, {},
                true, true, true, true, true);
    t.root = (new TLayout)->New(t.main.get());
    build(t.root);
    kit::qt::TopLevelOf(t.main.get())->show();
    QCoreApplication::processEvents();
    return t;
}

kit::TPanel* Content(kit::TWindow* parent) { return (new kit::TPanel)->New(0, 0, 9, 9, parent); }

void BuildDemo(TLayout* root) {
    auto* h1 = root->addHLayout(75);
    h1->oClient = Content(h1);
    auto* h2 = root->addHLayout();
    h2->addVLayout();
    h2->addVLayout();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* leaf = h2->aVLayout[r]->addHLayout();
            leaf->oClient = Content(leaf);
        }
}

void BuildGrid(TLayout* root) {
    for (int c = 0; c < 32; ++c) {
        auto* column = root->addHLayout();
        for (int r = 0; r < 32; ++r) column->addVLayout();
    }
}

// The same tiling with Qt's box layouts, in a container of its own.
QBoxLayout* Box(QBoxLayout::Direction d, QWidget* on) {
    auto* l = new QBoxLayout(d, on);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QWidget* QtDemo(QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* top = Box(QBoxLayout::LeftToRight, container);
    auto* h1 = new QWidget;
    h1->setFixedWidth(75);
    Box(QBoxLayout::TopToBottom, h1)->addWidget(new QWidget, 1);
    top->addWidget(h1);
    auto* h2 = new QWidget;
    auto* rows = Box(QBoxLayout::TopToBottom, h2);
    for (int r = 0; r < 2; ++r) {
        auto* row = new QWidget;
        auto* cols = Box(QBoxLayout::LeftToRight, row);
        for (int c = 0; c < 2; ++c) {
            auto* leaf = new QWidget;
            Box(QBoxLayout::TopToBottom, leaf)->addWidget(new QWidget, 1);
            cols->addWidget(leaf, 1);
        }
        rows->addWidget(row, 1);
    }
    top->addWidget(h2, 1);
    container->show();
    return container;
}

QWidget* QtGrid(QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* top = Box(QBoxLayout::LeftToRight, container);
    for (int c = 0; c < 32; ++c) {
        auto* column = new QWidget;
        auto* cells = Box(QBoxLayout::TopToBottom, column);
        for (int r = 0; r < 32; ++r) cells->addWidget(new QWidget, 1);
        top->addWidget(column, 1);
    }
    container->show();
    return container;
}

// The floor: a copy of the engine tree's widget hierarchy and, for each of
// the two sizes, every widget's rectangle as the engine placed it.
struct Floor {
    std::vector<QWidget*> widgets;
    std::vector<QRect> rects[2];
};

void Mirror(const kit::TWindow* w, QWidget* parent, Floor& f, std::map<const kit::TWindow*, QWidget*>& map) {
    auto* q = new QWidget(parent);
    q->show();
    f.widgets.push_back(q);
    map[w] = q;
    for (const kit::TWindow* c : w->aControls) Mirror(c, q, f, map);
}

Floor NewFloor(EngineTree& t, QWidget* parent, const Size2 (&sizes)[2]) {
    Floor f;
    std::map<const kit::TWindow*, QWidget*> map;
    Mirror(t.root, parent, f, map);
    for (int i = 0; i < 2; ++i) {
        t.root->Move(-1, -1, sizes[i].w, sizes[i].h);
        for (const auto& [w, q] : map) {
            (void)q;
            const kit::Rect r = w->WindowRect();
            f.rects[i].push_back(QRect(r.left, r.top, std::max(0, r.width), std::max(0, r.height)));
        }
    }
    // map's order is the widgets' order of rects: reorder widgets to match.
    f.widgets.clear();
    for (const auto& [w, q] : map) f.widgets.push_back(q);
    return f;
}

struct Case {
    EngineTree engine;
    QWidget* qtLayouts = nullptr;
    Floor floor;
    Size2 sizes[2];
};

std::map<std::string, std::unique_ptr<Case>> g_cases;
std::unique_ptr<QWidget> g_host;

void Engine(benchmark::State& state, const std::string& name) {
    Case& c = *g_cases.at(name);
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        c.engine.root->Move(-1, -1, c.sizes[i].w, c.sizes[i].h);
    }
    state.counters["widgets"] = static_cast<double>(c.floor.widgets.size());
}

void QtLayouts(benchmark::State& state, const std::string& name) {
    Case& c = *g_cases.at(name);
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        c.qtLayouts->setGeometry(-1, -1, c.sizes[i].w, c.sizes[i].h);
        c.qtLayouts->layout()->activate();
    }
}

void BareSetGeometry(benchmark::State& state, const std::string& name) {
    Case& c = *g_cases.at(name);
    int i = 0;
    const size_t n = c.floor.widgets.size();
    for (auto _ : state) {
        i ^= 1;
        for (size_t k = 0; k < n; ++k) c.floor.widgets[k]->setGeometry(c.floor.rects[i][k]);
    }
}

// Keeps every iteration's time and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* tree : {"demo", "grid32"}) {
            const std::string e = std::string("engine/") + tree, q = std::string("qt_box_layouts/") + tree,
                              f = std::string("bare_setGeometry/") + tree;
            if (!times.count(e)) continue;
            if (times.count(q))
                std::printf("%s: engine / Qt box layouts = %.2f\n", tree, times[e] / times[q]);
            if (times.count(f))
                std::printf("%s: engine / bare setGeometry floor = %.2f\n", tree, times[e] / times[f]);
        }
    }
    std::map<std::string, double> times;
};

void AddCase(const std::string& name, const std::function<void(TLayout*)>& build,
             QWidget* (*qt)(QWidget*), Size2 a, Size2 b) {
    auto c = std::make_unique<Case>();
    c->sizes[0] = a;
    c->sizes[1] = b;
    c->engine = NewEngineTree(build);
    c->qtLayouts = qt(g_host.get());
    c->floor = NewFloor(c->engine, g_host.get(), c->sizes);
    g_cases[name] = std::move(c);
    benchmark::RegisterBenchmark(("engine/" + name).c_str(), Engine, name);
    benchmark::RegisterBenchmark(("qt_box_layouts/" + name).c_str(), QtLayouts, name);
    benchmark::RegisterBenchmark(("bare_setGeometry/" + name).c_str(), BareSetGeometry, name);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime;
    if (!getenv("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/qt_layout_bench.XXXXXX";
        if (mkdtemp(dir)) setenv("XDG_RUNTIME_DIR", (runtime = dir).c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    {
        kit::qt::Application app(argv[0]);
        g_host = std::make_unique<QWidget>();
        g_host->resize(1200, 1000);
        g_host->show();
        // Demo: main-window client areas of 600 by 400 and 801 by 451.
        AddCase("demo", BuildDemo, QtDemo, {602, 403}, {803, 454});
        AddCase("grid32", BuildGrid, QtGrid, {1002, 803}, {1102, 903});
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_cases.clear();
        g_host.reset();
    }
    benchmark::Shutdown();
    if (!runtime.empty()) rmdir(runtime.c_str());
    return 0;
}
