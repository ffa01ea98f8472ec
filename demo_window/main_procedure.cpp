#include "demo_window/main_procedure.h"

#include <map>
#include <memory>
#include <string>

#include "demo_window/fillers.h"
#include "kit/core/window.h"
#include "layout_engine/layout.h"

using layout::TLayout;

void MAIN() {
    // 1. The named layouts.
    std::map<std::string, TLayout*> hLayouts;

    // 2. (The title font oFont is created here.)

    // 3. The main window, hidden until Activate.
    auto oWnd = std::make_unique<kit::TWindow>();
    oWnd->New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
              nullptr, {}, true, true, true, true, false, {}, "oWnd");

    // 4. The tree of layouts, each leaf filled right after it is made.
    hLayouts["MAIN"] = (new TLayout)->New(oWnd.get());
    hLayouts["H1"] = hLayouts["MAIN"]->addHLayout(75);
    // (The title banner oTitle comes here, in hLayouts["H1"].)
    hLayouts["H2"] = hLayouts["MAIN"]->addHLayout();
    hLayouts["H2"]->addVLayout();
    hLayouts["H2"]->addVLayout();
    hLayouts["H1_1"] = hLayouts["H2"]->aVLayout[0]->addHLayout();
    FDX(hLayouts["H1_1"]);
    hLayouts["H1_2"] = hLayouts["H2"]->aVLayout[0]->addHLayout();
    BRWME(hLayouts["H1_2"], "cust1");
    hLayouts["H2_1"] = hLayouts["H2"]->aVLayout[1]->addHLayout();
    BRWME(hLayouts["H2_1"], "cust2");
    hLayouts["H2_2"] = hLayouts["H2"]->aVLayout[1]->addHLayout();
    FDX(hLayouts["H2_2"]);

    // 5. Run the window until it is closed; Activate stores nothing new.
    oWnd->Activate({}, oWnd->bLClicked, oWnd->bRClicked, oWnd->bMoved, oWnd->bResized,
                   oWnd->bPainted, oWnd->bKeyDown, oWnd->bInit, {}, {}, {}, {}, {}, {}, {}, {}, {},
                   {}, oWnd->bLButtonUp);

    // 6. Return: the window tree goes with oWnd.
}
