#include "controls/browse_widget.h"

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

#include "controls/browse.h"
#include "kit/qt/color.h"
#include "table/codepage.h"
#include "table/workarea.h"

namespace kit::controls {

namespace {

// The positions of the vertical scroll bar: one per top row up to this many,
// scaled beyond.
constexpr std::uint32_t kBarRange = INT_MAX;
// The most characters a cell reads, whatever its width.
constexpr int kMaxCellChars = 4096;
// Characters a memo or character column is sized for, at most.
constexpr int kTextChars = 40;
constexpr int kMemoChars = 24;
// The rows whose values widen their columns when the browse is made: the
// first screen of the demo's browse, about 50 rows in a window maximised on
// a 3840 x 2160 display; a constant cost, whatever the table's size.
constexpr std::uint32_t kSampleRows = 64;
// A cell's text keeps this far from each of its edges; a column is wider
// than its text by twice that and the header's own margins.
constexpr int kCellMargin = 3;
constexpr int kColumnPadding = 12;

// The first nChars characters of a cell's UTF-8 text, line breaks and tabs shown
// as blanks, as they are measured (a character takes at most 4 bytes of UTF-8).
QString ShownText(const std::string& utf8, int nChars) {
    QString s = QString::fromUtf8(utf8.data(),
                                  static_cast<qsizetype>(std::min(utf8.size(), std::size_t(nChars) * 4)));
    s.truncate(nChars);
    for (const char c : {'\r', '\n', '\t'}) s.replace(QLatin1Char(c), QLatin1Char(' '));
    return s;
}

// The character of chars with the largest advance.
QChar Widest(const QFontMetrics& fm, QStringView chars) {
    QChar best = chars.front();
    for (QChar c : chars)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(best)) best = c;
    return best;
}

// Whether a field's display text may be any text of its length (not a memo).
bool IsPlainText(const table::TField& f) {
    const table::TFieldShape shape = table::FieldShape(f);
    return !shape.lMemo && shape.eChars == table::TFieldShape::Chars::Text;
}

// The width of the widest text a field shows, a character or memo text at
// most so many average characters.
int DataWidth(const table::TField& f, const QFontMetrics& fm) {
    using Chars = table::TFieldShape::Chars;
    const table::TFieldShape shape = table::FieldShape(f);
    if (shape.lMemo) return kMemoChars * fm.averageCharWidth();
    const int n = static_cast<int>(std::min<std::size_t>(shape.nChars, kTextChars));
    const QChar digit = Widest(fm, u"0123456789");
    const QString date = QString(4, digit) + u'-' + QString(2, digit) + u'-' + QString(2, digit);
    auto run = [&](QStringView chars) { return fm.horizontalAdvance(QString(n, Widest(fm, chars))); };
    switch (shape.eChars) {
        case Chars::Text: return n * fm.averageCharWidth();
        case Chars::Number: return run(u"0123456789-.");
        case Chars::Float: return run(u"0123456789-.e+");
        case Chars::Hex: return run(u"0123456789ABCDEF");
        case Chars::Date: return fm.horizontalAdvance(date);
        case Chars::DateTime:
            return fm.horizontalAdvance(date + u' ' + QString(2, digit) + u':' + QString(2, digit) + u':' +
                                        QString(2, digit));
        case Chars::Logical: return std::max(fm.horizontalAdvance(u'T'), fm.horizontalAdvance(u'F'));
    }
    return n * fm.averageCharWidth();
}

}  // namespace

BrowseWidget::BrowseWidget(QWidget* parent, TXBrowse* browse)
    : QAbstractScrollArea(parent), browse_(browse) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &BrowseWidget::BarAction);
}

int BrowseWidget::RowHeight() const { return fontMetrics().height() + 4; }
int BrowseWidget::HeaderHeight() const { return fontMetrics().height() + 8; }
int BrowseWidget::SelectorWidth() const { return browse_ && browse_->lRecordSelector ? 16 : 0; }

int BrowseWidget::RowsPerPage() const {
    return std::max(0, (viewport()->height() - HeaderHeight()) / RowHeight());
}

std::uint32_t BrowseWidget::MaxFirstRow() const {
    if (!browse_) return 0;
    const std::uint32_t rows = browse_->RowCount();
    const auto page = static_cast<std::uint32_t>(std::max(1, RowsPerPage()));
    return rows > page ? rows - page : 0;
}

int BrowseWidget::BarFromRow(std::uint32_t nRow) const {
    const std::uint64_t max = MaxFirstRow();
    if (max <= kBarRange) return static_cast<int>(nRow);
    return static_cast<int>((std::uint64_t(nRow) * kBarRange + max / 2) / max);
}

std::uint32_t BrowseWidget::RowFromBar(int nValue) const {
    const std::uint64_t max = MaxFirstRow();
    const std::uint64_t v = static_cast<std::uint64_t>(std::max(0, nValue));
    if (max <= kBarRange) return static_cast<std::uint32_t>(v);
    return static_cast<std::uint32_t>((v * max + kBarRange / 2) / kBarRange);
}

void BrowseWidget::SetFirstRow(std::uint64_t nRow) {
    first_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(nRow, MaxFirstRow()));
    // scrollContentsBy leaves first_ alone: the bar's value now matches it.
    verticalScrollBar()->setValue(BarFromRow(first_));
    viewport()->update();
}

// On a scaled bar, the arrows and the page area move by exact rows.
void BrowseWidget::BarAction(int nAction) {
    if (MaxFirstRow() <= kBarRange) return;
    const std::int64_t page = std::max(1, RowsPerPage());
    std::int64_t delta = 0;
    switch (nAction) {
        case QAbstractSlider::SliderSingleStepAdd: delta = 1; break;
        case QAbstractSlider::SliderSingleStepSub: delta = -1; break;
        case QAbstractSlider::SliderPageStepAdd: delta = page; break;
        case QAbstractSlider::SliderPageStepSub: delta = -page; break;
        default: return;
    }
    first_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(first_ + delta, 0, MaxFirstRow()));
    // The bar sets this position as its value once this returns.
    verticalScrollBar()->setSliderPosition(BarFromRow(first_));
    viewport()->update();
}

const BrowseWidget::TGlyphs& BrowseWidget::Glyphs() const {
    if (glyphs_.nNarrowest <= 0) {
        // Code page 437's printable characters: what a field's text is made of.
        const QFontMetrics fm = fontMetrics();
        std::string all;
        for (int b = 0x20; b < 0x100; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            table::AppendCp437AsUtf8(&byte, 1, all);
        }
        int narrowest = INT_MAX, widest = 0;
        for (QChar c : QString::fromStdString(all)) {
            narrowest = std::min(narrowest, fm.horizontalAdvance(c));
            widest = std::max(widest, fm.horizontalAdvance(c));
        }
        glyphs_ = {std::max(1, narrowest), widest};
    }
    return glyphs_;
}

int BrowseWidget::CellChars(int nWidth) const {
    return std::clamp(nWidth / Glyphs().nNarrowest + 2, 1, kMaxCellChars);
}

void BrowseWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) glyphs_ = {};
    QAbstractScrollArea::changeEvent(e);
}

int BrowseWidget::FirstColumn() const { return std::max(0, horizontalScrollBar()->value()); }

int BrowseWidget::ColumnX(int nCol) const {
    int x = SelectorWidth();
    for (int c = FirstColumn(); c < nCol; ++c) x += browse_->aCols[static_cast<std::size_t>(c)].nWidth;
    return x;
}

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

// Measuring a text is Qt's shaping, about 16,000 instructions a value; this
// bound spares most of them. Without it (callgrind, bench/browse_startup),
// start-up to the first paint on 1,000,000 records costs 5 % more
// instructions (139.9 M against 133.2 M; 10 records: 124.6 M against
// 123.4 M) and a page down 22 % more (1.59 M against 1.30 M: the ellipses).
bool BrowseWidget::MayBeWider(const TXBrwColumn& col, const QString& text, int nWidth) const {
    // A field's text is made of code page 437 characters: n of them are at
    // most n of the widest wide.
    return col.nFieldPos < 0 || text.size() * Glyphs().nWidest > nWidth;
}

std::vector<int> BrowseWidget::DataWidths(const QFontMetrics& fm) const {
    const auto& cols = browse_->aCols;
    const table::TWorkArea* area = browse_->Area();
    // Each column starts at its shape's width. The values of a plain text
    // field and the caller's are then measured on the first rows; no other
    // field's text is wider than its shape, and a memo keeps its width (its
    // values are reads of the memo file, and cut in the cell anyway).
    std::vector<int> widths(cols.size(), 10 * fm.averageCharWidth());
    std::vector<bool> measured(cols.size(), true);
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!area || cols[c].nFieldPos < 0) continue;
        const table::TField& f = area->Field(static_cast<std::size_t>(cols[c].nFieldPos));
        widths[c] = DataWidth(f, fm);
        measured[c] = IsPlainText(f);
    }
    std::string buf;
    const std::uint32_t rows = std::min(browse_->RowCount(), kSampleRows);
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (!measured[c] || cols[c].nWidth > 0) continue;
            browse_->CellText(row, c, buf, kTextChars);
            const QString text = ShownText(buf, kTextChars);
            if (MayBeWider(cols[c], text, widths[c])) widths[c] = std::max(widths[c], fm.horizontalAdvance(text));
        }
    }
    return widths;
}

// The widths are decided here once, so that the columns stay put while the
// user scrolls: the widest of the header and of the texts (DataWidths), and
// the cell's margins.
void BrowseWidget::Rebuild() {
    if (!browse_) return;
    const QFontMetrics fm = fontMetrics();
    const std::vector<int> data = DataWidths(fm);
    for (std::size_t c = 0; c < browse_->aCols.size(); ++c) {
        TXBrwColumn& col = browse_->aCols[c];
        if (col.nWidth > 0) continue;
        const int head = fm.horizontalAdvance(QString::fromStdString(col.cHeader));
        col.nWidth = std::max(data[c], head) + kColumnPadding;
    }
    UpdateScrollBars();
    viewport()->update();
}

void BrowseWidget::UpdateScrollBars() {
    if (!browse_) return;
    const int page = std::max(1, RowsPerPage());
    const std::uint32_t max = MaxFirstRow();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, BarFromRow(max));
    bar->setPageStep(max <= kBarRange ? page : std::max(1, BarFromRow(static_cast<std::uint32_t>(page))));
    SetFirstRow(first_);

    // Sideways by whole columns: the last first column is the one from which
    // the remaining columns fit.
    const auto& cols = browse_->aCols;
    const int avail = viewport()->width() - SelectorWidth();
    int last = static_cast<int>(cols.size()) - 1;
    int sum = last >= 0 ? cols[static_cast<std::size_t>(last)].nWidth : 0;
    while (last > 0 && sum + cols[static_cast<std::size_t>(last - 1)].nWidth <= avail) {
        --last;
        sum += cols[static_cast<std::size_t>(last)].nWidth;
    }
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, last));
}

void BrowseWidget::EnsureVisible(std::uint32_t nRow) {
    const std::uint64_t page = static_cast<std::uint64_t>(std::max(1, RowsPerPage()));
    if (nRow < first_)
        SetFirstRow(nRow);
    else if (nRow >= first_ + page)
        SetFirstRow(nRow - page + 1);
}

void BrowseWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette pal = palette();
    const QColor base = browse_ && browse_->nClrBack ? ToQColor(*browse_->nClrBack) : pal.color(QPalette::Base);
    const QColor text = browse_ && browse_->nClrFore ? ToQColor(*browse_->nClrFore) : pal.color(QPalette::Text);
    p.fillRect(viewport()->rect(), base);
    if (!browse_) return;

    const int cellsRight = PaintHeader(p);
    const TRowColors sel = hasFocus() ? (browse_->bClrSelFocus ? browse_->bClrSelFocus() : TRowColors{})
                                      : (browse_->bClrSel ? browse_->bClrSel() : TRowColors{});
    const std::optional<std::uint32_t> current = browse_->CurrentRow();
    if (const table::TWorkArea* area = browse_->Area()) area->Refresh();  // the table file as it is now
    // The rows shown, the last one perhaps only in part: each reads only what
    // its cells show.
    const int shown = std::max(0, (viewport()->height() - HeaderHeight() + RowHeight() - 1) / RowHeight());
    const std::uint64_t end = std::min<std::uint64_t>(browse_->RowCount(), std::uint64_t(FirstRow()) + shown);
    std::string buf;
    for (std::uint64_t r = FirstRow(); r < end; ++r) {
        const auto row = static_cast<std::uint32_t>(r);
        const int y = HeaderHeight() + static_cast<int>(row - FirstRow()) * RowHeight();
        const bool selected = browse_->IsRowSelected(row);
        if (SelectorWidth() > 0) PaintSelector(p, y, current == row);
        if (selected) PaintHighlight(p, QRect(SelectorWidth(), y, cellsRight - SelectorWidth(), RowHeight()), sel);
        p.setPen(selected ? ToQColor(sel.nClrText) : text);
        PaintCells(p, row, y, buf);
        if (browse_->lGridLines) PaintGridLines(p, y, cellsRight);
    }
    if (browse_->bPainted) browse_->bPainted(nullptr);
}

int BrowseWidget::PaintHeader(QPainter& p) {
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
    // The record selector's corner first.
    if (SelectorWidth() > 0) header(QRect(0, 0, SelectorWidth(), HeaderHeight()), QString());
    const auto& cols = browse_->aCols;
    int x = SelectorWidth();
    for (std::size_t c = static_cast<std::size_t>(FirstColumn()); c < cols.size() && x < viewport()->width(); ++c) {
        header(QRect(x, 0, cols[c].nWidth, HeaderHeight()), QString::fromStdString(cols[c].cHeader));
        x += cols[c].nWidth;
    }
    return x;
}

// The record selector: a button-face cell, with a triangle at the current row.
void BrowseWidget::PaintSelector(QPainter& p, int nY, bool lCurrent) {
    const QPalette pal = palette();
    const QRect sr(0, nY, SelectorWidth(), RowHeight());
    p.fillRect(sr, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(sr.topRight(), sr.bottomRight());
    if (!lCurrent) return;
    const int cy = nY + RowHeight() / 2;
    const QPoint tri[3] = {QPoint(4, cy - 4), QPoint(4, cy + 4), QPoint(9, cy)};
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::WindowText));
    p.drawPolygon(tri, 3);
    p.setBrush(Qt::NoBrush);
}

// A selected row's background over all its cells: a colour, or a band from
// the top of the row to its bottom.
void BrowseWidget::PaintHighlight(QPainter& p, const QRect& rRow, const TRowColors& colors) {
    if (!colors.IsGradient()) {
        p.fillRect(rRow, ToQColor(colors.nClrBack));
        return;
    }
    QLinearGradient g(0, rRow.top(), 0, rRow.bottom());
    g.setColorAt(0, ToQColor(colors.nClrBack));
    g.setColorAt(1, ToQColor(*colors.nClrBackBottom));
    p.fillRect(rRow, g);
}

// Each cell reads, converts and draws only the characters its width can
// show; a text wider than the cell ends in an ellipsis.
void BrowseWidget::PaintCells(QPainter& p, std::uint32_t nRow, int nY, std::string& buf) {
    const QFontMetrics fm = p.fontMetrics();
    const auto& cols = browse_->aCols;
    int x = SelectorWidth();
    for (std::size_t c = static_cast<std::size_t>(FirstColumn()); c < cols.size() && x < viewport()->width(); ++c) {
        const TXBrwColumn& col = cols[c];
        const QRect cell(x + kCellMargin, nY, col.nWidth - 2 * kCellMargin, RowHeight());
        const int chars = CellChars(cell.width());
        browse_->CellText(nRow, c, buf, static_cast<std::size_t>(chars));
        QString s = ShownText(buf, chars);
        if (MayBeWider(col, s, cell.width())) s = fm.elidedText(s, Qt::ElideRight, cell.width());
        p.drawText(cell, (col.lRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, s);
        x += col.nWidth;
    }
}

void BrowseWidget::PaintGridLines(QPainter& p, int nY, int nCellsRight) {
    const auto& cols = browse_->aCols;
    const int bottom = nY + RowHeight() - 1;
    p.setPen(palette().color(QPalette::Midlight));
    p.drawLine(SelectorWidth(), bottom, nCellsRight - 1, bottom);
    for (int x = SelectorWidth(), c = FirstColumn(); c < static_cast<int>(cols.size()) && x < viewport()->width(); ++c) {
        x += cols[static_cast<std::size_t>(c)].nWidth;
        p.drawLine(x - 1, nY, x - 1, bottom);
    }
}

void BrowseWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void BrowseWidget::scrollContentsBy(int, int dy) {
    // A move of the bar by the user (drag, wheel, click); SetFirstRow and
    // BarAction have already set first_ to match the bar.
    if (dy != 0 && verticalScrollBar()->value() != BarFromRow(first_))
        first_ = std::min(RowFromBar(verticalScrollBar()->value()), MaxFirstRow());
    viewport()->update();
}

void BrowseWidget::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (!browse_) return;
    const int y = static_cast<int>(e->position().y());
    if (y < HeaderHeight()) return;
    const std::uint32_t row = FirstRow() + static_cast<std::uint32_t>((y - HeaderHeight()) / RowHeight());
    if (row >= browse_->RowCount()) return;
    if (e->button() == Qt::LeftButton) {
        const auto mods = e->modifiers();
        browse_->ClickRow(row, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    } else if (e->button() == Qt::RightButton && browse_->bRClicked) {
        browse_->bRClicked(y, static_cast<int>(e->position().x()), static_cast<int>(e->modifiers()));
    }
}

void BrowseWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // No editing: a double-click only reaches the caller's closure, if any.
    if (!browse_ || e->button() != Qt::LeftButton || !browse_->bLDblClick) return;
    browse_->bLDblClick(static_cast<int>(e->position().y()), static_cast<int>(e->position().x()),
                        static_cast<int>(e->modifiers()));
}

void BrowseWidget::keyPressEvent(QKeyEvent* e) {
    if (!browse_) return;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int page = std::max(1, RowsPerPage());
    switch (e->key()) {
        case Qt::Key_Up: browse_->MoveRows(-1, shift); break;
        case Qt::Key_Down: browse_->MoveRows(1, shift); break;
        case Qt::Key_PageUp: browse_->MoveRows(-page, shift); break;
        case Qt::Key_PageDown: browse_->MoveRows(page, shift); break;
        case Qt::Key_Home:
            if (ctrl) browse_->GoTop(shift); else horizontalScrollBar()->setValue(0);
            break;
        case Qt::Key_End:
            if (ctrl) browse_->GoBottom(shift);
            else horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
            break;
        case Qt::Key_Left: horizontalScrollBar()->setValue(FirstColumn() - 1); break;
        case Qt::Key_Right: horizontalScrollBar()->setValue(FirstColumn() + 1); break;
        default:
            // Nothing else is a browse key: no key edits or deletes.
            e->ignore();
            return;
    }
    e->accept();
}

void BrowseWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void BrowseWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

}  // namespace kit::controls
