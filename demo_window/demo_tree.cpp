#include "demo_window/demo_tree.h"

#include "kit/core/window.h"
#include "layout_engine/layout.h"

using layout::TLayout;

DemoLeafFillers DemoLeafFillers::Uniform(const std::function<void(TLayout*)>& fill) {
    return {fill, fill, [fill](TLayout* oLayout, const std::string&) { fill(oLayout); }};
}

DemoLayouts BuildDemoTree(kit::TWindow* oWnd, const DemoLeafFillers& fill) {
    // The contents of a leaf are created before the next layout, so windows
    // and control ids come in the order of this list.
    DemoLayouts hLayouts;
    hLayouts["MAIN"] = (new TLayout)->New(oWnd);

    // The title column, 75 pixels wide: the title filler puts the banner in
    // it (MAIN's keeps it centred with demo_window/title_column.h).
    hLayouts["H1"] = hLayouts["MAIN"]->addHLayout(75);
    if (fill.title) fill.title(hLayouts["H1"]);

    hLayouts["H2"] = hLayouts["MAIN"]->addHLayout();
    hLayouts["H2"]->addVLayout();
    hLayouts["H2"]->addVLayout();

    hLayouts["H1_1"] = hLayouts["H2"]->aVLayout[0]->addHLayout();
    if (fill.folder) fill.folder(hLayouts["H1_1"]);
    hLayouts["H1_2"] = hLayouts["H2"]->aVLayout[0]->addHLayout();
    if (fill.browse) fill.browse(hLayouts["H1_2"], "cust1");
    hLayouts["H2_1"] = hLayouts["H2"]->aVLayout[1]->addHLayout();
    if (fill.browse) fill.browse(hLayouts["H2_1"], "cust2");
    hLayouts["H2_2"] = hLayouts["H2"]->aVLayout[1]->addHLayout();
    if (fill.folder) fill.folder(hLayouts["H2_2"]);
    return hLayouts;
}

// Reads the shape that BuildDemoTree makes; the demo tree's model test checks
// that the two agree.
DemoLayouts DemoLayoutsOf(const kit::TWindow* oWnd) {
    auto* root = dynamic_cast<TLayout*>(oWnd->oClient);
    if (!root || root->aHLayout.size() != 2) return {};
    TLayout* h2 = root->aHLayout[1];
    if (h2->aVLayout.size() != 2) return {};
    for (const TLayout* row : h2->aVLayout)
        if (row->aHLayout.size() != 2) return {};
    return {{"MAIN", root},
            {"H1", root->aHLayout[0]},
            {"H2", h2},
            {"H1_1", h2->aVLayout[0]->aHLayout[0]},
            {"H1_2", h2->aVLayout[0]->aHLayout[1]},
            {"H2_1", h2->aVLayout[1]->aHLayout[0]},
            {"H2_2", h2->aVLayout[1]->aHLayout[1]}};
}
