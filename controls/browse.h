// The table browse: a grid over a work area of the table layer, bound by
// alias, one column per field, rows read on demand.
#pragma once

#include <QFont>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/row_selection.h"
#include "kit/core/window.h"

namespace table { class TWorkArea; }

namespace kit::controls {

class BrowseWidget;

// Colours of a highlighted row: text on a solid background, or on a gradient
// that runs from the top of the row (nClrBack) to its bottom (nClrBackBottom).
struct TRowColors {
    Color nClrText = 0x000000;
    Color nClrBack = 0xFFFFFF;
    std::optional<Color> nClrBackBottom;
    bool IsGradient() const { return nClrBackBottom.has_value(); }
    friend bool operator==(const TRowColors&, const TRowColors&) = default;
};
using RowColorsBlock = std::function<TRowColors()>;

struct TXBrwColumn {
    std::string cHeader;
    int nFieldPos = -1;                      // 0-based field of the work area, or -1
    std::function<std::string()> bEditValue; // the caller's value, read on the current record
    int nWidth = 0;                          // pixels; 0 until the window exists
    bool lRight = false;                     // right-aligned data
    int nEditType = 0;                       // 0: not editable (this browse never edits)
};

class TXBrowse : public TControl {
public:
    using Block = std::function<void()>;

    static constexpr int WS_TABSTOP = 0x00010000;
    static constexpr int WS_BORDER = 0x00800000;

    TXBrowse();
    ~TXBrowse() override;

    bool ISKINDOF(std::string_view cName) const override;

    // Binds the browse to the work area of that alias (kept in upper case).
    // A text that names no open work area binds nothing; returns whether it
    // bound. With lAddCols, one column per field, in field order, headed by
    // the field name.
    bool SetAlias(const std::string& cAliasName, bool lAddCols);

    // Creates the window at the kept rectangle: one control id, the scroll
    // bars, the binding completed (no data source and no open table in the
    // current work area: one empty column "A" and no rows), the marquee
    // style's colours and first selection. A second call does nothing.
    void CreateFromCode();

    // --- rows ------------------------------------------------------------------
    // The bound work area (nullptr when none or when it has been closed).
    table::TWorkArea* Area() const;
    // Rows shown: the table's records in stored order (or aRecords).
    std::uint32_t RowCount() const;
    std::uint32_t RecordOfRow(std::uint32_t nRow) const;
    // The 0-based row of the work area's current record, if it is shown.
    std::optional<std::uint32_t> CurrentRow() const;
    // Whether row nRow is drawn highlighted: a selected row with a multiple
    // selection, the current row without.
    bool IsRowSelected(std::uint32_t nRow) const;
    bool MultiSelect() const;
    // The text of column nCol for row nRow. A field's text is read bounded to
    // its first nMaxChars characters (a C, V or memo field; see
    // table::TDbfFile::FieldText); the caller's closure gives its text whole.
    std::string CellText(std::uint32_t nRow, std::size_t nCol) const;
    void CellText(std::uint32_t nRow, std::size_t nCol, std::string& out, std::size_t nMaxChars) const;

    // --- what the user does (the widget's mouse and keys end here) -------------
    // A click on a row: plain, with Ctrl (toggle), with Shift (range).
    void ClickRow(std::uint32_t nRow, bool lCtrl, bool lShift);
    // Moves the current row by nDelta rows (clamped); with lShift the rows
    // passed are added to the selection, otherwise the new row is the only one.
    void MoveRows(long long nDelta, bool lShift);
    void GoTop(bool lShift = false);
    void GoBottom(bool lShift = false);
    // Rows per page (the rows the window shows whole; 10 for a model window).
    int RowsPerPage() const;
    // Repaints every visible row.
    void Refresh();

    // --- members -----------------------------------------------------------------
    std::string cAlias;                  // upper case; "" when unbound
    std::vector<TXBrwColumn> aCols;
    int nMarqueeStyle = 2;
    std::optional<bool> lMultiSelect;    // empty: true for marquee styles 6 and 7
    TRowSelection aSelected;             // the selected rows (0-based)
    std::optional<std::vector<std::uint32_t>> aRecords;  // the records to show; empty: all
    RowColorsBlock bClrSel;              // highlight without the keyboard focus
    RowColorsBlock bClrSelFocus;         // highlight with the keyboard focus
    Block bChange;                       // after a change of row
    MouseBlock bLDblClick;
    ValidBlock bWhen;
    std::optional<QFont> oFont;
    std::optional<Color> nClrFore, nClrBack;
    std::string cMsg;
    bool lUpdate = false;
    bool lDesign = false;
    bool lAutoSort = false;
    bool lFooter = false;                // kept; this grid draws no footer
    bool lFastEdit = false;              // kept; this grid never edits
    bool lGridLines = false;
    bool lTransparent = false;
    bool lRecordSelector = true;

protected:
    std::unique_ptr<WindowPeer> CreatePeer() override;

private:
    BrowseWidget* Widget() const;
    void GoToRow(std::uint32_t nRow);
    void SelectOnly(std::uint32_t nRow);
    void AddToSelection(std::uint32_t nFromRow, std::uint32_t nToRow);
    void RemoveFromSelection(std::uint32_t nRow);
    // The last selected row still selected: the anchor of a Shift range.
    std::optional<std::uint32_t> LastSelected() const;
    std::optional<std::uint32_t> RowOfRecord(std::uint32_t nRec) const;

    // The selections since the last SelectOnly, oldest first, each the rows
    // selected from nFirst towards nLast. The last entry always has a row
    // still selected (RemoveFromSelection keeps it so); it holds at most one
    // entry per step of the user, whatever the table's size.
    std::vector<TRowSelection::TRange> aSelectedOrder_;
};

// Creates a browse on oWnd without a window (CreateFromCode makes it). The 40
// positions, in order; an absent one takes the kit's default. Until its window
// is created the browse belongs to the caller.
TXBrowse* XBROWSENEW(
    TWindow* oWnd,                                           // 1  parent
    std::optional<int> nTop,                                 // 2
    std::optional<int> nLeft,                                // 3
    std::optional<int> nWidth,                               // 4  <= 0: margin at the parent's right
    std::optional<int> nHeight,                              // 5  <= 0: margin at the parent's bottom
    std::optional<std::vector<std::function<std::string()>>> aValues,  // 6
    std::optional<std::vector<std::string>> aHeaders,        // 7
    std::optional<std::vector<int>> aColSizes,               // 8
    TXBrowse::Block bChange,                                 // 9
    MouseBlock bLDblClick,                                   // 10
    MouseBlock bRClick,                                      // 11
    std::optional<QFont> oFont,                              // 12
    std::optional<int> oCursor,                              // 13 (Qt::CursorShape)
    std::optional<Color> nClrFore,                           // 14
    std::optional<Color> nClrBack,                           // 15
    std::optional<std::string> cMsg,                         // 16
    std::optional<bool> lUpdate,                             // 17
    std::optional<std::string> uDataSrc,                     // 18 alias text
    ValidBlock bWhen,                                        // 19
    std::optional<bool> lDesign,                             // 20
    ValidBlock bValid,                                       // 21
    std::optional<bool> lPixel,                              // 22
    std::optional<int> nResId,                               // 23
    std::optional<bool> lAutoSort,                           // 24
    std::optional<bool> lAddCols,                            // 25
    std::optional<std::vector<std::string>> aPictures,       // 26
    std::optional<std::vector<std::string>> aColFields,      // 27 field names to add as columns
    std::optional<std::vector<int>> aJustify,                // 28 0 left, 1 right
    std::optional<std::vector<std::string>> aSortOrders,     // 29
    std::optional<bool> lFooter,                             // 30
    std::optional<bool> lFastEdit,                           // 31
    std::optional<bool> lCellStyle,                          // 32 true: marquee style 3
    std::optional<bool> lLines,                              // 33 grid lines
    std::optional<std::vector<std::uint32_t>> aRows,         // 34 records to show
    std::optional<Color> uBack,                              // 35
    std::optional<int> nBackMode,                            // 36
    std::optional<std::string> cClass,                       // 37 only "TXBrowse"
    std::optional<bool> lTransparent,                        // 38
    std::optional<bool> lNoBorder,                           // 39
    std::optional<std::string> cVarName);                    // 40

}  // namespace kit::controls
