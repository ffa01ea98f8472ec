#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "controls/browse.h"
#include "controls/browse_widget.h"
#include "controls/error_handler.h"
#include "controls/row_selection.h"
#include "demo_window/fillers.h"
#include "kit/core/error.h"
#include "kit/core/window.h"
#include "kit/core/window_system.h"
#include "kit/qt/widget_peer.h"
#include "layout_engine/layout.h"
#include "table/workarea.h"
#include "tests/support/kit_printers.h"
#include "tests/support/work_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::WorkDir;

const std::vector<std::string> kSampleFields = {"ID",      "FIRST",   "LAST", "STREET", "CITY",
                                                "STATE",   "ZIP",     "HIREDATE", "MARRIED",
                                                "AGE",     "SALARY",  "RATING",   "NOTES"};

std::vector<std::string> Headers(const kit::controls::TXBrowse* b) {
    std::vector<std::string> h;
    for (const auto& c : b->aCols) h.push_back(c.cHeader);
    return h;
}

// The record numbers of the selected rows.
std::set<std::uint32_t> Selected(const kit::controls::TXBrowse* b) {
    std::set<std::uint32_t> recs;
    for (const auto& r : b->aSelected.Ranges())
        for (std::uint64_t row = r.nFirst; row <= r.nLast; ++row) recs.insert(b->RecordOfRow(static_cast<std::uint32_t>(row)));
    return recs;
}

// The demo's two browse leaves: a top-level window with a root layout, one
// proportional column with two rows, a column in each row filled by BRWME.
class BrowseLeaf : public ::testing::Test {
protected:
    void SetUp() override {
        kit::qt::InstallPanelPeers();
        previous_ = kit::SetErrorHandler([this](const kit::TError& e) {
            errors.push_back(e);
            return kit::ErrorAnswer::Default;
        });
    }
    void TearDown() override {
        oWnd.reset();
        table::CloseAll();
        kit::SetErrorHandler(previous_);
        kit::SetPeerFactory(nullptr);
        dir.reset();
    }

    void Build(bool withTable) {
        if (!dir) dir = std::make_unique<WorkDir>(withTable);
        oWnd = std::make_unique<kit::TWindow>();
        oWnd->CreateTopLevel({32, 16, 600, 400});
        oWnd->SetPeer(std::make_unique<kit::qt::WidgetPeer>(new QWidget));
        auto* root = (new layout::TLayout)->New(oWnd.get());
        auto* col = root->addHLayout();
        col->addVLayout();
        col->addVLayout();
        h1_2 = col->aVLayout[0]->addHLayout();
        id1 = kit::GetNewId();
        BRWME(h1_2, "cust1");
        alias1 = table::ALIAS();
        id1After = kit::GetNewId();
        h2_1 = col->aVLayout[1]->addHLayout();
        BRWME(h2_1, "cust2");
        alias2 = table::ALIAS();
        b1 = dynamic_cast<kit::controls::TXBrowse*>(h1_2->oClient);
        b2 = dynamic_cast<kit::controls::TXBrowse*>(h2_1->oClient);
        ASSERT_NE(b1, nullptr);
        ASSERT_NE(b2, nullptr);
    }

    // The user sizes the window's client area; it is then shown.
    void Resize(int w, int h) {
        oWnd->SetClientSizeByUser(kit::SIZE_RESTORED, w, h);
        kit::qt::WidgetOf(oWnd.get())->show();
        QCoreApplication::processEvents();
    }

    static kit::controls::BrowseWidget* W(const kit::controls::TXBrowse* b) {
        return qobject_cast<kit::controls::BrowseWidget*>(kit::qt::WidgetOf(b));
    }
    // The rows one paint reads: a column of the caller's own, put first among
    // the columns shown, counts the calls of its value closure.
    static int RowsReadByAPaint(kit::controls::TXBrowse* b) {
        int calls = 0;
        kit::controls::TXBrwColumn counter;
        counter.cHeader = "#";
        counter.nWidth = 30;
        counter.bEditValue = [&calls] {
            ++calls;
            return std::string();
        };
        const auto at = b->aCols.begin() + W(b)->FirstColumn();
        b->aCols.insert(at, counter);
        W(b)->repaint();
        b->aCols.erase(b->aCols.begin() + W(b)->FirstColumn());
        return calls;
    }
    static void Click(const kit::controls::TXBrowse* b, std::uint32_t row, Qt::KeyboardModifiers mods = {}) {
        auto* w = W(b);
        const QRect r = w->RowRect(row);
        ASSERT_FALSE(r.isEmpty()) << "row " << row << " is not shown";
        QTest::mouseClick(w->viewport(), Qt::LeftButton, mods, r.center());
    }

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<kit::TWindow> oWnd;
    layout::TLayout* h1_2 = nullptr;
    layout::TLayout* h2_1 = nullptr;
    kit::controls::TXBrowse* b1 = nullptr;
    kit::controls::TXBrowse* b2 = nullptr;
    std::string alias1, alias2;
    int id1 = 0, id1After = 0;
    std::vector<kit::TError> errors;

private:
    kit::ErrorHandler previous_;
};

TEST_F(BrowseLeaf, ColumnsAliasesIdsAndFirstSelection) {
    Build(true);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(alias1, "CUST1");
    EXPECT_EQ(alias2, "CUST2");
    EXPECT_EQ(b1->cAlias, "CUST1");  // the first browse stays on its own area
    EXPECT_EQ(b2->cAlias, "CUST2");

    // One id per call, taken when the browse's window is made.
    EXPECT_EQ(b1->nId, id1 + 1);
    EXPECT_EQ(id1After, id1 + 2);

    for (const kit::controls::TXBrowse* b : {b1, b2}) {
        EXPECT_EQ(Headers(b), kSampleFields);
        EXPECT_EQ(b->RowCount(), 300u);
        EXPECT_EQ(b->nMarqueeStyle, 7);
        EXPECT_TRUE(b->MultiSelect());
        EXPECT_EQ(b->CurrentRow(), 0u);
        EXPECT_EQ(Selected(b), std::set<std::uint32_t>{1});
        EXPECT_FALSE(b->nStyle & kit::controls::TXBrowse::WS_BORDER);
        EXPECT_TRUE(b->nStyle & kit::WS_VSCROLL);
        EXPECT_TRUE(b->nStyle & kit::WS_HSCROLL);
        EXPECT_TRUE(b->nStyle & kit::controls::TXBrowse::WS_TABSTOP);
        EXPECT_FALSE(b->lFooter);
        EXPECT_FALSE(b->lGridLines);
        EXPECT_EQ(b->cVarName, "oBrw");
        // Kept rectangle until the leaf's first resize.
        EXPECT_EQ(b->WindowRect(), (kit::Rect{10, 10, 300, 200}));
        EXPECT_EQ(b->nRight, 309);
        EXPECT_EQ(b->nBottom, 209);
        EXPECT_EQ(b->oWnd->aControls, std::vector<kit::TWindow*>{const_cast<kit::controls::TXBrowse*>(b)});
        auto* w = W(b);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(w->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    // Cells read from the table layer: the first record's first name.
    EXPECT_EQ(b1->CellText(0, 1), table::FindArea("CUST1")->FieldTextAt(1, 1));
    EXPECT_FALSE(b1->CellText(0, 1).empty());
}

TEST_F(BrowseLeaf, FitsTheLeafAtEveryResize) {
    Build(true);
    const int sizes[][2] = {{600, 400}, {801, 451}, {200, 100}, {37, 12}, {0, 0}, {1024, 700}};
    for (const auto& s : sizes) {
        Resize(s[0], s[1]);
        for (const auto& [leaf, b] : {std::pair{h1_2, b1}, std::pair{h2_1, b2}}) {
            const kit::Size c = leaf->ClientSize();
            EXPECT_EQ(b->WindowRect(), (kit::Rect{0, 0, c.width, c.height + 1})) << s[0] << "x" << s[1];
            const QRect g = W(b)->geometry();
            EXPECT_EQ(g, QRect(0, 0, c.width, c.height + 1)) << s[0] << "x" << s[1];
        }
    }
}

TEST_F(BrowseLeaf, EachBrowseMovesOnlyItsOwnWorkArea) {
    Build(true);
    Resize(800, 600);
    table::TWorkArea* a1 = table::FindArea("CUST1");
    table::TWorkArea* a2 = table::FindArea("CUST2");
    QTest::keyClick(W(b1), Qt::Key_Down);
    QTest::keyClick(W(b1), Qt::Key_Down);
    EXPECT_EQ(a1->RecNo(), 3u);
    EXPECT_EQ(a2->RecNo(), 1u);
    Click(b2, 4);
    EXPECT_EQ(a2->RecNo(), 5u);
    EXPECT_EQ(a1->RecNo(), 3u);
    // Whatever area is current, each browse keeps to its own.
    table::DbSelectArea(1);
    QTest::keyClick(W(b2), Qt::Key_Up);
    EXPECT_EQ(a2->RecNo(), 4u);
    EXPECT_EQ(a1->RecNo(), 3u);
    EXPECT_EQ(b1->CurrentRow(), 2u);
    EXPECT_EQ(b2->CurrentRow(), 3u);
}

// The selection rules, one step after another on one browse.
TEST_F(BrowseLeaf, SelectionRules) {
    Build(true);
    Resize(800, 600);
    enum Kind { ClickRow, Key };
    struct Step {
        const char* what;
        Kind kind;
        int arg;  // row or key
        Qt::KeyboardModifiers mods;
        std::set<std::uint32_t> selected;  // record numbers
        std::uint32_t current;             // row
    };
    const Step steps[] = {
        {"ctrl+click adds", ClickRow, 2, Qt::ControlModifier, {1, 3}, 2},
        {"plain click: only the clicked", ClickRow, 1, {}, {2}, 1},
        {"down arrow moves the single selection", Key, Qt::Key_Down, {}, {3}, 2},
        {"shift+down extends", Key, Qt::Key_Down, Qt::ShiftModifier, {3, 4}, 3},
        {"shift+down extends again", Key, Qt::Key_Down, Qt::ShiftModifier, {3, 4, 5}, 4},
        {"ctrl+click toggles off", ClickRow, 3, Qt::ControlModifier, {3, 5}, 3},
        {"ctrl+click toggles on", ClickRow, 7, Qt::ControlModifier, {3, 5, 8}, 7},
        {"shift+click: range from the last selected", ClickRow, 10, Qt::ShiftModifier,
         {3, 5, 8, 9, 10, 11}, 10},
        {"shift+click upward", ClickRow, 0, Qt::ShiftModifier,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
        {"up arrow at the top keeps the row, alone", Key, Qt::Key_Up, {}, {1}, 0},
        {"shift+up at the top changes nothing more", Key, Qt::Key_Up, Qt::ShiftModifier, {1}, 0},
        {"left arrow does not move the row", Key, Qt::Key_Right, {}, {1}, 0},
        {"ctrl+end: last record", Key, Qt::Key_End, Qt::ControlModifier, {300}, 299},
        {"ctrl+home: first record", Key, Qt::Key_Home, Qt::ControlModifier, {1}, 0},
        {"page down", Key, Qt::Key_PageDown, {}, {0}, 0},  // filled in below
    };
    for (const Step& s : steps) {
        if (s.kind == Key && s.arg == Qt::Key_PageDown) {
            const int page = W(b1)->RowsPerPage();
            QTest::keyClick(W(b1), Qt::Key_PageDown);
            EXPECT_EQ(b1->CurrentRow(), static_cast<std::uint32_t>(page));
            EXPECT_EQ(Selected(b1), std::set<std::uint32_t>{static_cast<std::uint32_t>(page) + 1});
            continue;
        }
        if (s.kind == ClickRow)
            Click(b1, static_cast<std::uint32_t>(s.arg), s.mods);
        else
            QTest::keyClick(W(b1), static_cast<Qt::Key>(s.arg), s.mods);
        EXPECT_EQ(Selected(b1), s.selected) << s.what;
        EXPECT_EQ(b1->CurrentRow(), s.current) << s.what;
        // The other browse is never touched.
        EXPECT_EQ(Selected(b2), std::set<std::uint32_t>{1}) << s.what;
    }
}

TEST_F(BrowseLeaf, LeftAndRightScrollColumnsAndRowsFollowTheCurrentOne) {
    Build(true);
    Resize(400, 300);
    auto* w = W(b1);
    EXPECT_EQ(w->FirstColumn(), 0);
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(w->FirstColumn(), 2);
    EXPECT_EQ(w->HeaderRect(0), QRect());
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->FirstColumn(), 1);
    EXPECT_EQ(b1->CurrentRow(), 0u);

    // Moving below the last row shown scrolls just enough; a paint reads only
    // the rows shown.
    const int page = w->RowsPerPage();
    ASSERT_GT(page, 0);
    for (int i = 0; i < page; ++i) QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(w->FirstRow(), 1u);
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w->FirstRow(), 300u - static_cast<std::uint32_t>(page));
    const int read = RowsReadByAPaint(b1);
    EXPECT_LE(read, page + 1);
    EXPECT_GT(read, 0);
}

// Pixels of a grabbed row: the highlight is a top-to-bottom light-blue
// gradient with black text, the same with and without the focus; no lines.
TEST_F(BrowseLeaf, HighlightGradientWithAndWithoutFocusAndNoGridLines) {
    Build(true);
    Resize(800, 600);
    const kit::controls::TRowColors want{0x000000, 0xDCEBFC, 0xC1DBFC};
    EXPECT_EQ(b1->bClrSel(), want);
    EXPECT_EQ(b1->bClrSelFocus(), want);

    auto* w = W(b1);
    auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) <= 3 && std::abs(c.green() - g) <= 3 && std::abs(c.blue() - b) <= 3;
    };
    auto check = [&](const QImage& img, const char* when) {
        const QRect r0 = w->RowRect(0) & img.rect();
        const QRect r1 = w->RowRect(1) & img.rect();
        const int x = r0.left() + 1;  // left of the text
        EXPECT_TRUE(near(img.pixelColor(x, r0.top()), 220, 235, 252)) << when << img.pixelColor(x, r0.top()).name().toStdString();
        EXPECT_TRUE(near(img.pixelColor(x, r0.bottom()), 193, 219, 252)) << when << img.pixelColor(x, r0.bottom()).name().toStdString();
        // The band runs over the whole row, and the text on it is black.
        EXPECT_TRUE(near(img.pixelColor(r0.right() - 1, r0.top()), 220, 235, 252)) << when;
        int darkest = 255;
        for (int y = r0.top(); y <= r0.bottom(); ++y)
            for (int xx = r0.left(); xx <= r0.right(); ++xx) darkest = std::min(darkest, qGray(img.pixel(xx, y)));
        EXPECT_LT(darkest, 40) << when;
        // An unselected row: the window colour; no line between rows or columns.
        const QColor base = w->palette().color(QPalette::Base);
        EXPECT_EQ(img.pixelColor(x, r1.top()), base) << when;
        EXPECT_EQ(img.pixelColor(x, r1.bottom()), base) << when;
        for (int c = 0; c < 4; ++c) {
            const int edge = w->HeaderRect(c).right();
            for (int y = r1.top(); y <= r1.bottom(); ++y)
                EXPECT_EQ(img.pixelColor(edge, y), base) << when << " column " << c << " y " << y;
        }
    };
    w->clearFocus();
    const QImage without = w->viewport()->grab().toImage();
    check(without, "without focus");
    QWidget* top = kit::qt::WidgetOf(oWnd.get());
    top->activateWindow();
    w->setFocus();
    QCoreApplication::processEvents();
    const QImage with = w->viewport()->grab().toImage();
    check(with, "with focus");
    EXPECT_EQ(with.copy(w->RowRect(0)), without.copy(w->RowRect(0)));

    // Ctrl+click on a second row leaves two highlighted; a plain click one.
    Click(b1, 2, Qt::ControlModifier);
    QImage img = w->viewport()->grab().toImage();
    const int x = w->RowRect(0).left() + 1;
    EXPECT_TRUE(near(img.pixelColor(x, w->RowRect(0).top()), 220, 235, 252));
    EXPECT_TRUE(near(img.pixelColor(x, w->RowRect(2).top()), 220, 235, 252));
    Click(b1, 2);
    img = w->viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(x, w->RowRect(0).top()), w->palette().color(QPalette::Base));
    EXPECT_TRUE(near(img.pixelColor(x, w->RowRect(2).top()), 220, 235, 252));
}

TEST_F(BrowseLeaf, NothingEditsTheTable) {
    Build(true);
    Resize(800, 600);
    const std::string dbf = ReadFile(dir->path() / "CUSTOMER.dbf");
    const std::string dbt = ReadFile(dir->path() / "CUSTOMER.dbt");
    std::vector<std::string> before;
    for (std::size_t c = 0; c < b1->aCols.size(); ++c) before.push_back(b1->CellText(0, c));

    auto* w = W(b1);
    w->setFocus();
    QApplication::clipboard()->setText("pasted");
    const QPoint cell = w->RowRect(0).center();
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClicks(w, "typed text");
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter);
    QTest::keyClick(w, Qt::Key_F2);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClick(w, Qt::Key_Backspace);
    QCoreApplication::processEvents();

    std::vector<std::string> after;
    for (std::size_t c = 0; c < b1->aCols.size(); ++c) after.push_back(b1->CellText(0, c));
    EXPECT_EQ(after, before);
    EXPECT_EQ(b1->CurrentRow(), 0u);
    EXPECT_EQ(b1->RowCount(), 300u);
    EXPECT_FALSE(table::FindArea("CUST1")->DeletedAt(1));
    for (const auto& col : b1->aCols) EXPECT_EQ(col.nEditType, 0);
    // No other widget (an editor) appeared inside the browse.
    EXPECT_TRUE(w->viewport()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(ReadFile(dir->path() / "CUSTOMER.dbf"), dbf);
    EXPECT_EQ(ReadFile(dir->path() / "CUSTOMER.dbt"), dbt);
}

// The mouse blocks get the pointer's position in pixels (row, column), the
// right click as the double click, whatever the row under it.
TEST_F(BrowseLeaf, MouseBlocksGetThePointerPosition) {
    Build(true);
    Resize(800, 600);
    auto* w = W(b1);
    std::vector<std::pair<int, int>> seen;
    auto record = [&](int nRow, int nCol, int) {
        seen.emplace_back(nRow, nCol);
        return kit::Value{};
    };
    b1->bLDblClick = record;
    b1->bRClicked = record;
    const QPoint at = w->RowRect(3).center();
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(w->viewport(), Qt::RightButton, {}, at);
    const std::pair<int, int> expected{at.y(), at.x()};
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{expected, expected}));
}

TEST_F(BrowseLeaf, WithoutTheTableEachCallDefaultsToOneEmptyColumnA) {
    Build(false);
    ASSERT_EQ(errors.size(), 2u);
    for (const kit::TError& e : errors) {
        EXPECT_EQ(kit::DescriptionLine(e), "(DOS Error 2) DBFNTX/1001  Open error: CUSTOMER.dbf");
        EXPECT_TRUE(e.lCanRetry);
        EXPECT_TRUE(e.lCanDefault);
    }
    EXPECT_EQ(alias1, "");
    EXPECT_EQ(alias2, "");
    EXPECT_EQ(id1After, id1 + 2);
    Resize(600, 400);
    for (const kit::controls::TXBrowse* b : {b1, b2}) {
        EXPECT_EQ(Headers(b), std::vector<std::string>{"A"});
        EXPECT_EQ(b->RowCount(), 0u);
        EXPECT_TRUE(b->aSelected.Empty());
        EXPECT_EQ(b->cAlias, "");
        EXPECT_EQ(W(b)->RowRect(0), QRect());
        QTest::keyClick(W(b), Qt::Key_Down);
        QTest::mouseClick(W(b)->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        EXPECT_TRUE(b->aSelected.Empty());
    }
}

// Quiet cases with the real handler: no dialog and no report.
TEST_F(BrowseLeaf, TableHeldByAnotherOpenerIsRefusedQuietly) {
    dir = std::make_unique<WorkDir>(true);
    // An exclusive holder: an open file description lock for writing.
    const int fd = ::open("CUSTOMER.dbf", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lk = {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);

    int dialogs = 0;
    kit::controls::ErrorHandlerOptions opt;
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string&) {
        ++dialogs;
        return kit::controls::DialogChoice::Quit;
    };
    opt.loopRunning = [] { return false; };
    kit::SetErrorHandler(kit::controls::MakeErrorHandler(opt));

    Build(true);
    ::close(fd);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(testsupport::fs::exists(dir->path() / "error.log"));
    EXPECT_EQ(alias1, "");
    EXPECT_EQ(alias2, "");
    for (const kit::controls::TXBrowse* b : {b1, b2}) {
        EXPECT_EQ(Headers(b), std::vector<std::string>{"A"});
        EXPECT_EQ(b->RowCount(), 0u);
    }
}

// --- tables made by the tests ---------------------------------------------------

std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A dBase III table: a header counting nCount records, the fields given as
// {name, type, length, decimals}, then the records' bytes as given.
std::string TableBytes(const std::vector<std::tuple<std::string, char, int, int>>& fields,
                       const std::string& records, std::uint32_t nCount, unsigned char version = 0x83) {
    unsigned reclen = 1;
    for (const auto& f : fields) reclen += static_cast<unsigned>(std::get<2>(f));
    std::string h(32, '\0');
    h[0] = char(version);
    h.replace(4, 4, Le32(nCount));
    h.replace(8, 2, Le16(unsigned(32 + 32 * fields.size() + 1)));
    h.replace(10, 2, Le16(reclen));
    for (const auto& [name, type, len, dec] : fields) {
        std::string d(32, '\0');
        d.replace(0, name.size(), name);
        d[11] = type;
        d[16] = char(len);
        d[17] = char(dec);
        h += d;
    }
    return h + '\r' + records;
}

void WriteBytes(const testsupport::fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The selection keeps sorted, disjoint ranges however rows are added and taken out.
TEST(RowSelection, RangesMergeSplitAndFindTheLastSelected) {
    using R = kit::controls::TRowSelection::TRange;
    kit::controls::TRowSelection s;
    s.Add(10, 20);
    s.Add(30, 25);                      // either order
    s.Add(21, 24);                      // touching both: one range
    EXPECT_EQ(s.Ranges(), (std::vector<R>{{10, 30}}));
    s.Add(0, 0);
    s.Add(UINT32_MAX - 1, UINT32_MAX);  // at the ends of the row numbers
    s.Remove(15);
    s.Remove(10);
    s.Remove(30);
    s.Remove(40);                       // not selected: nothing
    EXPECT_EQ(s.Ranges(), (std::vector<R>{{0, 0}, {11, 14}, {16, 29}, {UINT32_MAX - 1, UINT32_MAX}}));
    EXPECT_EQ(s.Count(), 1u + 4u + 14u + 2u);
    for (std::uint32_t row : {0u, 11u, 14u, 16u, 29u, UINT32_MAX})
        EXPECT_TRUE(s.Contains(row)) << row;
    for (std::uint32_t row : {1u, 10u, 15u, 30u, UINT32_MAX - 2})
        EXPECT_FALSE(s.Contains(row)) << row;
    // The selected row nearest to the end of a walk, either way.
    EXPECT_EQ(s.NearestTo(11, 15), 14u);
    EXPECT_EQ(s.NearestTo(20, 12), 12u);
    EXPECT_EQ(s.NearestTo(15, 15), std::nullopt);
    EXPECT_EQ(s.NearestTo(1, 10), std::nullopt);
    EXPECT_EQ(s.NearestTo(40, 2), 11u);
    s.Add(0, UINT32_MAX);
    EXPECT_EQ(s.Ranges(), (std::vector<R>{{0, UINT32_MAX}}));
    EXPECT_EQ(s.Count(), std::uint64_t(UINT32_MAX) + 1);
}

// Tables whose header counts more records than an int scroll range holds (a
// sparse file of a few bytes on disk): every record is reached and shown, and
// selecting all of them costs one range.
TEST_F(BrowseLeaf, HugeTablesReachEveryRecordAndSelectThemAsRanges) {
    for (const std::uint32_t count : {std::uint32_t(INT_MAX), UINT32_MAX - 1}) {
        SCOPED_TRACE(count);
        dir.reset();
        dir = std::make_unique<WorkDir>(false);
        WriteBytes("CUSTOMER.dbf", TableBytes({{"C", 'C', 1, 0}}, " a", count));
        if (::truncate("CUSTOMER.dbf", 32 + 32 + 1 + 2 * off_t(count)) != 0) GTEST_SKIP() << "no sparse file";
        Build(true);
        ASSERT_TRUE(errors.empty());
        Resize(800, 600);
        auto* w = W(b1);
        QScrollBar* bar = w->verticalScrollBar();
        const std::uint32_t last = count - 1;
        const auto page = static_cast<std::uint32_t>(w->RowsPerPage());
        ASSERT_GT(page, 1u);
        EXPECT_EQ(b1->RowCount(), count);

        // Ctrl+End: the last record is current and shown, the bar at its end.
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(b1->CurrentRow(), last);
        EXPECT_EQ(table::FindArea("CUST1")->RecNo(), count);
        EXPECT_EQ(w->FirstRow(), count - page);
        EXPECT_FALSE(w->RowRect(last).isEmpty());
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(RowsReadByAPaint(b1), static_cast<int>(page));

        // Ctrl+Shift+Home selects every row: one range.
        QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(b1->CurrentRow(), 0u);
        EXPECT_EQ(w->FirstRow(), 0u);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(b1->aSelected.Count(), count);
        EXPECT_EQ(b1->aSelected.Ranges().size(), 1u);
        // Ctrl+click takes one out; a plain Down leaves one row.
        Click(b1, 3, Qt::ControlModifier);
        EXPECT_EQ(b1->aSelected.Count(), count - 1u);
        EXPECT_FALSE(b1->IsRowSelected(3));
        QTest::keyClick(w, Qt::Key_Down);
        EXPECT_EQ(Selected(b1), std::set<std::uint32_t>{5});

        // The bar dragged to its end shows the last page; its arrow and page
        // area move by exact rows.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(w->FirstRow(), count - page);
        w->SetFirstRow(count / 2);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(w->FirstRow(), count / 2 + 1);
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(w->FirstRow(), count / 2 + 1 - page);
        bar->setValue(bar->maximum() / 2);  // a drag to the middle
        EXPECT_NEAR(double(w->FirstRow()), double(count - page) / 2, double(count) / INT_MAX + 1);

        // Shift+click far down: a range from the last selected row.
        const std::uint32_t far = w->FirstRow() + 2;
        Click(b1, far, Qt::ShiftModifier);
        EXPECT_EQ(b1->CurrentRow(), far);
        EXPECT_EQ(b1->aSelected.Ranges(), (std::vector<kit::controls::TRowSelection::TRange>{{4, far}}));
        EXPECT_FALSE(w->RowRect(far).isEmpty());
        oWnd.reset();
        table::CloseAll();
    }
}

// A memo cell reads and draws only what it shows: a paint costs the same
// whatever the memo's size (here 16 MiB without an end mark, shared by every
// row).
TEST_F(BrowseLeaf, MemoCellsReadOnlyWhatTheyShow) {
    dir = std::make_unique<WorkDir>(false);
    std::string records;
    for (int i = 0; i < 60; ++i) records += "          1";
    WriteBytes("CUSTOMER.dbf", TableBytes({{"NOTES", 'M', 10, 0}}, records, 60));
    std::string memo(512, '\0');
    for (int k = 0; k < 16 << 20; ++k) memo.push_back(char('a' + k % 26));
    WriteBytes("CUSTOMER.dbt", memo);
    Build(true);
    ASSERT_TRUE(errors.empty());
    Resize(800, 600);
    auto* w = W(b1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) w->repaint();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(RowsReadByAPaint(b1), 10);
    EXPECT_LT(seconds, 3.0);
    // The cell shows the memo's start.
    const QImage img = w->viewport()->grab().toImage();
    const QRect cell = w->RowRect(1);
    int darkest = 255;
    for (int x = cell.left(); x < cell.left() + 40; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    EXPECT_LT(darkest, 100);
}

// A table truncated while it is shown: the next paint shows the rows the file
// no longer holds empty, though they were read and cached before.
TEST_F(BrowseLeaf, APaintShowsTheRowsATruncatedTableNoLongerHoldsEmpty) {
    dir = std::make_unique<WorkDir>(false);
    std::string records;
    for (int i = 0; i < 60; ++i) records += " WWWWWWWWWW";
    WriteBytes("CUSTOMER.dbf", TableBytes({{"NAME", 'C', 10, 0}}, records, 60));
    Build(true);
    ASSERT_TRUE(errors.empty());
    Resize(800, 600);
    auto* w = W(b1);
    auto darkest = [&](std::uint32_t row) {
        const QImage img = w->viewport()->grab().toImage();  // paints afresh
        const QRect cell = w->RowRect(row);
        int d = 255;
        for (int x = cell.left() + 3; x < cell.left() + 40; ++x)
            for (int y = cell.top() + 1; y < cell.bottom(); ++y) d = std::min(d, qGray(img.pixel(x, y)));
        return d;
    };
    EXPECT_LT(darkest(5), 100);
    testsupport::fs::resize_file("CUSTOMER.dbf", 32 + 32 + 1 + 3 * 11);  // records 1 to 3 left
    EXPECT_LT(darkest(2), 100);
    EXPECT_GT(darkest(3), 150);
    EXPECT_GT(darkest(5), 150);
}

// Each column is as wide as the widest text its field shows: every value of
// the sample table fits its cell whole (memos excepted), dates and numbers
// included, and so does every header.
TEST_F(BrowseLeaf, ColumnsFitTheirValues) {
    Build(true);
    Resize(1600, 600);
    const table::TWorkArea* area = table::FindArea("CUST1");
    const QFontMetrics fm = W(b1)->fontMetrics();
    for (std::size_t c = 0; c < b1->aCols.size(); ++c) {
        const kit::controls::TXBrwColumn& col = b1->aCols[c];
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(col.cHeader)) + 8, col.nWidth) << col.cHeader;
        if (area->Field(c).cType == 'M') continue;
        int widest = 0;
        std::string text;
        for (std::uint32_t row = 0; row < b1->RowCount(); ++row)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(b1->CellText(row, c))));
        EXPECT_LE(widest, col.nWidth - 6) << col.cHeader;  // the cell's text area
    }
    EXPECT_EQ(b1->CellText(0, 7), "2011-02-09");
}

// Columns keep their widths while the user scrolls, even to rows whose values
// are wider than the first ones; a text cut at its column's edge ends in an
// ellipsis, not in a letter cut in half.
TEST_F(BrowseLeaf, WidthsStayWhileScrollingAndCutTextEndsInAnEllipsis) {
    dir = std::make_unique<WorkDir>(false);
    std::string records;
    for (int i = 1; i <= 300; ++i)
        records += ' ' + (i <= 250 ? "ab" + std::string(58, ' ') + "1         " : std::string(60, 'W') + "WWWWWWWWWW");
    WriteBytes("CUSTOMER.dbf", TableBytes({{"NAME", 'C', 60, 0}, {"CODE", 'C', 10, 0}}, records, 300));
    Build(true);
    ASSERT_TRUE(errors.empty());
    Resize(800, 600);
    auto* w = W(b1);
    auto widths = [&] { return std::vector<QRect>{w->HeaderRect(0), w->HeaderRect(1)}; };
    const std::vector<QRect> before = widths();
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(w, Qt::Key_PageUp);
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    Resize(900, 700);
    EXPECT_EQ(widths(), before);

    // Row 297 (not selected) shows sixty W in a column sized for forty
    // characters: the last ink of its text is the low dots of an ellipsis,
    // the first a whole W.
    const QImage img = w->viewport()->grab().toImage();
    const QRect row = w->RowRect(297);
    ASSERT_FALSE(row.isEmpty());
    const QRect text(row.left() + 3, row.top(), before[0].width() - 6, row.height());
    auto inkHeight = [&](int x) {
        int top = INT_MAX, bottom = -1;
        for (int y = text.top(); y <= text.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 128) top = std::min(top, y), bottom = y;
        return bottom < 0 ? 0 : bottom - top + 1;
    };
    int first = -1, last = -1;
    for (int x = text.left(); x <= text.right(); ++x)
        if (inkHeight(x) > 0) (first < 0 ? first : last) = x, last = x;
    ASSERT_GT(last, first);
    int letter = 0;
    for (int x = first; x < first + 4; ++x) letter = std::max(letter, inkHeight(x));
    const int end = std::max(inkHeight(last), inkHeight(last - 1));
    EXPECT_LE(end * 2, letter) << "the cut text ends in a letter: " << end << " pixels high, a W " << letter;
}

// Shift+click selects from the last selected row still selected, however
// many selections came and went since: here 160 Ctrl+clicks that select and
// take out rows 5 and 6, in and out of order, after row 2 was selected.
TEST_F(BrowseLeaf, ShiftClickAnchorsOnTheLastSelectedRowPastManySteps) {
    Build(true);
    Resize(800, 600);
    Click(b1, 2, Qt::ControlModifier);
    for (int i = 0; i < 40; ++i) {
        Click(b1, 5, Qt::ControlModifier);
        Click(b1, 6, Qt::ControlModifier);
        Click(b1, 5, Qt::ControlModifier);
        Click(b1, 6, Qt::ControlModifier);
    }
    EXPECT_EQ(Selected(b1), (std::set<std::uint32_t>{1, 3}));
    Click(b1, 8, Qt::ShiftModifier);
    EXPECT_EQ(Selected(b1), (std::set<std::uint32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(b1->CurrentRow(), 8u);
}

// --- the real-world tables ---------------------------------------------------------

// The DBF files of the real-world folder beside the checkout, in name order.
std::vector<testsupport::fs::path> RealWorldTables() {
    namespace fs = testsupport::fs;
    std::vector<fs::path> v;
    const fs::path dir(REAL_WORLD_DBF_DIR);
    if (!fs::is_directory(dir)) return v;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && QString::fromStdString(e.path().extension().string()).toLower() == ".dbf")
            v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// Puts table (and its memo file, if any) in the working directory as the
// customer table.
void CopyAsCustomer(const testsupport::fs::path& table) {
    namespace fs = testsupport::fs;
    fs::copy_file(table, "CUSTOMER.dbf");
    for (const auto& e : fs::directory_iterator(table.parent_path())) {
        const QString ext = QString::fromStdString(e.path().extension().string()).toLower();
        if (e.path().stem() == table.stem() && (ext == ".dbt" || ext == ".fpt"))
            fs::copy_file(e.path(), "CUSTOMER" + e.path().extension().string());
    }
}

// Every value of at most 40 characters on the first screen of every
// real-world table that opens, the browse's leaf as large as in a window of
// 3840 x 2160, fits its column's text area, measured in the browse's font. A
// memo, as a field longer than 40 characters, may be cut.
TEST_F(BrowseLeaf, RealWorldValuesFitTheirColumns) {
    const auto tables = RealWorldTables();
    if (tables.empty()) GTEST_SKIP() << "no real-world tables beside the checkout";
    int opened = 0, values = 0;
    std::vector<std::string> cut;
    for (const auto& path : tables) {
        dir = std::make_unique<WorkDir>(false);
        CopyAsCustomer(path);
        errors.clear();
        Build(true);
        if (errors.empty()) {
            ++opened;
            Resize(3840, 2160);
            const table::TWorkArea* area = table::FindArea("CUST1");
            const QFontMetrics fm = W(b1)->fontMetrics();
            const std::uint32_t screen = static_cast<std::uint32_t>(W(b1)->RowsPerPage()) + 1;
            ASSERT_GT(screen, 40u);
            for (std::uint32_t row = 0; row < std::min(b1->RowCount(), screen); ++row) {
                for (std::size_t c = 0; c < b1->aCols.size(); ++c) {
                    QString text = QString::fromStdString(b1->CellText(row, c));
                    if (text.size() > 40 || area->Field(c).lMemo) continue;
                    ++values;
                    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    if (fm.horizontalAdvance(text) > b1->aCols[c].nWidth - 6)  // the cell's text area
                        cut.push_back(path.filename().string() + " " + b1->aCols[c].cHeader + " \"" +
                                      text.toStdString() + "\"");
                }
            }
        }
        oWnd.reset();
        table::CloseAll();
        dir.reset();
    }
    EXPECT_GE(opened, 18);
    EXPECT_GT(values, 5000);
    EXPECT_EQ(cut, std::vector<std::string>{}) << cut.size() << " of " << values << " values cut";
}

}  // namespace
