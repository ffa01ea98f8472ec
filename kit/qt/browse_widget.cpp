/*
 * Draws a TXBrowse as a scrollable grid of a header row and record rows, and turns mouse and key
 * input into calls on the browse object. The vertical scroll bar's value is the top row shown and
 * the horizontal one's is the first column shown. Painting, hit-testing and the row and header
 * rectangles all derive positions from these two values, the font height and each column's nWidth.
 * Rebuild fills unset widths, and it and resizeEvent refit the scroll ranges to the viewport.
 */
#include "kit/qt/browse_widget.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "kit/qt/browse.h"
#include "kit/qt/color.h"
#include "table/workarea.h"

namespace kit::qt {

namespace {

// Characters shown for a field of a type, before the header's width counts.
int FieldChars(const table::TField& f) {
    // Fixed counts for the listed type codes; any other type shows its field length, capped at 40
    // characters.
    switch (f.cType) {
        case 'D': return 10;
        case 'T': case '@': return 19;
        case 'M': case 'G': case 'P': case 'B': return 24;
        case 'L': return 1;
        default: return static_cast<int>(std::min(f.nLen, 40u));
    }
}

}  // namespace

BrowseWidget::BrowseWidget(QWidget* parent, TXBrowse* browse)
    : QAbstractScrollArea(parent), browse_(browse) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // With both bars always on, the viewport's size does not change as rows or columns come and
    // go; a single step is one row or one column.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
}

int BrowseWidget::RowHeight() const { return fontMetrics().height() + 4; }
int BrowseWidget::HeaderHeight() const { return fontMetrics().height() + 8; }
int BrowseWidget::SelectorWidth() const { return browse_ && browse_->lRecordSelector ? 16 : 0; }

// A 16-pixel font gives a 24-pixel header and 20-pixel rows, so a 200-pixel viewport holds (200 -
// 24) / 20 = 8 whole rows.
int BrowseWidget::RowsPerPage() const {
    return std::max(0, (viewport()->height() - HeaderHeight()) / RowHeight());
}

std::uint32_t BrowseWidget::FirstRow() const {
    return static_cast<std::uint32_t>(std::max(0, verticalScrollBar()->value()));
}

int BrowseWidget::FirstColumn() const { return std::max(0, horizontalScrollBar()->value()); }

// The selector's width plus the widths of the shown columns before nCol; a column left of
// FirstColumn gets just the selector's width.
int BrowseWidget::ColumnX(int nCol) const {
    int x = SelectorWidth();
    for (int c = FirstColumn(); c < nCol; ++c) x += browse_->aCols[static_cast<std::size_t>(c)].nWidth;
    return x;
}

// Empty for a row above the first shown, past the last, or more than a page down; i equal to
// RowsPerPage still counts, the partly shown row. The width may run past the viewport.
QRect BrowseWidget::RowRect(std::uint32_t nRow) const {
    if (!browse_ || nRow < FirstRow() || nRow >= browse_->RowCount()) return {};
    const std::uint32_t i = nRow - FirstRow();
    if (i > static_cast<std::uint32_t>(RowsPerPage())) return {};
    const int y = HeaderHeight() + static_cast<int>(i) * RowHeight();
    int width = 0;
    for (std::size_t c = static_cast<std::size_t>(FirstColumn()); c < browse_->aCols.size(); ++c)
        width += browse_->aCols[c].nWidth;
    return QRect(SelectorWidth(), y, width, RowHeight());
}

QRect BrowseWidget::HeaderRect(int nCol) const {
    if (!browse_ || nCol < FirstColumn() || nCol >= static_cast<int>(browse_->aCols.size())) return {};
    return QRect(ColumnX(nCol), 0, browse_->aCols[static_cast<std::size_t>(nCol)].nWidth,
                 HeaderHeight());
}

void BrowseWidget::Rebuild() {
    if (!browse_) return;
    const QFontMetrics fm = fontMetrics();
    const table::TWorkArea* area = browse_->Area();
    for (TXBrwColumn& col : browse_->aCols) {
        // Widths already set, by the caller or an earlier Rebuild, stay as they are.
        if (col.nWidth > 0) continue;
        // 10 characters without a work area or field. E.g. 8 characters at a 7-pixel average (56)
        // against a 40-pixel header gives 56 + 12 = 68.
        int chars = 10;
        if (area && col.nFieldPos >= 0) chars = FieldChars(area->Field(static_cast<std::size_t>(col.nFieldPos)));
        const int data = chars * fm.averageCharWidth();
        const int head = fm.horizontalAdvance(QString::fromStdString(col.cHeader));
        col.nWidth = std::max(data, head) + 12;
    }
    UpdateScrollBars();
    viewport()->update();
}

void BrowseWidget::UpdateScrollBars() {
    if (!browse_) return;
    // 100 rows at 8 per page give a range of 0 to 92; fewer rows than a page give 0 to 0.
    const long long rows = browse_->RowCount();
    const int page = std::max(1, RowsPerPage());
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(rows - page, 0, INT_MAX)));

    // Sideways by whole columns: the last first column is the one from which
    // the remaining columns fit.
    const auto& cols = browse_->aCols;
    const int avail = viewport()->width() - SelectorWidth();
    // Widths 50, 80, 60 with 150 pixels free: last starts at 2 with 60, adding 80 gives 140 and
    // last becomes 1, adding 50 would exceed 150, so the range is 0 to 1.
    int last = static_cast<int>(cols.size()) - 1;
    int sum = last >= 0 ? cols[static_cast<std::size_t>(last)].nWidth : 0;
    while (last > 0 && sum + cols[static_cast<std::size_t>(last - 1)].nWidth <= avail) {
        --last;
        sum += cols[static_cast<std::size_t>(last)].nWidth;
    }
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, last));
}

// Scrolls only when needed: a row above the page becomes the top row, a row below it the bottom
// row.
void BrowseWidget::EnsureVisible(std::uint32_t nRow) {
    const int page = std::max(1, RowsPerPage());
    const std::uint32_t first = FirstRow();
    if (nRow < first)
        verticalScrollBar()->setValue(static_cast<int>(nRow));
    else if (nRow >= first + static_cast<std::uint32_t>(page))
        verticalScrollBar()->setValue(static_cast<int>(nRow) - page + 1);
}

void BrowseWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette pal = palette();
    const QColor base = browse_ && browse_->nClrBack ? ToQColor(*browse_->nClrBack) : pal.color(QPalette::Base);
    const QColor text = browse_ && browse_->nClrFore ? ToQColor(*browse_->nClrFore) : pal.color(QPalette::Text);
    p.fillRect(viewport()->rect(), base);
    // paints_ counts every paint; rowsRead_ restarts at 0 even without a browse and then counts
    // the rows this paint reads.
    ++paints_;
    rowsRead_ = 0;
    if (!browse_) return;

    const int vw = viewport()->width();
    const int headH = HeaderHeight();
    const int rowH = RowHeight();
    const int selW = SelectorWidth();
    const auto& cols = browse_->aCols;
    const int firstCol = FirstColumn();

    // The header row, the record selector's corner first.
    auto header = [&](const QRect& r, const QString& label) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.text = label;
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.position = QStyleOptionHeader::Middle;
        p.save();
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        p.restore();
    };
    if (selW > 0) header(QRect(0, 0, selW, headH), QString());
    int x = selW;
    // Headers stop at the first column starting past the viewport; cellsRight, where the last
    // drawn one ends, bounds the row highlight and grid lines.
    for (std::size_t c = static_cast<std::size_t>(firstCol); c < cols.size() && x < vw; ++c) {
        header(QRect(x, 0, cols[c].nWidth, headH), QString::fromStdString(cols[c].cHeader));
        x += cols[c].nWidth;
    }
    const int cellsRight = x;

    const std::uint32_t rows = browse_->RowCount();
    const std::uint32_t first = FirstRow();
    const auto current = browse_->CurrentRow();
    // IsSelected without a multiple selection, the current record looked up once.
    const bool multi = browse_->MultiSelect();
    const std::optional<std::uint32_t> currentRec =
        current ? std::optional(browse_->RecordOfRow(*current)) : std::nullopt;
    // Selection colours come from bClrSelFocus while focused, else from bClrSel; a missing closure
    // gives default TRowColors.
    const TRowColors sel = hasFocus() ? (browse_->bClrSelFocus ? browse_->bClrSelFocus() : TRowColors{})
                                      : (browse_->bClrSel ? browse_->bClrSel() : TRowColors{});
    const table::TWorkArea* area = browse_->Area();
    std::string buf;
    // Rounds up so the partly visible last row is drawn: (200 - 24 + 19) / 20 = 9 in the example
    // above.
    const int shown = (viewport()->height() - headH + rowH - 1) / rowH;
    for (int i = 0; i < shown; ++i) {
        const std::uint32_t row = first + static_cast<std::uint32_t>(i);
        if (row >= rows) break;
        ++rowsRead_;
        const int y = headH + i * rowH;
        const std::uint32_t rec = browse_->RecordOfRow(row);
        // With multiple selection each record asks IsSelected; otherwise only the current row's
        // record is highlighted.
        const bool selected = multi ? browse_->IsSelected(rec) : currentRec == rec;

        // The record selector: a button-face cell, with a triangle at the current row.
        if (selW > 0) {
            const QRect sr(0, y, selW, rowH);
            p.fillRect(sr, pal.color(QPalette::Button));
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(sr.topRight(), sr.bottomRight());
            if (current && *current == row) {
                const int cy = y + rowH / 2;
                const QPoint tri[3] = {QPoint(4, cy - 4), QPoint(4, cy + 4), QPoint(9, cy)};
                p.setPen(Qt::NoPen);
                p.setBrush(pal.color(QPalette::WindowText));
                p.drawPolygon(tri, 3);
                p.setBrush(Qt::NoBrush);
            }
        }

        // The whole row's highlight.
        const QRect rowRect(selW, y, cellsRight - selW, rowH);
        if (selected) {
            if (sel.IsGradient()) {
                QLinearGradient g(0, y, 0, y + rowH - 1);
                g.setColorAt(0, ToQColor(sel.nClrBack));
                g.setColorAt(1, ToQColor(*sel.nClrBackBottom));
                p.fillRect(rowRect, g);
            } else {
                p.fillRect(rowRect, ToQColor(sel.nClrBack));
            }
        }
        p.setPen(selected ? ToQColor(sel.nClrText) : text);

        x = selW;
        for (std::size_t c = static_cast<std::size_t>(firstCol); c < cols.size() && x < vw; ++c) {
            const TXBrwColumn& col = cols[c];
            // A column bound to a field reads the work area's text for the record; other columns
            // ask the browse object by row and column.
            if (col.nFieldPos >= 0 && area) {
                area->FieldTextAt(rec, static_cast<std::size_t>(col.nFieldPos), buf);
            } else {
                buf = browse_->CellText(row, c);
            }
            // 3 pixels inside each side of the column; line breaks become spaces so the value
            // stays on one line.
            const QRect cell(x + 3, y, col.nWidth - 6, rowH);
            QString s = QString::fromStdString(buf);
            s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            p.drawText(cell, (col.lRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                       s);
            x += col.nWidth;
        }
        if (browse_->lGridLines) {
            p.setPen(pal.color(QPalette::Midlight));
            p.drawLine(selW, y + rowH - 1, cellsRight - 1, y + rowH - 1);
            // A vertical line at each column's right edge, for columns starting inside the
            // viewport.
            for (int gx = selW, c = firstCol; c < static_cast<int>(cols.size()) && gx < vw; ++c) {
                gx += cols[static_cast<std::size_t>(c)].nWidth;
                p.drawLine(gx - 1, y, gx - 1, y + rowH - 1);
            }
        }
    }
    // Runs after every paint with a browse, with no device context.
    if (browse_->bPainted) browse_->bPainted(nullptr);
}

void BrowseWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // Rows per page and the columns that fit depend on the viewport's size, so the ranges are
    // refit after the base class has resized it.
    UpdateScrollBars();
}

// Painting derives everything from the scroll values, so scrolling repaints instead of moving
// pixels.
void BrowseWidget::scrollContentsBy(int, int) { viewport()->update(); }

void BrowseWidget::mousePressEvent(QMouseEvent* e) {
    // Focus comes first, so a click on the header or below the last row still focuses the widget.
    setFocus(Qt::MouseFocusReason);
    if (!browse_) return;
    const int y = static_cast<int>(e->position().y());
    if (y < HeaderHeight()) return;
    // y = 70 with a 24-pixel header and 20-pixel rows is row FirstRow() + 2.
    const std::uint32_t row = FirstRow() + static_cast<std::uint32_t>((y - HeaderHeight()) / RowHeight());
    if (row >= browse_->RowCount()) return;
    if (e->button() == Qt::LeftButton) {
        const auto mods = e->modifiers();
        // Right-click instead passes the row, the x pixel and the modifiers to bRClicked.
        browse_->ClickRow(row, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    } else if (e->button() == Qt::RightButton && browse_->bRClicked) {
        browse_->bRClicked(static_cast<int>(row), static_cast<int>(e->position().x()),
                           static_cast<int>(e->modifiers()));
    }
}

void BrowseWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // No editing: a double-click only reaches the caller's closure, if any.
    if (!browse_ || e->button() != Qt::LeftButton || !browse_->bLDblClick) return;
    // Unlike bRClicked, the pixel y, not a row index, comes first.
    browse_->bLDblClick(static_cast<int>(e->position().y()), static_cast<int>(e->position().x()),
                        static_cast<int>(e->modifiers()));
}

void BrowseWidget::keyPressEvent(QKeyEvent* e) {
    if (!browse_) return;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int page = std::max(1, RowsPerPage());
    switch (e->key()) {
        // Shift goes to the browse object with each row move; the page keys move by the rows per
        // page, at least 1.
        case Qt::Key_Up: browse_->MoveRows(-1, shift); break;
        case Qt::Key_Down: browse_->MoveRows(1, shift); break;
        case Qt::Key_PageUp: browse_->MoveRows(-page, shift); break;
        case Qt::Key_PageDown: browse_->MoveRows(page, shift); break;
        // Ctrl with Home or End goes to the first or last row; without Ctrl they scroll to the
        // first or last reachable column.
        case Qt::Key_Home:
            if (ctrl) browse_->GoTop(shift); else horizontalScrollBar()->setValue(0);
            break;
        case Qt::Key_End:
            if (ctrl) browse_->GoBottom(shift);
            else horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
            break;
        // The scroll bar clamps to its range, so Left at column 0 stays at 0.
        case Qt::Key_Left: horizontalScrollBar()->setValue(FirstColumn() - 1); break;
        case Qt::Key_Right: horizontalScrollBar()->setValue(FirstColumn() + 1); break;
        default:
            // Nothing else is a browse key: no key edits or deletes.
            e->ignore();
            return;
    }
    e->accept();
}

// Repaints to switch between the bClrSelFocus and bClrSel colours.
void BrowseWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void BrowseWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

}  // namespace kit::qt
