// One full re-layout of real Qt widgets (offscreen) through our engine, side
// by side with the same tiling built with QHBoxLayout/QVBoxLayout (stretch 1,
// no spacing, no margins) and with the floor: bare QWidget::setGeometry calls
// on a copy of the engine's widget tree with the rectangles the engine gave,
// in the order in which the engine gives them.
// Trees: the demo's (the program's own shape, a panel in each of its five
// leaves), a 32 by 32 grid, 256 and 4096 siblings, and a chain of 100
// layouts each inside the one before.
// Every pass switches between two sizes at which every widget changes size,
// and the event loop runs between two passes (untimed), as it does between
// two resizes of a real window: posted events are handled and the widgets
// paint. With --no-events it does not.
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
#include "bench/layout_ratios.h"
#include "demo_window/demo_tree.h"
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

// Builds a tree on a window and returns its root layout.
using Builder = std::function<TLayout*(kit::TWindow*)>;

EngineTree NewEngineTree(const Builder& build) {
    EngineTree t;
    t.main = std::make_unique<kit::TWindow>();
    t.main->New(0, 0, 1200, 1400, "bench", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {}, nullptr, {},
                true, true, true, true, true);
    t.root = build(t.main.get());
    kit::qt::TopLevelOf(t.main.get())->show();
    QCoreApplication::processEvents();
    return t;
}

kit::TPanel* Content(kit::TWindow* parent) { return (new kit::TPanel)->New(0, 0, 9, 9, parent); }

// The program's own tree, a plain panel in each leaf.
TLayout* BuildDemo(kit::TWindow* main) {
    return BuildDemoTree(main, DemoLeafFillers::Uniform([](TLayout* leaf) { leaf->oClient = Content(leaf); }))
        .at("MAIN");
}

// A builder of a root layout made on the window and filled by fill.
template <void (*fill)(TLayout*)>
TLayout* OnRoot(kit::TWindow* main) {
    TLayout* root = (new TLayout)->New(main);
    fill(root);
    return root;
}

void BuildGrid(TLayout* root) {
    for (int c = 0; c < 32; ++c) {
        auto* column = root->addHLayout();
        for (int r = 0; r < 32; ++r) column->addVLayout();
    }
}

template <int N>
void BuildSiblings(TLayout* root) {
    for (int c = 0; c < N; ++c) root->addHLayout();
}

constexpr int kChain = 100;

void BuildChain(TLayout* root) {
    TLayout* l = root;
    for (int d = 0; d < kChain; ++d) l = l->addHLayout();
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

template <int N>
QWidget* QtSiblings(QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* top = Box(QBoxLayout::LeftToRight, container);
    for (int c = 0; c < N; ++c) top->addWidget(new QWidget, 1);
    container->show();
    return container;
}

QWidget* QtChain(QWidget* parent) {
    auto* container = new QWidget(parent);
    QWidget* w = container;
    for (int d = 0; d < kChain; ++d) {
        auto* inner = new QWidget;
        Box(QBoxLayout::LeftToRight, w)->addWidget(inner, 1);
        w = inner;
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

// The engine's order of moves: a window, then its client control, then its
// child layouts last-created first, each with everything below it.
void EngineOrder(const kit::TWindow* w, std::vector<const kit::TWindow*>& order) {
    order.push_back(w);
    if (w->oClient) EngineOrder(w->oClient, order);
    for (auto it = w->aControls.rbegin(); it != w->aControls.rend(); ++it)
        if (*it != w->oClient) EngineOrder(*it, order);
}

Floor NewFloor(EngineTree& t, QWidget* parent, const Size2 (&sizes)[2]) {
    Floor f;
    std::map<const kit::TWindow*, QWidget*> map;
    Mirror(t.root, parent, f, map);
    std::vector<const kit::TWindow*> order;
    EngineOrder(t.root, order);
    for (int i = 0; i < 2; ++i) {
        t.root->Move(-1, -1, sizes[i].w, sizes[i].h);
        for (const kit::TWindow* w : order) {
            const kit::Rect r = w->WindowRect();
            f.rects[i].push_back(QRect(r.left, r.top, std::max(0, r.width), std::max(0, r.height)));
        }
    }
    // The floor moves its widgets in the engine's order.
    f.widgets.clear();
    for (const kit::TWindow* w : order) f.widgets.push_back(map.at(w));
    return f;
}

struct Case {
    EngineTree engine;
    QWidget* qtLayouts = nullptr;
    Floor floor;
    Size2 sizes[2];
};

std::unique_ptr<QWidget> g_host;
bool g_events = true;

void Events() { QCoreApplication::processEvents(); }

void RunCase(const std::string& name, const Builder& build, QWidget* (*qt)(QWidget*),
             Size2 a, Size2 b, int rounds) {
    Case c;
    c.sizes[0] = a;
    c.sizes[1] = b;
    c.engine = NewEngineTree(build);
    c.qtLayouts = qt(g_host.get());
    c.floor = NewFloor(c.engine, g_host.get(), c.sizes);
    Events();
    int ie = 0, iq = 0, ifl = 0;
    std::function<void()> between;
    if (g_events) between = Events;
    const std::vector<bench::Side> sides = {
        {"engine",
         [&] {
             ie ^= 1;
             c.engine.root->Move(-1, -1, c.sizes[ie].w, c.sizes[ie].h);
         },
         between},
        {"qt_box_layouts",
         [&] {
             iq ^= 1;
             c.qtLayouts->setGeometry(-1, -1, c.sizes[iq].w, c.sizes[iq].h);
             c.qtLayouts->layout()->activate();
         },
         between},
        {"bare_setGeometry",
         [&] {
             ifl ^= 1;
             const size_t n = c.floor.widgets.size();
             for (size_t k = 0; k < n; ++k) c.floor.widgets[k]->setGeometry(c.floor.rects[ifl][k]);
         },
         between},
    };
    const bench::Timings t = bench::Alternate(sides, rounds, 0.01);
    const auto [fmin, fmed] = t.Ratio(0, 2);
    const auto [qmin, qmed] = t.Ratio(0, 1);
    std::printf("%-12s %6zu widgets  engine %10s  box layouts %10s  setGeometry %10s   "
                "engine/setGeometry min %.2f med %.2f   engine/box layouts min %.2f med %.2f\n",
                name.c_str(), c.floor.widgets.size(), bench::Micros(t.Median(0)).c_str(),
                bench::Micros(t.Median(1)).c_str(), bench::Micros(t.Median(2)).c_str(), fmin, fmed, qmin, qmed);
    std::fflush(stdout);
    // The trees go before the next case is built.
    std::vector<QWidget*> tops;
    for (QWidget* w : c.floor.widgets)
        if (w->parentWidget() == g_host.get()) tops.push_back(w);
    for (QWidget* w : tops) delete w;
    delete c.qtLayouts;
    Events();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime;
    if (!getenv("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/qt_layout_bench.XXXXXX";
        if (mkdtemp(dir)) setenv("XDG_RUNTIME_DIR", (runtime = dir).c_str(), 1);
    }
    int rounds = 21;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-events") g_events = false;
        else if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
        else if (a.rfind("--tree=", 0) == 0) only = a.substr(7);
        else {
            std::fprintf(stderr, "usage: %s [--no-events] [--rounds=N] [--tree=NAME]\n", argv[0]);
            return 2;
        }
    }
    {
        kit::qt::Application app(argv[0]);
        g_host = std::make_unique<QWidget>();
        g_host->resize(1200, 1000);
        g_host->show();
        std::printf("one pass, medians of %d alternating rounds; event loop between passes: %s\n", rounds,
                    g_events ? "yes" : "no");
        struct Tree {
            const char* name;
            Builder build;
            QWidget* (*qt)(QWidget*);
            Size2 a, b;
        };
        const Tree trees[] = {
            // Demo: main-window client areas of 600 by 400 and 801 by 451.
            {"demo", BuildDemo, QtDemo, {602, 403}, {803, 454}},
            {"grid32", OnRoot<BuildGrid>, QtGrid, {1002, 803}, {1102, 903}},
            {"siblings256", OnRoot<BuildSiblings<256>>, QtSiblings<256>, {1002, 803}, {1102, 903}},
            {"siblings4096", OnRoot<BuildSiblings<4096>>, QtSiblings<4096>, {8002, 803}, {9102, 903}},
            {"chain100", OnRoot<BuildChain>, QtChain, {1002, 803}, {1102, 903}},
        };
        for (const Tree& t : trees)
            if (only.empty() || only == t.name) RunCase(t.name, t.build, t.qt, t.a, t.b, rounds);
        g_host.reset();
    }
    if (!runtime.empty()) rmdir(runtime.c_str());
    return 0;
}
