#include "demo_window/title_column.h"

#include "kit/qt/font.h"
#include "kit/qt/title.h"

double CentredTitleRow(double nNewHeight, double w) { return nNewHeight / 2 + w / 2; }

kit::ResizeBlock TitleCentring(const kit::TWindow* oWnd, kit::TTitle* oTitle, kit::TFont* oFont) {
    return [oWnd, oTitle, oFont](kit::Arg, kit::Arg, kit::Arg nNewHeight) -> kit::Value {
        if (oTitle->aText.empty() || !nNewHeight) return {};
        kit::TTitleText& first = oTitle->aText.front();
        const int w = kit::GETTEXTWIDTH(kit::WindowDC(oWnd), first.cText, oFont->hFont);
        first.nRow = CentredTitleRow(*nNewHeight, w);
        return first.nRow;
    };
}
