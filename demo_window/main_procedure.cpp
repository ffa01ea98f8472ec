#include "demo_window/main_procedure.h"

#include <memory>
#include <string>

#include "controls/font.h"
#include "controls/title.h"
#include "demo_window/demo_tree.h"
#include "demo_window/fillers.h"
#include "demo_window/title_column.h"
#include "kit/core/callstack.h"
#include "kit/core/window.h"
#include "layout_engine/layout.h"

using layout::TLayout;

void MAIN() {
    kit::CallFrame frame("MAIN");  // for error reports

    // The title font, turned a quarter turn so that the title runs upward. It
    // exists before the banner's text row and resize callback refer to it.
    kit::controls::TFont* oFont = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);

    // The main window, hidden until Activate: the whole tree is built before
    // the first showing lays it out in one pass.
    auto oWnd = std::make_unique<kit::TWindow>();
    oWnd->New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
              nullptr, {}, true, true, true, true, false, {}, "oWnd");

    // The banner in the fixed column, centred again whenever its height
    // changes; the folders and the browses of the customer table in the leaves.
    DemoLeafFillers fill;
    fill.title = [&](TLayout* oLayout) {
        kit::controls::TTitle* oTitle = (new kit::controls::TTitle)->New(oLayout, 0, 0, 60, 460, {}, true, {}, {}, {}, {},
                                                     {}, {}, {}, "TOPLEFT", 5);
        oLayout->oClient = oTitle;
        oTitle->bResized = TitleCentring(oWnd.get(), oTitle, oFont);
        oTitle->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, oFont);
    };
    fill.folder = FDX;
    fill.browse = BRWME;
    const DemoLayouts hLayouts = BuildDemoTree(oWnd.get(), fill);

    // Runs until the window is closed. The window's own callbacks are passed
    // back to it, so Activate changes none of them: the root layout's hook
    // stays in bResized and every later size message lays out the tree.
    oWnd->Activate({}, oWnd->bLClicked, oWnd->bRClicked, oWnd->bMoved, oWnd->bResized,
                   oWnd->bPainted, oWnd->bKeyDown, oWnd->bInit, {}, {}, {}, {}, {}, {}, {}, {}, {},
                   {}, oWnd->bLButtonUp);

    // The objects of the window tree go with oWnd.
}
