// The demo's tree of layouts on Qt widgets, laid out by resizing the real
// top-level widget: every kit rectangle, every widget's geometry, the order
// of the moves and which windows got a size message.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <cstdlib>
#include <filesystem>

#include <map>
#include <string>
#include <vector>

#include "demo_window/main_procedure.h"
#include "kit/core/error.h"
#include "kit/qt/browse.h"
#include "kit/qt/error_handler.h"
#include "layout_engine/layout.h"
#include "table/workarea.h"
#include "tests/qt_window/qt_support.h"

using kit::Rect;
using kit::TWindow;
using layout::TLayout;

namespace {

const std::vector<std::string> kLayouts = {"root", "H2", "row2", "H2_2", "H2_1",
                                           "row1", "H1_2", "H1_1", "H1"};
const std::vector<std::string> kAllMoves = {"root", "H2", "row2", "H2_2", "folder2", "H2_1", "browse2",
                                            "row1", "H1_2", "browse1", "H1_1", "folder1", "H1", "title"};
const std::map<std::string, std::string> kContentOf = {{"H1", "title"},      {"H1_1", "folder1"},
                                                       {"H1_2", "browse1"}, {"H2_1", "browse2"},
                                                       {"H2_2", "folder2"}};

// The rectangles of a pass for a main-window client area of W by H.
std::map<std::string, Rect> Pass(int W, int H) {
    const int A = (H + 4) / 2, B = (W - 72) / 2, w2 = W - 73, h2 = H + 3 - A;
    std::map<std::string, Rect> r = {
        {"root", {-1, -1, W + 2, H + 3}}, {"H1", {0, 0, 75, H + 3}},   {"H2", {0, 75, w2, H + 3}},
        {"row1", {0, 0, w2, A}},          {"row2", {A, 0, w2, h2}},     {"H1_1", {0, 0, B, A}},
        {"H1_2", {0, B, w2 - B, A}},      {"H2_1", {0, 0, B, h2}},      {"H2_2", {0, B, w2 - B, h2}},
    };
    for (const auto& [leaf, content] : kContentOf)
        r[content] = {0, 0, r[leaf].width, r[leaf].height + 1};
    return r;
}

class DemoTreeOnQt : public ::testing::Test {
protected:
    // Names the windows of a tree built as MAIN builds it.
    void NameTree(TWindow* main) {
        window = main;
        auto* root = static_cast<TLayout*>(main->oClient);
        Name(root, "root");
        Name(root->aHLayout[0], "H1");
        auto* h2 = Name(root->aHLayout[1], "H2");
        auto* row1 = Name(static_cast<TLayout*>(h2)->aVLayout[0], "row1");
        auto* row2 = Name(static_cast<TLayout*>(h2)->aVLayout[1], "row2");
        Name(static_cast<TLayout*>(row1)->aHLayout[0], "H1_1");
        Name(static_cast<TLayout*>(row1)->aHLayout[1], "H1_2");
        Name(static_cast<TLayout*>(row2)->aHLayout[0], "H2_1");
        Name(static_cast<TLayout*>(row2)->aHLayout[1], "H2_2");
        for (const auto& [leaf, content] : kContentOf)
            if (TWindow* c = byName.at(leaf)->oClient) Name(c, content);
        log.Watch(main);
        for (auto& [w, name] : names) log.Watch(const_cast<TWindow*>(w));
    }
    TWindow* Name(TWindow* w, const std::string& name) {
        names[w] = name;
        byName[name] = w;
        return w;
    }

    void Resize(int w, int h) {
        peers.moves.clear();
        log.received.clear();
        qtsupport::ResizeClient(window, w, h);
    }
    std::vector<std::string> Moved() const {
        std::vector<std::string> out;
        for (const auto& m : peers.moves)
            if (names.count(m.window)) out.push_back(names.at(m.window));
        return out;
    }
    std::vector<std::string> GotSizeMessage() const {
        std::vector<std::string> out;
        for (const auto* w : log.received) out.push_back(w == window ? "main" : names.at(w));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every named window's kit rectangle and its widget's geometry.
    void ExpectPass(int W, int H) {
        for (const auto& [name, r] : Pass(W, H)) {
            if (!byName.count(name)) continue;
            const TWindow* w = byName.at(name);
            EXPECT_EQ(w->WindowRect(), r) << name << " at " << W << "x" << H;
            const QWidget* qw = kit::qt::WidgetOf(w);
            ASSERT_NE(qw, nullptr) << name;
            EXPECT_EQ(qw->geometry(), QRect(r.left, r.top, std::max(0, r.width), std::max(0, r.height)))
                << name << " at " << W << "x" << H;
        }
    }

    qtsupport::RecordingQtPeers peers;
    testsupport::SizeMessageLog log;
    TWindow* window = nullptr;
    std::map<const TWindow*, std::string> names;
    std::map<std::string, TWindow*> byName;
};

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The real MAIN, its fillers as they are: the nine layouts' moves and
// rectangles; a leaf's content, where a filler made one, is fitted to it.
TEST_F(DemoTreeOnQt, MainLaysOutItsTreeAndEndsWhenClosed) {
    bool ran = false;
    const bool closed = qtsupport::RunInLoop(MAIN, [&] {
        ran = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<kit::qt::TopLevelWidget*>(w); t && t->isVisible()) window = t->KitWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(kit::qt::TopLevelOf(window)->windowTitle(), "testing layout");
        EXPECT_EQ(window->Width(), 545);
        EXPECT_EQ(window->Height(), 289);
        NameTree(window);
        const kit::Size c = window->ClientSize();
        ExpectPass(c.width, c.height);  // the first pass came with the showing

        Resize(600, 400);
        std::vector<std::string> layoutMoves;
        for (const auto& n : Moved())
            if (std::find(kLayouts.begin(), kLayouts.end(), n) != kLayouts.end()) layoutMoves.push_back(n);
        EXPECT_EQ(layoutMoves, kLayouts);
        ExpectPass(600, 400);
        for (const auto& [leaf, content] : kContentOf) {
            const TWindow* l = byName.at(leaf);
            if (l->oClient) {
                EXPECT_EQ(l->oClient->WindowRect(),
                          (Rect{0, 0, l->WindowRect().width, l->WindowRect().height + 1}))
                    << content;
            }
        }
        Resize(801, 451);
        ExpectPass(801, 451);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closed);
}

// Started without the table and answered Default in both dialogs: the
// window system's reports of the hidden window during the dialogs reach no
// hook, and the showing lays the whole tree out; both browses show one empty
// column "A".
TEST_F(DemoTreeOnQt, DefaultInTheStartUpDialogsKeepsTheFirstPass) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "demo_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    std::filesystem::current_path(tmpl);

    int dialogs = 0;
    kit::qt::ErrorHandlerOptions opt;
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string&) {
        ++dialogs;
        // What Qt does when the window system reports the hidden window's
        // geometry inside a modal dialog's loop: it takes the size over and
        // sends the resize.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = dynamic_cast<kit::qt::TopLevelWidget*>(w);
            if (!t || !t->KitWindow()) continue;
            QResizeEvent ev(QSize(545, 289), t->size());
            t->resize(545, 289);
            QCoreApplication::sendEvent(t, &ev);
        }
        return kit::qt::DialogChoice::Default;
    };
    opt.loopRunning = [] { return false; };
    kit::ErrorHandler saved = kit::SetErrorHandler(kit::qt::MakeErrorHandler(opt));

    const bool closed = qtsupport::RunInLoop(MAIN, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<kit::qt::TopLevelWidget*>(w); t && t->isVisible()) window = t->KitWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->WindowRect(), (Rect{32, 16, 545, 289}));
        NameTree(window);
        const kit::Size c = window->ClientSize();
        ExpectPass(c.width, c.height);
        for (const char* b : {"browse1", "browse2"}) {
            const auto* browse = dynamic_cast<const kit::TXBrowse*>(byName.at(b));
            ASSERT_NE(browse, nullptr) << b;
            ASSERT_EQ(browse->aCols.size(), 1u) << b;
            EXPECT_EQ(browse->aCols[0].cHeader, "A") << b;
            EXPECT_EQ(browse->RowCount(), 0u) << b;
        }
    });
    kit::SetErrorHandler(std::move(saved));
    table::CloseAll();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(tmpl);
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs, 2);
}

// The same tree with stand-in contents in every leaf: all fourteen moves.
class StandInTree : public DemoTreeOnQt {
protected:
    void SetUp() override {
        main_.New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
                  nullptr, {}, true, true, true, true, false, {}, "oWnd");
        auto* root = (new TLayout)->New(&main_);
        auto* h1 = root->addHLayout(75);
        h1->oClient = testsupport::MakeContent(h1, {-2, -2, 63, 463});
        auto* h2 = root->addHLayout();
        h2->addVLayout();
        h2->addVLayout();
        Leaf(h2->aVLayout[0], {0, 0, 190, 120});
        Leaf(h2->aVLayout[0], {10, 10, 300, 200});
        Leaf(h2->aVLayout[1], {10, 10, 300, 200});
        Leaf(h2->aVLayout[1], {0, 0, 190, 120});
        NameTree(&main_);
    }
    static void Leaf(TLayout* row, Rect r) {
        auto* leaf = row->addHLayout();
        leaf->oClient = testsupport::MakeContent(leaf, r);
    }
    TWindow main_;
};

TEST_F(StandInTree, WorkedPassesThroughTheRealWidget) {
    std::vector<std::string> everyone;
    for (const auto& [w, name] : names) everyone.push_back(name);
    everyone.push_back("main");

    EXPECT_TRUE(qtsupport::RunInLoop([&] { main_.Activate(); }, [&] {
        Resize(600, 400);
        EXPECT_EQ(Moved(), kAllMoves);
        EXPECT_EQ(GotSizeMessage(), Sorted(everyone));
        ExpectPass(600, 400);

        // The same size again: the widget reports nothing; a repeated size
        // message moves the root only, and nothing below it gets a message.
        Resize(600, 400);
        EXPECT_TRUE(Moved().empty());
        peers.moves.clear();
        log.received.clear();
        main_.SizeMessage(kit::SIZE_RESTORED, 600, 400);
        EXPECT_EQ(Moved(), std::vector<std::string>{"root"});
        EXPECT_EQ(GotSizeMessage(), std::vector<std::string>{"main"});

        // Width only (W - 73 from odd to even): "H1" is moved to the same
        // place, it and its content get no size message; the left columns
        // keep their size.
        Resize(601, 400);
        EXPECT_EQ(Moved(), (std::vector<std::string>{"root", "H2", "row2", "H2_2", "folder2", "H2_1",
                                                     "row1", "H1_2", "browse1", "H1_1", "H1"}));
        EXPECT_EQ(GotSizeMessage(), Sorted({"main", "root", "H2", "row1", "row2", "H1_2", "browse1",
                                            "H2_2", "folder2"}));
        ExpectPass(601, 400);

        Resize(801, 451);
        EXPECT_EQ(Moved(), kAllMoves);
        EXPECT_EQ(GotSizeMessage(), Sorted(everyone));
        ExpectPass(801, 451);

        // Minimised: a client area of 0 by 0; "H2" gets a negative width in
        // the kit and an empty widget.
        kit::qt::TopLevelOf(&main_)->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_EQ(byName["root"]->WindowRect(), (Rect{-1, -1, 2, 3}));
        EXPECT_EQ(byName["H2"]->WindowRect(), (Rect{0, 75, -73, 3}));
        EXPECT_EQ(byName["title"]->WindowRect(), (Rect{0, 0, 75, 4}));
        EXPECT_EQ(kit::qt::WidgetOf(byName["H2"])->geometry(), QRect(75, 0, 0, 3));
        kit::qt::TopLevelOf(&main_)->showNormal();
        QCoreApplication::processEvents();
        ExpectPass(801, 451);
    }));
}

}  // namespace
