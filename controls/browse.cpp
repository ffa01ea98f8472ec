/*
 * Provides a grid control that shows either the fields of an open work area, found by its alias,
 * or the text of caller closures, one column each. Rows map to records one to one (row 0 is record
 * 1), or through the caller's aRecords list when one is given. A selection set, plus the list of
 * ranges in the order they were added, gives shift-clicks their anchor. Clicks and key moves turn
 * into GoToRow, which moves the area's record pointer, scrolls the BrowseWidget and schedules a
 * repaint. XBROWSENEW stores the rectangle, columns and settings; CreateFromCode must follow once
 * the parent has a window, and it creates the widget, fills in the binding, the columns and the
 * marquee colours.
 */
#include "controls/browse.h"

#include <algorithm>

#include "controls/browse_widget.h"
#include "kit/core/window_system.h"
#include "kit/qt/widget_peer.h"
#include "table/workarea.h"

namespace kit::controls {

namespace {

// Text rows and columns of a browse placed in cells instead of pixels.
constexpr int kRowPixels = 14;
// With text positions, row 2 and column 5 become top 28 and left 40 pixels.
constexpr int kColPixels = 8;

// The highlight of marquee style 7: black text on a light-blue band.
const TRowColors kGradient{0x000000, 0xDCEBFC, 0xC1DBFC};

// The column of a field: headed by the field's name, numbers on the right.
TXBrwColumn FieldColumn(const table::TWorkArea& area, std::size_t nPos) {
    // Setting nFieldPos makes CellText read the field directly from the area, never through a
    // closure.
    TXBrwColumn col;
    col.cHeader = area.Field(nPos).cName;
    col.nFieldPos = static_cast<int>(nPos);
    col.lRight = table::FieldShape(area.Field(nPos)).lRight;
    return col;
}

}  // namespace

TXBrowse::TXBrowse() {
    // WS_BORDER is on by default: XBROWSENEW clears it for lNoBorder, and CreateFromCode turns it
    // into the widget's frame shape.
    nStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
    // The kit's standard highlight (marquee style 2).
    bClrSelFocus = [] { return TRowColors{0xFFFFFF, 0x3399FF, std::nullopt}; };
    // Neither default has a third colour, so neither is a gradient, and marquee style 7 replaces
    // both in CreateFromCode.
    bClrSel = [] { return TRowColors{0x000000, 0xC0C0C0, std::nullopt}; };
}

TXBrowse::~TXBrowse() {
    // Detach is called on the widget, if there is one, while the control's members still exist.
    if (BrowseWidget* w = Widget()) w->Detach();
}

// Matches its own class name through SameName first, then asks the base class for the rest of the
// chain.
bool TXBrowse::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TXBROWSE") || TControl::ISKINDOF(cName);
}

BrowseWidget* TXBrowse::Widget() const {
    // Null before CreatePeer, or when the peer's widget is not a BrowseWidget, so every caller
    // checks the result.
    return qobject_cast<BrowseWidget*>(qt::WidgetOf(this));
}

std::unique_ptr<WindowPeer> TXBrowse::CreatePeer() {
    // The widget is created under the parent's widget and shown as soon as it exists.
    return qt::ChildPeer(oWnd, [this](QWidget* parent) {
        auto* w = new BrowseWidget(parent, this);
        w->show();
        return w;
    });
}

// Returns false and changes nothing when no open area has the alias. cAlias keeps the area's own
// spelling of the alias. Field columns are appended after any existing ones, so a second call with
// lAddCols adds them again.
bool TXBrowse::SetAlias(const std::string& cAliasName, bool lAddCols) {
    table::TWorkArea* area = table::FindArea(cAliasName);
    if (!area) return false;
    cAlias = area->Alias();
    if (lAddCols) {
        for (std::size_t i = 0; i < area->FCount(); ++i) aCols.push_back(FieldColumn(*area, i));
    }
    return true;
}

void TXBrowse::CreateFromCode() {
    // Does nothing when the control already exists or the parent has no window yet, so it can be
    // called again after the parent is created.
    if (HasWindow() || !oWnd || !oWnd->HasWindow()) return;

    // The scroll bar styles must be in nStyle before CreateControl uses it.
    nStyle |= WS_VSCROLL | WS_HSCROLL;
    CreateControl(rect_);

    // The binding: a browse without a data source takes the current work area.
    if (cAlias.empty()) {
        // The current area gives a column per field only when the caller supplied no columns;
        // caller columns stay as they are.
        const std::string current = table::ALIAS();
        if (!current.empty()) SetAlias(current, aCols.empty());
    }
    // A single column headed "A" with empty text, so the widget always has at least one column.
    if (cAlias.empty() && aCols.empty()) {
        TXBrwColumn col;
        col.cHeader = "A";
        col.bEditValue = [] { return std::string(); };
        aCols.push_back(std::move(col));
    }

    // The marquee style's colours and first selection.
    if (!lMultiSelect) lMultiSelect = nMarqueeStyle == 6 || nMarqueeStyle == 7;
    // Under style 7, gradients the caller gave for both states are kept. Otherwise both states use
    // kGradient, and bClrSel becomes a copy of the same closure. Styles 6 and 7 switch on
    // multiselection only when lMultiSelect was left unset.
    if (nMarqueeStyle == 7) {
        const bool focusGradient = bClrSelFocus && bClrSelFocus().IsGradient();
        const bool plainGradient = bClrSel && bClrSel().IsGradient();
        if (!focusGradient || !plainGradient) {
            bClrSelFocus = [] { return kGradient; };
            bClrSel = bClrSelFocus;
        }
    }
    // The selection restarts as the current row alone, or stays empty when there is no current
    // row.
    aSelected.Clear();
    aSelectedOrder_.clear();
    if (auto row = CurrentRow()) SelectOnly(*row);

    if (BrowseWidget* w = Widget()) {
        // The widget settings come after the binding and the columns, so Rebuild sees the final
        // column list.
        w->setFrameShape((nStyle & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        if (oFont) w->setFont(*oFont);
        if (!cMsg.empty()) w->setStatusTip(QString::fromStdString(cMsg));
        if (bWhen) w->setEnabled(bWhen());
        w->Rebuild();
    }
}

// --- rows --------------------------------------------------------------------

table::TWorkArea* TXBrowse::Area() const { return cAlias.empty() ? nullptr : table::FindArea(cAlias); }

// 0 whenever there is no area, even with aRecords; otherwise the list's length, or the area's
// LastRec.
std::uint32_t TXBrowse::RowCount() const {
    const table::TWorkArea* area = Area();
    if (!area) return 0;
    if (aRecords) return static_cast<std::uint32_t>(aRecords->size());
    return area->LastRec();
}

// Without a list, row 0 is record 1. With aRecords {7, 3}, row 1 gives record 3 and row 2 gives 0.
std::uint32_t TXBrowse::RecordOfRow(std::uint32_t nRow) const {
    if (aRecords) return nRow < aRecords->size() ? (*aRecords)[nRow] : 0;
    return nRow + 1;
}

// A linear search that finds the first row holding the record when aRecords repeats one. Without a
// list, record 5 is row 4 as long as 5 is within RowCount.
std::optional<std::uint32_t> TXBrowse::RowOfRecord(std::uint32_t nRec) const {
    if (aRecords) {
        auto it = std::find(aRecords->begin(), aRecords->end(), nRec);
        if (it == aRecords->end()) return std::nullopt;
        return static_cast<std::uint32_t>(it - aRecords->begin());
    }
    if (nRec >= 1 && nRec <= RowCount()) return nRec - 1;
    return std::nullopt;
}

// Empty when the area's current record does not appear in aRecords.
std::optional<std::uint32_t> TXBrowse::CurrentRow() const {
    const table::TWorkArea* area = Area();
    if (!area || RowCount() == 0) return std::nullopt;
    return RowOfRecord(area->RecNo());
}

bool TXBrowse::MultiSelect() const { return lMultiSelect.value_or(false); }

// In single selection the set is not consulted: only the current row counts as selected.
bool TXBrowse::IsRowSelected(std::uint32_t nRow) const {
    if (MultiSelect()) return aSelected.Contains(nRow);
    return CurrentRow() == nRow;
}

std::string TXBrowse::CellText(std::uint32_t nRow, std::size_t nCol) const {
    std::string s;
    // SIZE_MAX puts no limit on the length of the text.
    CellText(nRow, nCol, s, SIZE_MAX);
    return s;
}

void TXBrowse::CellText(std::uint32_t nRow, std::size_t nCol, std::string& out, std::size_t nMaxChars) const {
    // out is cleared first, so every early return leaves empty text.
    out.clear();
    if (nCol >= aCols.size()) return;
    const TXBrwColumn& col = aCols[nCol];
    table::TWorkArea* area = Area();
    const std::uint32_t rec = RecordOfRow(nRow);
    if (col.nFieldPos >= 0) {
        // Field columns read the row's record through FieldTextAt without moving the area's record
        // pointer.
        if (area) area->FieldTextAt(rec, static_cast<std::size_t>(col.nFieldPos), out, nMaxChars);
        return;
    }
    if (!col.bEditValue) return;
    if (!area) {
        out = col.bEditValue();
        return;
    }
    // The caller's closure reads the current record: put the area on the row
    // for the call and back afterwards.
    const std::uint32_t saved = area->RecNo();
    // The area moves to the row's record for the closure and then goes back to the saved record,
    // so the record pointer seen after the call is unchanged.
    area->GoTo(rec);
    out = col.bEditValue();
    area->GoTo(saved);
}

// --- selection and movement ----------------------------------------------------

void TXBrowse::SelectOnly(std::uint32_t nRow) {
    // The set and the order list both restart with the single row.
    aSelected.Clear();
    aSelected.Add(nRow, nRow);
    aSelectedOrder_.assign(1, {nRow, nRow});
}

void TXBrowse::AddToSelection(std::uint32_t nFromRow, std::uint32_t nToRow) {
    // The order list keeps the range as it was given, so LastSelected can later pick a row from
    // the latest addition.
    aSelected.Add(nFromRow, nToRow);
    aSelectedOrder_.push_back({nFromRow, nToRow});
}

void TXBrowse::RemoveFromSelection(std::uint32_t nRow) {
    aSelected.Remove(nRow);
    // An entry whose rows are all out again never answers LastSelected (no
    // row comes back without a new entry): drop such entries from the end.
    while (!aSelectedOrder_.empty() &&
           !aSelected.NearestTo(aSelectedOrder_.back().nFirst, aSelectedOrder_.back().nLast))
        aSelectedOrder_.pop_back();
}

// Returns a row that is still selected within the most recently added range, chosen by NearestTo;
// empty when no range is left.
std::optional<std::uint32_t> TXBrowse::LastSelected() const {
    if (aSelectedOrder_.empty()) return std::nullopt;
    const TRowSelection::TRange& r = aSelectedOrder_.back();
    return aSelected.NearestTo(r.nFirst, r.nLast);
}

void TXBrowse::GoToRow(std::uint32_t nRow) {
    table::TWorkArea* area = Area();
    if (!area) return;
    // bChange runs only when the record pointer actually moved, so going to the current row again
    // does not fire it.
    const std::uint32_t before = area->RecNo();
    area->GoTo(RecordOfRow(nRow));
    if (BrowseWidget* w = Widget()) w->EnsureVisible(nRow);
    if (area->RecNo() != before && bChange) bChange();
}

void TXBrowse::ClickRow(std::uint32_t nRow, bool lCtrl, bool lShift) {
    // Rows past the end are ignored, and so is every row when there are none.
    if (nRow >= RowCount()) return;
    const auto before = CurrentRow();
    // A plain click, or any click in single selection, selects only that row. Ctrl toggles the
    // row. Shift extends from an anchor: the last selected row, else the row that was current
    // before the click, else the clicked row. With anchor 3, a shift-click on 8 adds the range 3
    // to 8.
    if (!MultiSelect() || (!lCtrl && !lShift)) {
        SelectOnly(nRow);
    } else if (lCtrl) {
        if (aSelected.Contains(nRow))
            RemoveFromSelection(nRow);
        else
            AddToSelection(nRow, nRow);
    } else {
        std::optional<std::uint32_t> anchor = LastSelected();
        if (!anchor) anchor = before;
        AddToSelection(anchor.value_or(nRow), nRow);
    }
    GoToRow(nRow);
    Refresh();
}

// The target is clamped to the rows. With 100 rows, current row 95 and a delta of +10, it moves to
// 99; without a current row it counts from row 0.
void TXBrowse::MoveRows(long long nDelta, bool lShift) {
    const std::uint32_t rows = RowCount();
    if (rows == 0) return;
    const auto current = CurrentRow();
    const long long from = current ? *current : 0;
    const auto to = static_cast<std::uint32_t>(std::clamp<long long>(from + nDelta, 0, rows - 1));
    if (MultiSelect() && lShift)
        AddToSelection(static_cast<std::uint32_t>(from), to);
    else
        SelectOnly(to);
    GoToRow(to);
    Refresh();
}

// A delta of minus RowCount always clamps to row 0, and GoBottom's plus RowCount clamps to the
// last row.
void TXBrowse::GoTop(bool lShift) { MoveRows(-static_cast<long long>(RowCount()), lShift); }

void TXBrowse::GoBottom(bool lShift) { MoveRows(RowCount(), lShift); }

// At least 1 with a widget, and 10 before the widget exists.
int TXBrowse::RowsPerPage() const {
    if (BrowseWidget* w = Widget()) return std::max(1, w->RowsPerPage());
    return 10;
}

void TXBrowse::Refresh() {
    // Only schedules a repaint of the viewport; the painting happens later in the event loop.
    if (BrowseWidget* w = Widget()) w->viewport()->update();
}

// --- XBROWSENEW ----------------------------------------------------------------

namespace {

// Keeps the rectangle for CreateFromCode: positions in pixels, or in text rows
// and columns; a width or height of zero or less is a margin at the parent's
// right or bottom edge.
void KeepRect(TXBrowse& oBrw, std::optional<int> nTop, std::optional<int> nLeft, std::optional<int> nWidth,
              std::optional<int> nHeight, bool lPixel) {
    // With lPixel false, nTop 2, nLeft 5, no width and a parent 600 wide, left is 40 and right is
    // 599, giving a width of 560. A width of -10 puts right at 589, and a width of 100 puts it at
    // 139.
    int top = nTop.value_or(0);
    int left = nLeft.value_or(0);
    if (!lPixel) {
        top *= kRowPixels;
        left *= kColPixels;
    }
    // The parent's client size is read once here, so a later resize of the parent does not change
    // the stored rectangle.
    const Size parent = oBrw.oWnd ? oBrw.oWnd->ClientSize() : Size{};
    const int width = nWidth.value_or(0);
    const int height = nHeight.value_or(0);
    // Only top and left are scaled to text cells: a positive width or height is always taken in
    // pixels.
    const int right = width > 0 ? left + width - 1 : parent.width - 1 + width;
    const int bottom = height > 0 ? top + height - 1 : parent.height - 1 + height;
    oBrw.SetTop(top);
    oBrw.SetLeft(left);
    oBrw.SetWidth(right - left + 1);
    oBrw.SetHeight(bottom - top + 1);
    oBrw.nRight = right;
    oBrw.nBottom = bottom;
}

// The caller's columns: one per value closure, with its header, width and
// alignment where given.
void AddCallerColumns(TXBrowse& oBrw, const std::vector<std::function<std::string()>>& aValues,
                      const std::optional<std::vector<std::string>>& aHeaders,
                      const std::optional<std::vector<int>>& aColSizes, const std::optional<std::vector<int>>& aJustify) {
    // When the headers, sizes or justify arrays are shorter than aValues, the remaining columns
    // keep their defaults. A justify value of 1 means right alignment.
    for (std::size_t i = 0; i < aValues.size(); ++i) {
        TXBrwColumn col;
        col.bEditValue = aValues[i];
        if (aHeaders && i < aHeaders->size()) col.cHeader = (*aHeaders)[i];
        if (aColSizes && i < aColSizes->size()) col.nWidth = (*aColSizes)[i];
        if (aJustify && i < aJustify->size()) col.lRight = (*aJustify)[i] == 1;
        oBrw.aCols.push_back(std::move(col));
    }
}

// The data source: an alias text that names an open work area, with a column
// for each of the named fields, or for every field with lAddCols.
void BindDataSource(TXBrowse& oBrw, const std::string& uDataSrc, bool lAddCols,
                    const std::optional<std::vector<std::string>>& aColFields) {
    // Nothing is added when the alias names no open area. Named fields replace lAddCols and are
    // appended after any caller columns; names the area does not have are skipped.
    if (!oBrw.SetAlias(uDataSrc, lAddCols && !aColFields) || !aColFields) return;
    const table::TWorkArea* area = oBrw.Area();
    for (const std::string& name : *aColFields) {
        const int pos = area->FieldPos(name);
        if (pos >= 0) oBrw.aCols.push_back(FieldColumn(*area, static_cast<std::size_t>(pos)));
    }
}

}  // namespace

TXBrowse* XBROWSENEW(TWindow* oWnd, std::optional<int> nTop, std::optional<int> nLeft,
                     std::optional<int> nWidth, std::optional<int> nHeight,
                     std::optional<std::vector<std::function<std::string()>>> aValues,
                     std::optional<std::vector<std::string>> aHeaders,
                     std::optional<std::vector<int>> aColSizes, TXBrowse::Block bChange,
                     MouseBlock bLDblClick, MouseBlock bRClick, std::optional<QFont> oFont,
                     std::optional<int> /*oCursor*/, std::optional<Color> nClrFore,
                     std::optional<Color> nClrBack, std::optional<std::string> cMsg,
                     std::optional<bool> lUpdate, std::optional<std::string> uDataSrc,
                     ValidBlock bWhen, std::optional<bool> lDesign, ValidBlock bValid,
                     std::optional<bool> lPixel, std::optional<int> /*nResId*/,
                     std::optional<bool> lAutoSort, std::optional<bool> lAddCols,
                     std::optional<std::vector<std::string>> /*aPictures*/,
                     std::optional<std::vector<std::string>> aColFields,
                     std::optional<std::vector<int>> aJustify,
                     std::optional<std::vector<std::string>> /*aSortOrders*/,
                     std::optional<bool> lFooter, std::optional<bool> lFastEdit,
                     std::optional<bool> lCellStyle, std::optional<bool> lLines,
                     std::optional<std::vector<std::uint32_t>> aRows, std::optional<Color> uBack,
                     std::optional<int> /*nBackMode*/, std::optional<std::string> /*cClass*/,
                     std::optional<bool> lTransparent, std::optional<bool> lNoBorder,
                     std::optional<std::string> cVarName) {
    // oWnd is set before KeepRect, because KeepRect reads the parent's size. Caller columns come
    // before data-source columns, and aRecords is set before the binding.
    auto* oBrw = new TXBrowse;
    oBrw->oWnd = oWnd;
    KeepRect(*oBrw, nTop, nLeft, nWidth, nHeight, lPixel.value_or(false));
    if (aValues) AddCallerColumns(*oBrw, *aValues, aHeaders, aColSizes, aJustify);
    if (aRows) oBrw->aRecords = std::move(*aRows);
    if (uDataSrc) BindDataSource(*oBrw, *uDataSrc, lAddCols.value_or(false), aColFields);

    // The blocks, colours and flags, as given.
    oBrw->bChange = std::move(bChange);
    oBrw->bLDblClick = std::move(bLDblClick);
    oBrw->bRClicked = std::move(bRClick);
    oBrw->bWhen = std::move(bWhen);
    oBrw->bValid = std::move(bValid);
    oBrw->oFont = std::move(oFont);
    oBrw->nClrFore = nClrFore;
    // uBack takes precedence over nClrBack when both are given.
    oBrw->nClrBack = uBack ? uBack : nClrBack;
    oBrw->cMsg = cMsg.value_or("");
    oBrw->lUpdate = lUpdate.value_or(false);
    oBrw->lDesign = lDesign.value_or(false);
    oBrw->lAutoSort = lAutoSort.value_or(false);
    oBrw->lFooter = lFooter.value_or(false);
    oBrw->lFastEdit = lFastEdit.value_or(false);
    oBrw->lGridLines = lLines.value_or(false);
    oBrw->lTransparent = lTransparent.value_or(false);
    // lCellStyle sets marquee style 3; without it the style keeps its default value.
    if (lCellStyle.value_or(false)) oBrw->nMarqueeStyle = 3;
    if (lNoBorder.value_or(false)) oBrw->nStyle &= ~TXBrowse::WS_BORDER;
    oBrw->cVarName = cVarName.value_or("");
    return oBrw;
}

}  // namespace kit::controls
