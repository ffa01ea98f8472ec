// The folder leaf: TFolderEx, TGet and FDX on Qt widgets (offscreen).
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "controls/folder.h"
#include "controls/get.h"
#include "demo_window/demo_tree.h"
#include "demo_window/fillers.h"
#include "kit/qt/widget_peer.h"
#include "layout_engine/layout.h"
#include "tests/support/kit_printers.h"

namespace {

using kit::qt::WidgetOf;

// Qt geometry reordered into the kit's Rect order (top, left, width, height), so kit and widget
// rectangles compare with one EXPECT_EQ.
kit::Rect RectOf(const QWidget* w) {
    const QRect g = w->geometry();
    return {g.top(), g.left(), g.width(), g.height()};
}

// A top-level kit window on a QWidget with a root layout (unless the test
// builds its own tree); leaves are columns of the root, filled by FDX.
class Harness {
public:
    // Peers are installed and the id counter is reset before any window exists, so every test sees
    // the same numbering; the root gets 101. With withRoot false, root stays null and the caller
    // builds its own layout tree on the window.
    explicit Harness(bool withRoot = true) {
        kit::qt::InstallPanelPeers();
        kit::ResetIdCounterForTests();
        win = std::make_unique<kit::TWindow>();
        win->CreateTopLevel({32, 16, 545, 289});
        win->SetPeer(std::make_unique<kit::qt::WidgetPeer>(new QWidget));
        if (withRoot) root = (new layout::TLayout)->New(win.get());
    }
    ~Harness() { win.reset(); }

    // Each call adds a new column to the root and lets FDX fill it, so two calls give two
    // independent folders. It needs root, so it only works on a Harness built with withRoot true.
    layout::TLayout* FolderLeaf() {
        layout::TLayout* leaf = root->addHLayout();
        FDX(leaf);
        return leaf;
    }

    QWidget* Top() const { return WidgetOf(win.get()); }

    // Shows the window and makes it the active one, so that the focus works.
    void Show() {
        // Focus and Alt keys only reach the widgets once the window is active. A failed ASSERT
        // here returns from Show alone, so the calling test goes on.
        Top()->show();
        QApplication::setActiveWindow(Top());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Top()));
    }

    std::unique_ptr<kit::TWindow> win;
    // Null when the Harness was built with withRoot false.
    layout::TLayout* root = nullptr;
};

// Yields null if the leaf's client is something other than a TFolderEx, which
// EachCallTakesThreeIdsInOrder checks.
kit::controls::TFolderEx* FolderOf(layout::TLayout* leaf) { return dynamic_cast<kit::controls::TFolderEx*>(leaf->oClient); }
// i is 0-based on the first page, the only page that FDX gives controls. at() throws rather than
// reading past the end.
kit::controls::TGet* Field(kit::controls::TFolderEx* f, int i) { return dynamic_cast<kit::controls::TGet*>(f->aDialogs.at(0)->aControls.at(i)); }
QLineEdit* Edit(kit::controls::TFolderEx* f, int i) { return qobject_cast<QLineEdit*>(WidgetOf(Field(f, i))); }
// n is the 1-based tab number, as in nOption, hence n - 1.
QWidget* Page(kit::controls::TFolderEx* f, int n) { return WidgetOf(f->aDialogs.at(n - 1)); }

// One flag per page in aDialogs order. isVisible also needs the window shown, so before Show every
// flag is false.
std::vector<bool> PagesShown(kit::controls::TFolderEx* f) {
    std::vector<bool> v;
    for (kit::controls::TDialog* d : f->aDialogs) v.push_back(WidgetOf(d)->isVisible());
    return v;
}

// Expected flags for a three-page folder with tab n alone shown, e.g. OnlyShown(2) is {false,
// true, false}. n must lie in 1..3.
std::vector<bool> OnlyShown(int n) {
    std::vector<bool> v(3, false);
    v[n - 1] = true;
    return v;
}

// bSetGet reads the field's variable when given nullopt, and assigns and returns the new value
// when given a string. Reading twice in a row must not change the value, and g2 keeps its text, so
// each field has its own variable. The edit's text only shows "Bye" after Refresh.
TEST(FolderLeaf, SetGetClosureReadsAndAssigns) {
    Harness h;
    kit::controls::TFolderEx* f = FolderOf(h.FolderLeaf());
    kit::controls::TGet* g1 = Field(f, 0);
    kit::controls::TGet* g2 = Field(f, 1);
    EXPECT_EQ(g1->bSetGet(std::nullopt), "Hello world");
    EXPECT_EQ(g2->bSetGet(std::nullopt), "Another GET");
    EXPECT_EQ(Edit(f, 0)->text(), "Hello world");
    EXPECT_EQ(Edit(f, 1)->text(), "Another GET");

    EXPECT_EQ(g1->bSetGet(std::string("Bye")), "Bye");
    EXPECT_EQ(g1->bSetGet(std::nullopt), "Bye");
    EXPECT_EQ(g1->bSetGet(std::nullopt), "Bye");
    EXPECT_EQ(g2->bSetGet(std::nullopt), "Another GET");
    g1->Refresh();
    EXPECT_EQ(Edit(f, 0)->text(), "Bye");
}

// Typing "!" and pressing Alt+T in folder a must change only a's value and selected tab. Folder b
// keeps tab 1 with only its first page shown. The Alt+T goes to the focus widget, which is still
// a's first edit.
TEST(FolderLeaf, TwoFoldersAreIndependent) {
    Harness h;
    kit::controls::TFolderEx* a = FolderOf(h.FolderLeaf());
    kit::controls::TFolderEx* b = FolderOf(h.FolderLeaf());
    h.Show();
    Edit(a, 0)->setFocus();
    QTest::keyClicks(Edit(a, 0), "!");
    EXPECT_EQ(Field(a, 0)->bSetGet(std::nullopt), "Hello world!");
    EXPECT_EQ(Field(b, 0)->bSetGet(std::nullopt), "Hello world");
    EXPECT_EQ(Edit(b, 0)->text(), "Hello world");
    EXPECT_EQ(Field(b, 1)->bSetGet(std::nullopt), "Another GET");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(a->nOption, 2);
    EXPECT_EQ(b->nOption, 1);
    EXPECT_EQ(PagesShown(b), OnlyShown(1));
}

// Ids go out in the order leaf, folder, first field, second field: 102 to 105 for the first call
// and 106 to 109 for the second. Pages take none and keep 0. The final GetNewId both checks and
// uses up 110.
TEST(FolderLeaf, EachCallTakesThreeIdsInOrder) {
    Harness h;
    ASSERT_EQ(h.root->nId, 101);
    layout::TLayout* leaf1 = h.FolderLeaf();
    layout::TLayout* leaf2 = h.FolderLeaf();
    struct Expect { layout::TLayout* leaf; int leafId; };
    for (const Expect& e : {Expect{leaf1, 102}, Expect{leaf2, 106}}) {
        SCOPED_TRACE(e.leafId);
        kit::controls::TFolderEx* f = FolderOf(e.leaf);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(e.leaf->nId, e.leafId);
        EXPECT_EQ(f->nId, e.leafId + 1);
        EXPECT_EQ(Field(f, 0)->nId, e.leafId + 2);
        EXPECT_EQ(Field(f, 1)->nId, e.leafId + 3);
        for (kit::controls::TDialog* d : f->aDialogs) EXPECT_EQ(d->nId, 0);
        // Who holds what.
        EXPECT_EQ(e.leaf->aControls, std::vector<kit::TWindow*>{f});
        EXPECT_TRUE(f->aControls.empty());
        ASSERT_EQ(f->aDialogs.size(), 3u);
        EXPECT_EQ(f->aDialogs[0]->aControls.size(), 2u);
        EXPECT_TRUE(f->aDialogs[1]->aControls.empty());
        EXPECT_TRUE(f->aDialogs[2]->aControls.empty());
        EXPECT_EQ(Field(f, 0)->cVarName, "oGet");
        EXPECT_FALSE(Field(f, 1)->cVarName.empty());
        EXPECT_NE(Field(f, 1)->cVarName, "oGet");
    }
    EXPECT_EQ(kit::GetNewId(), 110);
}

// The demo tree with FDX in its folder leaves, an empty title column and a
// stand-in browse that takes one id when its window is created, as the
// browse does.
void StandInBrowse(layout::TLayout* leaf, const std::string& /*alias*/) {
    // Browse filler for the demo tree: it takes one id with GetNewId before making its panel, so
    // the later ids in DemoIdsAndFirstPass line up. The alias is ignored.
    auto* p = new kit::TPanel;
    p->nId = kit::GetNewId();
    p->New(0, 0, 99, 99, leaf);
    leaf->oClient = p;
}

// Ids follow the order in which BuildDemoTree makes layouts and leaf clients. Before any size is
// set, the folder has the 190 by 120 it was created with. After the 600 by 400 pass, the two
// folders differ by a pixel each way, and the Qt widget matches the kit rectangle.
TEST(FolderLeaf, DemoIdsAndFirstPass) {
    Harness h(false);
    DemoLeafFillers fill;
    fill.folder = FDX;
    fill.browse = StandInBrowse;
    DemoLayouts tree = BuildDemoTree(h.win.get(), fill);

    kit::controls::TFolderEx* f1 = FolderOf(tree["H1_1"]);
    kit::controls::TFolderEx* f2 = FolderOf(tree["H2_2"]);
    const std::vector<std::pair<const kit::TWindow*, int>> ids = {
        {tree["MAIN"], 101}, {tree["H1"], 102}, {tree["H2"], 103},
        {tree["H2"]->aVLayout.at(0), 104}, {tree["H2"]->aVLayout.at(1), 105},
        {tree["H1_1"], 106}, {f1, 107}, {Field(f1, 0), 108}, {Field(f1, 1), 109},
        {tree["H1_2"], 110}, {tree["H1_2"]->oClient, 111}, {tree["H2_1"], 112}, {tree["H2_1"]->oClient, 113},
        {tree["H2_2"], 114}, {f2, 115}, {Field(f2, 0), 116}, {Field(f2, 1), 117}};
    for (const auto& [w, id] : ids) EXPECT_EQ(w->nId, id);

    // Provisional, then the first worked pass (client area 600 by 400).
    EXPECT_EQ(f1->WindowRect(), (kit::Rect{0, 0, 190, 120}));
    h.win->SetClientSizeByUser(kit::SIZE_RESTORED, 600, 400);
    EXPECT_EQ(f1->WindowRect(), (kit::Rect{0, 0, 264, 203}));
    EXPECT_EQ(f2->WindowRect(), (kit::Rect{0, 0, 263, 202}));
    EXPECT_EQ(RectOf(WidgetOf(f2)), (kit::Rect{0, 0, 263, 202}));
}

// The folder follows the leaf; the fields never move.
TEST(FolderLeaf, FolderFollowsLeafAndFieldsStay) {
    Harness h;
    layout::TLayout* leaf = h.FolderLeaf();
    kit::controls::TFolderEx* f = FolderOf(leaf);
    // Height of the tab strip. Pages sit at top = strip and take the rest of the folder's height.
    const int strip = f->nFolderHeight;
    h.Show();

    // At creation the folder's own resize handling placed the pages.
    EXPECT_EQ(f->WindowRect(), (kit::Rect{0, 0, 190, 120}));
    for (kit::controls::TDialog* d : f->aDialogs)
        EXPECT_EQ(d->WindowRect(), (kit::Rect{strip, 0, 190, 120 - strip}));

    struct Case { int w, h; };
    // 100x20 and 3x2 are shorter than the strip, so the page height goes negative. The last case
    // repeats the first to check a return to an earlier size.
    for (const Case c : {Case{264, 202}, Case{300, 150}, Case{60, 40}, Case{100, 20}, Case{3, 2}, Case{264, 202}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        leaf->Move(0, 0, c.w, c.h);
        // The folder is one pixel taller than the leaf, e.g. 264 by 203 for a 264 by 202 leaf.
        EXPECT_EQ(f->WindowRect(), (kit::Rect{0, 0, c.w, c.h + 1}));
        EXPECT_EQ(RectOf(WidgetOf(f)), (kit::Rect{0, 0, c.w, c.h + 1}));
        // With a strip of 25, the 3x2 case gives 2 + 1 - 25 = -22. The kit rectangle keeps the
        // negative height, while the widget is clamped to 0.
        const int pageH = c.h + 1 - strip;
        for (kit::controls::TDialog* d : f->aDialogs) {
            EXPECT_EQ(d->WindowRect(), (kit::Rect{strip, 0, c.w, pageH}));
            EXPECT_EQ(RectOf(WidgetOf(d)), (kit::Rect{strip, 0, c.w, std::max(0, pageH)}));
        }
        // Fields keep their place and size; what lies outside the leaf is cut off.
        const QRect leafInPage(0, -strip, c.w, c.h);  // the leaf's area in page coordinates
        const int tops[] = {5, 35};
        for (int i = 0; i < 2; ++i) {
            const kit::Rect want{tops[i], 1, 120, 25};
            EXPECT_EQ(Field(f, i)->WindowRect(), want);
            EXPECT_EQ(RectOf(Edit(f, i)), want);
            const QRect page(0, 0, c.w, std::max(0, pageH));
            const QRect field(1, tops[i], 120, 25);
            // The field is clipped by its page and by the leaf, then moved into the edit's own
            // coordinates, where visibleRegion is given. For 60x40 with a strip of 25, the first
            // field gives (1,5,59,10), which becomes (0,0,59,10).
            const QRect visible = field.intersected(page).intersected(leafInPage).translated(-1, -tops[i]);
            const QRect shown = Edit(f, i)->visibleRegion().boundingRect();
            // Empty rectangles can differ in position, so an empty expectation is only checked
            // with isEmpty. The printed rectangle shows what was visible instead.
            if (visible.isEmpty())
                EXPECT_TRUE(shown.isEmpty())
                    << ::testing::PrintToString(kit::Rect{shown.top(), shown.left(), shown.width(), shown.height()});
            else
                EXPECT_EQ(shown, visible);
        }
    }
}

// With no height given, a small default font gives 25, and the ASSERT makes sure 1.2 times its
// line height stays below that. A big font gives 1.2 times its line height, rounded. A given
// height is used as it stands.
TEST(FolderLeaf, TabStripHeight) {
    Harness h;
    layout::TLayout* leaf = h.root->addHLayout();
    QFont big(QApplication::font());
    big.setPixelSize(40);
    struct Case { const char* name; std::optional<QFont> font; std::optional<int> strip; int want; };
    const int small = QFontMetrics(QApplication::font()).height();
    ASSERT_LT(1.2 * small, 25.0);
    const Case cases[] = {
        {"default font", std::nullopt, std::nullopt, 25},
        {"big font", big, std::nullopt, static_cast<int>(std::lround(1.2 * QFontMetrics(big).height()))},
        {"given height", std::nullopt, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c.strip is the tenth argument and c.font the twenty-seventh; the rest are left at their
        // defaults. With no prompts given, the folder has One, Two and Three. The second page lies
        // below the strip.
        auto* f = (new kit::controls::TFolderEx)
                      ->New(0, 0, 190, 120, leaf, {}, true, false, {}, c.strip, {}, {}, {}, {}, {}, {},
                            false, {}, {}, {}, false, {}, {}, {}, false, {}, c.font, false);
        EXPECT_EQ(f->nFolderHeight, c.want);
        EXPECT_EQ(f->aPrompts, (std::vector<std::string>{"One", "Two", "Three"}));
        EXPECT_EQ(f->aDialogs[1]->WindowRect(), (kit::Rect{c.want, 0, 190, 120 - c.want}));
    }
}

// The first tab is selected, its page shown; the pages share the folder's
// white brush.
TEST(FolderLeaf, FirstPageShownOnWhiteBrush) {
    Harness h;
    layout::TLayout* leaf = h.FolderLeaf();
    kit::controls::TFolderEx* f = FolderOf(leaf);
    h.Show();
    // The resize comes after Show, so the pages are laid out for 264 by 202 before the grab.
    leaf->Move(0, 0, 264, 202);
    EXPECT_EQ(f->nOption, 1);
    EXPECT_EQ(PagesShown(f), OnlyShown(1));
    ASSERT_TRUE(f->oBrush);
    EXPECT_EQ(f->oBrush->nRGBColor, 0xFFFFFFu);
    for (kit::controls::TDialog* d : f->aDialogs) EXPECT_EQ(d->oBrush, f->oBrush);
    // Grabs the folder and writes the image to the working directory. Point (200,150) lies in the
    // page area below the strip and must be white.
    const QImage shot = WidgetOf(f)->grab().toImage();
    shot.save("folder_leaf.png");
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(255, 255, 255));
}

// Colours are the kit's 0xRRGGBB throughout: a transparent folder paints its
// pages with the brush of the window it sits on, and a field takes its colours
// the same way.
TEST(FolderLeaf, ColoursReadAsTheKitWritesThem) {
    Harness h;
    // Set before the folder is made, so the folder, created with its final argument true, takes
    // this same brush object and passes its 0xRRGGBB colour to the page palette.
    h.win->oBrush = std::make_shared<kit::TBrush>(kit::TBrush{0x102030});
    auto* f = (new kit::controls::TFolderEx)
                  ->New(0, 0, 190, 120, h.win.get(), {}, true, {}, {}, {}, {}, {}, {}, {}, {}, {},
                        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, true);
    ASSERT_EQ(f->oBrush, h.win->oBrush);
    EXPECT_EQ(Page(f, 1)->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));

    // Text colour 0x405060 and background 0x708090 map byte for byte to the edit's Text and Base
    // palette roles.
    auto* g = (new kit::controls::TGet)->New(0, 0, {}, f->aDialogs.at(0), 100, 25, {}, {}, 0x405060, 0x708090);
    const QPalette pal = qobject_cast<QLineEdit*>(WidgetOf(g))->palette();
    EXPECT_EQ(pal.color(QPalette::Text), QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(pal.color(QPalette::Base), QColor(0x70, 0x80, 0x90));
}

// A position far beyond the int range saturates, as Move's does, instead of
// wrapping round.
TEST(FolderLeaf, ExtremePositionsSaturate) {
    Harness h;
    // Positions of 1e12 and -1e12 must clamp to INT_MAX and INT_MIN for both the folder and a
    // field on its first page.
    auto* f = (new kit::controls::TFolderEx)->New(1e12, -1e12, 190, 120, h.win.get());
    EXPECT_EQ(f->WindowRect().top, INT_MAX);
    EXPECT_EQ(f->WindowRect().left, INT_MIN);
    auto* g = (new kit::controls::TGet)->New(-1e12, 1e12, {}, f->aDialogs.at(0), 100, 25, {}, {}, {}, {}, {},
                                   {}, {}, true);
    EXPECT_EQ(g->WindowRect().top, INT_MIN);
    EXPECT_EQ(g->WindowRect().left, INT_MAX);
}

// One key press, made in a freshly built folder whose chosen edit has the focus.
struct KeyCase {
    const char* name;
    int field;              // the edit field that has the focus
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int disabledTab;        // 0: all enabled
    int want;               // the selected tab afterwards
};

TEST(FolderLeaf, TabLettersFromAnEditField) {
    // Shift makes no difference. Letters that are not a tab's marked letter, and digits, leave tab
    // 1 selected. With Two disabled, Alt+T reaches Three. A plain T is typed into the field.
    const KeyCase cases[] = {
        {"Alt+O", 0, Qt::Key_O, Qt::AltModifier, 0, 1},
        {"Alt+Shift+O", 0, Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier, 0, 1},
        {"Alt+T", 0, Qt::Key_T, Qt::AltModifier, 0, 2},
        {"Alt+Shift+T", 0, Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier, 0, 2},
        {"Alt+T, second field", 1, Qt::Key_T, Qt::AltModifier, 0, 2},
        {"Alt+X", 0, Qt::Key_X, Qt::AltModifier, 0, 1},
        {"Alt+W", 1, Qt::Key_W, Qt::AltModifier, 0, 1},
        {"Alt+1", 0, Qt::Key_1, Qt::AltModifier, 0, 1},
        {"Alt+T, Two disabled", 0, Qt::Key_T, Qt::AltModifier, 2, 3},
        {"T without Alt", 0, Qt::Key_T, Qt::NoModifier, 0, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        layout::TLayout* leaf = h.FolderLeaf();
        kit::controls::TFolderEx* f = FolderOf(leaf);
        leaf->Move(0, 0, 264, 202);
        // Shortcuts of the window must not see the tab letters.
        int fired = 0;
        // Window shortcuts on the same keys would fire if the press got past the folder. fired
        // staying 0 shows the folder takes the press first.
        for (const char* seq : {"Alt+T", "Alt+O", "Alt+X", "Alt+Shift+T"}) {
            auto* s = new QShortcut(QKeySequence(seq), h.Top());
            QObject::connect(s, &QShortcut::activated, [&fired] { ++fired; });
        }
        if (c.disabledTab) f->EnableTab(c.disabledTab, false);
        h.Show();
        QLineEdit* e = Edit(f, c.field);
        e->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), e);
        const QString before = e->text();

        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);

        EXPECT_EQ(f->nOption, c.want);
        EXPECT_EQ(PagesShown(f), OnlyShown(c.want));
        EXPECT_EQ(fired, 0);
        // Only Alt presses are checked to leave the text unchanged, since a plain T is typed into
        // the field.
        if (c.mods & Qt::AltModifier) {
            EXPECT_EQ(e->text(), before);  // the letter went to the folder, not the field
        }
        // Moving to another tab gives that page the focus. When tab 1 stays selected, the edit
        // keeps it.
        if (c.want != 1) {
            EXPECT_EQ(QApplication::focusWidget(), Page(f, c.want));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), e);
        }
    }
}

TEST(FolderLeaf, ClickOnTab) {
    Harness h;
    layout::TLayout* leaf = h.FolderLeaf();
    kit::controls::TFolderEx* f = FolderOf(leaf);
    leaf->Move(0, 0, 264, 202);
    std::vector<std::pair<int, int>> changes;
    // bAction receives the new and the old tab. Clicking the selected tab, a disabled tab or
    // beside the tabs must not call it, so only two changes are recorded.
    f->bAction = [&changes](int n, int old) { changes.emplace_back(n, old); };
    h.Show();
    Edit(f, 1)->setFocus();
    auto click = [&](int tab) {
        // Clicks land in the middle of the tab's box as TabRect reports it, in folder coordinates.
        const kit::controls::TFolderEx::TabBox b = f->TabRect(tab);
        QTest::mouseClick(WidgetOf(f), Qt::LeftButton, {}, QPoint(b.x + b.w / 2, b.y + b.h / 2));
    };

    click(3);
    EXPECT_EQ(f->nOption, 3);
    EXPECT_EQ(PagesShown(f), OnlyShown(3));
    EXPECT_EQ(QApplication::focusWidget(), Page(f, 3));
    click(3);  // the selected tab: nothing changes
    f->EnableTab(2, false);
    click(2);  // disabled: nothing changes
    EXPECT_EQ(f->nOption, 3);
    QTest::mouseClick(WidgetOf(f), Qt::LeftButton, {}, QPoint(250, 10));  // beside the tabs
    EXPECT_EQ(f->nOption, 3);
    click(1);
    EXPECT_EQ(f->nOption, 1);
    EXPECT_EQ(PagesShown(f), OnlyShown(1));
    // Coming back to tab 1 returns the focus to the second field, where it was before tab 3 was
    // clicked.
    EXPECT_EQ(QApplication::focusWidget(), Edit(f, 1));  // back where it was
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}, {1, 3}}));
}

// Text typed into a field survives a switch to tab 2 and back, the other field keeps its value,
// and the focus goes back to the edited field.
TEST(FolderLeaf, EditSurvivesSwitchingTabs) {
    Harness h;
    layout::TLayout* leaf = h.FolderLeaf();
    kit::controls::TFolderEx* f = FolderOf(leaf);
    leaf->Move(0, 0, 264, 202);
    h.Show();
    QLineEdit* e = Edit(f, 1);
    e->setFocus();
    QTest::keyClicks(e, " edited");
    EXPECT_EQ(Field(f, 1)->bSetGet(std::nullopt), "Another GET edited");

    QTest::keyClick(e, Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(f->nOption, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(f->nOption, 1);
    EXPECT_EQ(e->text(), "Another GET edited");
    EXPECT_EQ(Field(f, 1)->bSetGet(std::nullopt), "Another GET edited");
    EXPECT_EQ(Field(f, 0)->bSetGet(std::nullopt), "Hello world");
    EXPECT_EQ(QApplication::focusWidget(), e);
}

TEST(FolderLeaf, SetOptionEdges) {
    Harness h;
    kit::controls::TFolderEx* f = FolderOf(h.FolderLeaf());
    int calls = 0;
    f->bAction = [&calls](int, int) { ++calls; };
    // Choosing the current tab or a number outside 1..3 changes nothing and never calls bAction.
    // Only the real change to 3 calls it once.
    for (int n : {1, 0, 4, -1}) f->SetOption(n);
    EXPECT_EQ(f->nOption, 1);
    EXPECT_EQ(calls, 0);
    f->SetOption(3);
    EXPECT_EQ(f->nOption, 3);
    EXPECT_EQ(calls, 1);
}

// GetHotPos returns the 1-based tab whose letter after '&' matches, ignoring case, or 0. It skips
// the selected tab and disabled tabs and takes the first match in prompt order. "&&x" makes '&'
// its letter, and "Tail&" has none.
TEST(FolderLeaf, GetHotPosRule) {
    Harness h;
    layout::TLayout* leaf = h.root->addHLayout();
    auto* f = (new kit::controls::TFolderEx)
                  ->New(0, 0, 300, 120, leaf, {}, true, false,
                        std::vector<std::string>{"&One", "&Two", "&Three", "T&wo", "Tail&", "&&x", "&ten"});
    struct Case { int selected; int disabled; char32_t c; int want; };
    const Case cases[] = {
        {1, 0, U'T', 2}, {1, 0, U't', 2}, {2, 0, U't', 3},
        {1, 0, U'O', 0}, {2, 0, U'o', 1}, {1, 0, U'w', 4}, {1, 0, U'&', 6},
        {1, 0, U'x', 0}, {1, 0, U'l', 0}, {1, 2, U'T', 3}, {1, 4, U'w', 0},
        // Matching tabs before and after the selected one: the first in
        // prompt order wins, not the next after the selected one.
        {3, 0, U'T', 2}, {7, 0, U'T', 2}, {3, 2, U'T', 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " " + std::to_string(c.disabled) + " " +
                     std::to_string(static_cast<int>(c.c)));
        f->SetOption(c.selected);
        // Tabs 1 to 6 are re-enabled on every case except the one disabled; tab 7 is never
        // touched, so "&ten" stays enabled.
        for (int i = 1; i <= 6; ++i) f->EnableTab(i, i != c.disabled);
        EXPECT_EQ(f->GetHotPos(c.c), c.want);
    }
}

// Each tab shows its prompt without the ampersand, the letter after it
// underlined: the lowest row of text pixels in a tab is the underline, and it
// spans only that letter.
TEST(FolderLeaf, TabsDrawPromptWithUnderlinedLetter) {
    Harness h;
    layout::TLayout* leaf = h.FolderLeaf();
    kit::controls::TFolderEx* f = FolderOf(leaf);
    leaf->Move(0, 0, 264, 202);
    h.Show();
    const QImage img = WidgetOf(f)->grab().toImage();
    const QFontMetrics fm(f->oFont);
    // Pixels whose blue exceeds their red by more than 40 are taken as text; the lowest such row
    // in a tab box is taken as the underline.
    auto isText = [&](int x, int y) {
        const QColor p = img.pixelColor(x, y);
        return p.blue() - p.red() > 40;
    };
    const char* plain[] = {"One", "Two", "Three"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(plain[n - 1]);
        const kit::controls::TFolderEx::TabBox b = f->TabRect(n);
        int lowest = -1, minX = img.width(), maxX = -1;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                if (isText(x, y)) {
                    lowest = y;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(lowest, 0);
        // No ampersand: the text is as wide as the prompt without it.
        const int textW = fm.horizontalAdvance(plain[n - 1]);
        // Two pixels of slack over the prompt's advance without the ampersand.
        EXPECT_LE(maxX - minX + 1, textW + 2);
        // The underline: the lowest text row runs under the first letter only.
        const int letterW = fm.horizontalAdvance(QString(plain[n - 1][0]));
        int runMin = img.width(), runMax = -1, count = 0;
        for (int x = b.x; x < b.x + b.w; ++x)
            if (isText(x, lowest)) {
                runMin = std::min(runMin, x);
                runMax = std::max(runMax, x);
                ++count;
            }
        // The underline run must cover nearly the first letter's width, start within a pixel of
        // the text's left edge, and end within the first letter.
        EXPECT_GE(count, letterW - 3);
        EXPECT_LE(runMin - minX, 1);
        EXPECT_LE(runMax - minX, letterW + 1);
    }
}

}  // namespace
