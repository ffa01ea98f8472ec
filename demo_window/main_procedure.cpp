#include "demo_window/main_procedure.h"

#include <map>
#include <memory>
#include <string>

#include "demo_window/fillers.h"
#include "demo_window/title_column.h"
#include "kit/core/callstack.h"
#include "kit/core/window.h"
#include "kit/qt/font.h"
#include "kit/qt/title.h"
#include "layout_engine/layout.h"

using layout::TLayout;

void MAIN() {
    kit::CallFrame frame("MAIN");  // for error reports

    // 1. The named layouts.
    std::map<std::string, TLayout*> hLayouts;

    // 2. The title font: turned a quarter turn, so the title runs upward.
    kit::TFont* oFont = kit::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);

    // 3. The main window, hidden until Activate.
    auto oWnd = std::make_unique<kit::TWindow>();
    oWnd->New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
              nullptr, {}, true, true, true, true, false, {}, "oWnd");

    // 4. The tree of layouts, each leaf filled right after it is made.
    hLayouts["MAIN"] = (new TLayout)->New(oWnd.get());
    hLayouts["H1"] = hLayouts["MAIN"]->addHLayout(75);
    kit::TTitle* oTitle = (new kit::TTitle)->New(hLayouts["H1"], 0, 0, 60, 460, {}, true, {}, {}, {},
                                                 {}, {}, {}, {}, "TOPLEFT", 5);
    hLayouts["H1"]->oClient = oTitle;
    oTitle->bResized = TitleCentring(oWnd.get(), oTitle, oFont);
    oTitle->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::GETSTOCKOBJECT(8), {}, oFont);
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
