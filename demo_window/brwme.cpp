#include <string>

#include "controls/browse.h"
#include "demo_window/fillers.h"
#include "kit/core/callstack.h"
#include "layout_engine/layout.h"
#include "table/workarea.h"

void BRWME(layout::TLayout* oLayout, const std::string& cAlias) {
    kit::CallFrame frame("BRWME");  // for error reports

    // A new work area on the customer table, shared, read-write. The result
    // is not looked at: a refused open leaves the new area current and empty,
    // and the browse then shows it as such.
    table::DbUseArea(true, {}, "CUSTOMER", cAlias, true, false);

    // A browse of the current work area, one column per field, without
    // footer, grid lines or border; at (10, 10), 300 x 200 until the leaf's
    // first resize fits it.
    kit::controls::TXBrowse* oBrw = kit::controls::XBROWSENEW(
        oLayout, 10, 10, 300, 200, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false, table::ALIAS(),
        {}, false, {}, true, {}, false, true, {}, {}, {}, {}, false, false, false, false, {}, {}, {},
        {}, false, true, "oBrw");

    // Whole-row highlight with several selectable rows: set before the
    // browse's window is made, which derives the selection from it (and takes
    // the next control id).
    oBrw->nMarqueeStyle = 7;
    oBrw->CreateFromCode();

    // The kit fits the browse to the leaf from its next resize on.
    oLayout->oClient = oBrw;
}
