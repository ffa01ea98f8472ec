/*
 * Keeps the banner's upward text centred: the resize callback measures the first text row in the
 * banner's font and stores the row that CentredTitleRow derives from the new height.
 */
#include "demo_window/title_column.h"

#include "controls/font.h"
#include "controls/title.h"

double CentredTitleRow(double nNewHeight, double w) { return nNewHeight / 2 + w / 2; }

kit::ResizeBlock TitleCentring(const kit::TWindow* oWnd, kit::controls::TTitle* oTitle, kit::controls::TFont* oFont) {
    return [oWnd, oTitle, oFont](kit::Arg, kit::Arg, kit::Arg nNewHeight) -> kit::Value {
        if (oTitle->aText.empty() || !nNewHeight) return {};
        kit::controls::TTitleText& first = oTitle->aText.front();
        const int w = kit::controls::GETTEXTWIDTH(kit::controls::WindowDC(oWnd), first.cText, oFont->hFont);
        // A height of 460 and a width of 200 give row 330.
        first.nRow = CentredTitleRow(*nNewHeight, w);
        return first.nRow;
    };
}
