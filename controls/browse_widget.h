// The browse's Qt widget: painted by itself, reading only the rows it shows,
// so a table of any size opens and scrolls at the same cost.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace kit::controls {

class TXBrowse;
struct TRowColors;
struct TXBrwColumn;

class BrowseWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    BrowseWidget(QWidget* parent, TXBrowse* browse);

    // The browse goes away before its widget.
    void Detach() { browse_ = nullptr; }

    // The widths of the columns that have none, decided once (they stay
    // while the user scrolls), and the scroll ranges.
    void Rebuild();
    // Scrolls vertically, if needed, so that the row is shown whole.
    void EnsureVisible(std::uint32_t nRow);

    int HeaderHeight() const;
    int RowHeight() const;
    int SelectorWidth() const;
    int RowsPerPage() const;
    std::uint32_t FirstRow() const { return first_; }  // the top row shown
    // Shows row nRow at the top (clamped so that the last page is full).
    void SetFirstRow(std::uint64_t nRow);
    int FirstColumn() const;          // the leftmost column shown
    // Viewport rectangle of a row shown (empty when it is not shown), of the
    // cells only (without the record selector).
    QRect RowRect(std::uint32_t nRow) const;
    // Viewport rectangle of a column's header, empty when not shown.
    QRect HeaderRect(int nCol) const;

    // The most characters a cell of that width shows in this font: a cell
    // reads and draws no more of its value.
    int CellChars(int nWidth) const;

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The advances of the narrowest and the widest character a field's text
    // may hold, measured once per font.
    struct TGlyphs {
        int nNarrowest = 0;  // at least 1 once measured
        int nWidest = 0;
    };
    const TGlyphs& Glyphs() const;
    // Whether text may be wider than nWidth in column col's cells; false
    // only when it surely is not.
    bool MayBeWider(const TXBrwColumn& col, const QString& text, int nWidth) const;
    // For each column, the width of its texts: the widest text its field can
    // show, widened to the widest of its values on the first rows.
    std::vector<int> DataWidths(const QFontMetrics& fm) const;
    void UpdateScrollBars();

    // The steps of a paint. The header row returns the right edge of the
    // cells shown.
    int PaintHeader(QPainter& p);
    void PaintSelector(QPainter& p, int nY, bool lCurrent);
    void PaintHighlight(QPainter& p, const QRect& rRow, const TRowColors& colors);
    void PaintCells(QPainter& p, std::uint32_t nRow, int nY, std::string& buf);
    void PaintGridLines(QPainter& p, int nY, int nCellsRight);

    int ColumnX(int nCol) const;  // viewport x of a column's left edge (shown columns only)
    // The vertical scroll bar runs over the top rows 0..MaxFirstRow(), scaled
    // down when they are more than an int range holds.
    std::uint32_t MaxFirstRow() const;
    int BarFromRow(std::uint32_t nRow) const;
    std::uint32_t RowFromBar(int nValue) const;
    void BarAction(int nAction);

    TXBrowse* browse_;
    std::uint32_t first_ = 0;
    mutable TGlyphs glyphs_;  // not measured yet while nNarrowest is 0
};

}  // namespace kit::controls
