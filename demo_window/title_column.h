// The banner's centring in the demo's title column: the rule that keeps the
// banner's upward running text vertically centred, and the banner's resize
// callback that applies it. The column itself ("H1", 75 pixels wide) is made
// by BuildDemoTree (demo_tree.cpp); MAIN's title filler (main_procedure.cpp)
// makes the banner in it and gives it this callback.
#pragma once

#include "kit/core/types.h"

namespace kit {
class TWindow;
}  // namespace kit
namespace kit::controls {
class TFont;
class TTitle;
}  // namespace kit::controls

// The starting row of a text w pixels long, running upward, that centres it
// in a banner nNewHeight pixels high: nNewHeight / 2 + w / 2, unrounded.
double CentredTitleRow(double nNewHeight, double w);

// The banner's resize callback: measures the text of the banner's first row
// in oFont on oWnd's drawing context, stores the centred row in that row and
// returns it. Without a first row or a height it changes nothing and returns
// nothing.
kit::ResizeBlock TitleCentring(const kit::TWindow* oWnd, kit::controls::TTitle* oTitle, kit::controls::TFont* oFont);
