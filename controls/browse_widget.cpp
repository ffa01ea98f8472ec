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

// The character of chars with the largest advance.
QChar Widest(const QFontMetrics& fm, QStringView chars) {
    QChar best = chars.front();
    for (QChar c : chars)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(best)) best = c;
    return best;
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

int BrowseWidget::CellChars(int nWidth) const {
    if (narrowest_ <= 0) {
        // The narrowest glyph of the characters a cell may hold (code page
        // 437's printable ones), at least a pixel.
        const QFontMetrics fm = fontMetrics();
        std::string all;
        for (int b = 0x20; b < 0x100; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            table::AppendCp437AsUtf8(&byte, 1, all);
        }
        int n = INT_MAX;
        for (QChar c : QString::fromStdString(all)) n = std::min(n, fm.horizontalAdvance(c));
        narrowest_ = std::max(1, n);
    }
    return std::clamp(nWidth / narrowest_ + 2, 1, kMaxCellChars);
}

void BrowseWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) narrowest_ = 0;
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

void BrowseWidget::Rebuild() {
    if (!browse_) return;
    const QFontMetrics fm = fontMetrics();
    const table::TWorkArea* area = browse_->Area();
    for (TXBrwColumn& col : browse_->aCols) {
        if (col.nWidth > 0) continue;
        int data = 10 * fm.averageCharWidth();
        if (area && col.nFieldPos >= 0)
            data = DataWidth(area->Field(static_cast<std::size_t>(col.nFieldPos)), fm);
        const int head = fm.horizontalAdvance(QString::fromStdString(col.cHeader));
        col.nWidth = std::max(data, head) + 12;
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
    for (std::size_t c = static_cast<std::size_t>(firstCol); c < cols.size() && x < vw; ++c) {
        header(QRect(x, 0, cols[c].nWidth, headH), QString::fromStdString(cols[c].cHeader));
        x += cols[c].nWidth;
    }
    const int cellsRight = x;

    const std::uint64_t rows = browse_->RowCount();
    const std::uint64_t first = FirstRow();
    const std::optional<std::uint32_t> current = browse_->CurrentRow();
    // IsRowSelected without a multiple selection: the current row.
    const bool multi = browse_->MultiSelect();
    const TRowColors sel = hasFocus() ? (browse_->bClrSelFocus ? browse_->bClrSelFocus() : TRowColors{})
                                      : (browse_->bClrSel ? browse_->bClrSel() : TRowColors{});
    const table::TWorkArea* area = browse_->Area();
    if (area) area->Refresh();  // each paint shows the table file as it is now
    std::string buf;
    const int shown = (viewport()->height() - headH + rowH - 1) / rowH;
    for (int i = 0; i < shown; ++i) {
        if (first + static_cast<std::uint64_t>(i) >= rows) break;
        const auto row = static_cast<std::uint32_t>(first + static_cast<std::uint64_t>(i));
        ++rowsRead_;
        const int y = headH + i * rowH;
        const std::uint32_t rec = browse_->RecordOfRow(row);
        const bool selected = multi ? browse_->IsRowSelected(row) : current == row;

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
            const QRect cell(x + 3, y, col.nWidth - 6, rowH);
            // Only what the cell can show is read, converted and drawn.
            const int chars = CellChars(cell.width());
            if (col.nFieldPos >= 0 && area) {
                area->FieldTextAt(rec, static_cast<std::size_t>(col.nFieldPos), buf, static_cast<std::size_t>(chars));
            } else {
                buf = browse_->CellText(row, c);
            }
            // The characters the cell shows: the start of the text, or its
            // end when it is aligned right (a character takes at most 4
            // bytes of UTF-8).
            QString s;
            if (col.lRight) {
                s = QString::fromStdString(buf).right(chars);
            } else {
                s = QString::fromUtf8(buf.data(), static_cast<qsizetype>(std::min(buf.size(), std::size_t(chars) * 4)));
                s.truncate(chars);
            }
            s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            p.drawText(cell, (col.lRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                       s);
            x += col.nWidth;
        }
        if (browse_->lGridLines) {
            p.setPen(pal.color(QPalette::Midlight));
            p.drawLine(selW, y + rowH - 1, cellsRight - 1, y + rowH - 1);
            for (int gx = selW, c = firstCol; c < static_cast<int>(cols.size()) && gx < vw; ++c) {
                gx += cols[static_cast<std::size_t>(c)].nWidth;
                p.drawLine(gx - 1, y, gx - 1, y + rowH - 1);
            }
        }
    }
    if (browse_->bPainted) browse_->bPainted(nullptr);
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
