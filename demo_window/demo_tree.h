// The demo's tree of layouts: its shape, written once for MAIN, the tests and
// the benchmarks, each of which fills the leaves with its own contents.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace kit { class TWindow; }
namespace layout { class TLayout; }

// The named layouts of the tree: "MAIN" (the root), "H1" (the fixed column),
// "H2" (the proportional column) and its four leaves "H1_1", "H1_2" (first
// row), "H2_1", "H2_2" (second row). The rows are not named: they are
// "H2"'s aVLayout[0] and [1].
using DemoLayouts = std::map<std::string, layout::TLayout*>;

// What goes into the leaves. Each filler is called right after its leaf is
// made, so the contents are created in between the layouts and take their
// control ids in that order; it creates its control on the leaf and makes it
// the leaf's oClient. An empty filler leaves its leaves empty.
struct DemoLeafFillers {
    std::function<void(layout::TLayout* oLayout)> title;                             // "H1"
    std::function<void(layout::TLayout* oLayout)> folder;                            // "H1_1", "H2_2"
    std::function<void(layout::TLayout* oLayout, const std::string& cAlias)> browse;  // "H1_2", "H2_1"

    // The same filler in every leaf (the browse's alias is not passed on).
    static DemoLeafFillers Uniform(const std::function<void(layout::TLayout*)>& fill);
};

// Builds the tree on oWnd, which has no client control yet: the root becomes
// its oClient. Leaves are made and filled in this order: "H1" (title), then,
// after "H2" and its two rows, "H1_1" (folder), "H1_2" (browse "cust1"),
// "H2_1" (browse "cust2"), "H2_2" (folder). Nothing is placed until oWnd gets
// a size message.
DemoLayouts BuildDemoTree(kit::TWindow* oWnd, const DemoLeafFillers& fill);

// The named layouts of a window that BuildDemoTree built, found again from
// its client control (for code that did not keep the map, such as a test of
// MAIN). Empty when the window holds no such tree.
DemoLayouts DemoLayoutsOf(const kit::TWindow* oWnd);
