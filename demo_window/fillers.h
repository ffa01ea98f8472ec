// The procedures that fill a leaf of the demo's layout tree.
#pragma once

#include <string>

namespace layout { class TLayout; }

// Fills the leaf with a tabbed folder whose first page carries two edit fields.
void FDX(layout::TLayout* oLayout);
// Opens the customer table under cAlias and fills the leaf with a browse of it.
void BRWME(layout::TLayout* oLayout, const std::string& cAlias);
