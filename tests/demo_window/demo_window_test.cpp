// The demo's tree of layouts on Qt widgets, laid out by resizing the real
// top-level widget: every kit rectangle, every widget's geometry, the order
// of the moves and which windows got a size message.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/browse.h"
#include "controls/error_handler.h"
#include "demo_window/demo_tree.h"
#include "demo_window/main_procedure.h"
#include "kit/core/error.h"
#include "layout_engine/layout.h"
#include "table/workarea.h"
#include "tests/support/qt_support.h"
#include "tests/support/window_names.h"

using kit::Rect;
using kit::TWindow;
using Names = std::multiset<std::string>;  // window names, once per size message

namespace {

const std::vector<std::string> kLayouts = {"root", "H2", "row2", "H2_2", "H2_1",
                                           "row1", "H1_2", "H1_1", "H1"};
const std::vector<std::string> kAllMoves = {"root", "H2", "row2", "H2_2", "folder2", "H2_1", "browse2",
                                            "row1", "H1_2", "browse1", "H1_1", "folder1", "H1", "title"};

// The rectangles of a pass for a main-window client area of W by H.
std::map<std::string, Rect> Pass(int W, int H) {
    const int A = (H + 4) / 2, B = (W - 72) / 2, w2 = W - 73, h2 = H + 3 - A;
    std::map<std::string, Rect> r = {
        {"root", {-1, -1, W + 2, H + 3}}, {"H1", {0, 0, 75, H + 3}},   {"H2", {0, 75, w2, H + 3}},
        {"row1", {0, 0, w2, A}},          {"row2", {A, 0, w2, h2}},     {"H1_1", {0, 0, B, A}},
        {"H1_2", {0, B, w2 - B, A}},      {"H2_1", {0, 0, B, h2}},      {"H2_2", {0, B, w2 - B, h2}},
    };
    for (const auto& [leaf, content] : testsupport::DemoContentNames())
        r[content] = {0, 0, r[leaf].width, r[leaf].height + 1};
    return r;
}

class DemoTreeOnQt : public ::testing::Test {
protected:
    // Names the windows of the demo tree on main and watches their size messages.
    void NameTree(TWindow* main) {
        window = main;
        const DemoLayouts layouts = DemoLayoutsOf(main);
        ASSERT_FALSE(layouts.empty()) << "no demo tree on the window";
        names.NameDemoTree(main, layouts);
        names.WatchAll(log);
    }

    void Resize(int w, int h) {
        peers.placements.clear();
        log.received.clear();
        qtsupport::ResizeClient(window, w, h);
    }
    std::vector<std::string> Moved() const { return names.Moved(peers.placements); }
    Names GotSizeMessage() const { return names.Resized(log); }
    // Every named window's kit rectangle and its widget's geometry.
    void ExpectPass(int W, int H) {
        for (const auto& [name, r] : Pass(W, H)) {
            if (!names.Has(name)) continue;
            const TWindow* w = names(name);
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
    testsupport::WindowNames names;
};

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
        for (const auto& [leaf, content] : testsupport::DemoContentNames()) {
            const TWindow* l = names(leaf);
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
    kit::controls::ErrorHandlerOptions opt;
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
        return kit::controls::DialogChoice::Default;
    };
    opt.loopRunning = [] { return false; };
    kit::ErrorHandler saved = kit::SetErrorHandler(kit::controls::MakeErrorHandler(opt));

    const bool closed = qtsupport::RunInLoop(MAIN, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<kit::qt::TopLevelWidget*>(w); t && t->isVisible()) window = t->KitWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->WindowRect(), (Rect{32, 16, 545, 289}));
        NameTree(window);
        const kit::Size c = window->ClientSize();
        ExpectPass(c.width, c.height);
        for (const char* b : {"browse1", "browse2"}) {
            const auto* browse = dynamic_cast<const kit::controls::TXBrowse*>(names(b));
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
        BuildDemoTree(&main_, testsupport::StandInDemoContents());
        NameTree(&main_);
    }
    TWindow main_;
};

TEST_F(StandInTree, WorkedPassesThroughTheRealWidget) {
    Names everyone;
    for (const auto& [name, w] : names.ByName()) everyone.insert(name);

    EXPECT_TRUE(qtsupport::RunInLoop([&] { main_.Activate(); }, [&] {
        Resize(600, 400);
        EXPECT_EQ(Moved(), kAllMoves);
        EXPECT_EQ(GotSizeMessage(), everyone);
        ExpectPass(600, 400);

        // The same size again: the widget reports nothing; a repeated size
        // message moves the root only, and nothing below it gets a message.
        Resize(600, 400);
        EXPECT_TRUE(Moved().empty());
        peers.placements.clear();
        log.received.clear();
        main_.SizeMessage(kit::SIZE_RESTORED, 600, 400);
        EXPECT_EQ(Moved(), std::vector<std::string>{"root"});
        EXPECT_EQ(GotSizeMessage(), Names{"main"});

        // Width only (W - 73 from odd to even): "H1" is moved to the same
        // place, it and its content get no size message; the left columns
        // keep their size.
        Resize(601, 400);
        EXPECT_EQ(Moved(), (std::vector<std::string>{"root", "H2", "row2", "H2_2", "folder2", "H2_1",
                                                     "row1", "H1_2", "browse1", "H1_1", "H1"}));
        EXPECT_EQ(GotSizeMessage(),
                  (Names{"main", "root", "H2", "row1", "row2", "H1_2", "browse1", "H2_2", "folder2"}));
        ExpectPass(601, 400);

        Resize(801, 451);
        EXPECT_EQ(Moved(), kAllMoves);
        EXPECT_EQ(GotSizeMessage(), everyone);
        ExpectPass(801, 451);

        // Minimised: a client area of 0 by 0; "H2" gets a negative width in
        // the kit and an empty widget.
        kit::qt::TopLevelOf(&main_)->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_EQ(names("root")->WindowRect(), (Rect{-1, -1, 2, 3}));
        EXPECT_EQ(names("H2")->WindowRect(), (Rect{0, 75, -73, 3}));
        EXPECT_EQ(names("title")->WindowRect(), (Rect{0, 0, 75, 4}));
        EXPECT_EQ(kit::qt::WidgetOf(names("H2"))->geometry(), QRect(75, 0, 0, 3));
        kit::qt::TopLevelOf(&main_)->showNormal();
        QCoreApplication::processEvents();
        ExpectPass(801, 451);
    }));
}

}  // namespace
