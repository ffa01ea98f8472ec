#include <string>

#include "demo_window/fillers.h"
#include "kit/core/callstack.h"
#include "kit/qt/browse.h"
#include "layout_engine/layout.h"
#include "table/workarea.h"

void BRWME(layout::TLayout* oLayout, const std::string& cAlias) {
    kit::CallFrame frame("BRWME");

    // 1. The customer table in a new work area, shared, read-write; the
    // result is not looked at (a failed open leaves the new area current and empty).
    table::DbUseArea(true, {}, "CUSTOMER", cAlias, true, false);

    // 2. The browse of the current work area, at (10, 10), 300 x 200, one
    // column per field, no footer, no grid lines, no border.
    kit::TXBrowse* oBrw = kit::XBROWSENEW(
        oLayout, 10, 10, 300, 200, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false, table::ALIAS(),
        {}, false, {}, true, {}, false, true, {}, {}, {}, {}, false, false, false, false, {}, {}, {},
        {}, false, true, "oBrw");

    // 3. Whole-row highlight with several selectable rows.
    oBrw->nMarqueeStyle = 7;

    // 4. The browse's window.
    oBrw->CreateFromCode();

    // 5. The kit fits the browse to the leaf from its next resize on.
    oLayout->oClient = oBrw;

    // 6. Nothing to return.
}
