// The top-level window: New, Activate, size messages from the real widget,
// the close road, and the creation failure.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QWindow>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/core/error.h"
#include "kit/core/window_system.h"
#include "tests/qt_window/qt_support.h"

using kit::Rect;
using kit::TWindow;

namespace {

// The style that NewDemoWindow's arguments are expected to produce, checked against nStyle.
constexpr int kDemoStyle = kit::WS_CAPTION | kit::WS_SYSMENU | kit::WS_THICKFRAME |
                           kit::WS_MINIMIZEBOX | kit::WS_MAXIMIZEBOX | kit::WS_CLIPCHILDREN;

// Builds the window every test here uses and returns what New returns, which NewOfTheDemoWindow
// expects to be the window itself.
TWindow* NewDemoWindow(TWindow& w) {
    return w.New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
                 nullptr, {}, true, true, true, true, false, {}, "oWnd");
}

// Model windows: no window system installed.
class ModelTopLevel : public ::testing::Test {
protected:
    // With no window system installed, New builds a model window. The saved system is put back in
    // TearDown so later tests still reach Qt.
    void SetUp() override {
        saved_ = kit::GetWindowSystem();
        kit::SetWindowSystem(nullptr);
    }
    void TearDown() override { kit::SetWindowSystem(saved_); }

private:
    kit::WindowSystem* saved_ = nullptr;
};

TEST_F(ModelTopLevel, NewTakesTheDefaultRectangleInTextCells) {
    struct Case {
        kit::Arg top, left, bottom, right;
        std::optional<bool> lPixel;
        Rect expected;
    };
    // Rectangles are top, left, width, height. With lPixel true the arguments are pixels and
    // bottom and right are inclusive: 10 to 109 gives height 100, and 20 to 319 gives width 300.
    // An unset lPixel gives the same default as false.
    const Case cases[] = {
        {{}, {}, {}, {}, false, {32, 16, 545, 289}},
        {{}, {}, {}, {}, {}, {32, 16, 545, 289}},
        {1, 1, 10, 40, false, {16, 8, 313, 145}},
        {10, 20, 109, 319, true, {10, 20, 300, 100}},
    };
    for (const auto& c : cases) {
        TWindow w;
        w.New(c.top, c.left, c.bottom, c.right, "x", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
              nullptr, {}, {}, {}, {}, {}, c.lPixel);
        EXPECT_EQ(w.WindowRect(), c.expected);
        // nBottom and nRight are the last row and column, inclusive. For the default, 32 + 289 - 1
        // = 320.
        EXPECT_EQ(w.nBottom, c.expected.top + c.expected.height - 1);
        EXPECT_EQ(w.nRight, c.expected.left + c.expected.width - 1);
    }
}

TEST_F(ModelTopLevel, NewOfTheDemoWindow) {
    TWindow w;
    EXPECT_EQ(NewDemoWindow(w), &w);
    EXPECT_TRUE(w.HasWindow());
    EXPECT_TRUE(w.IsTopLevel());
    EXPECT_EQ(w.Width(), 545);
    EXPECT_EQ(w.Height(), 289);
    EXPECT_EQ(w.nBottom, 320);
    EXPECT_EQ(w.nRight, 560);
    EXPECT_EQ(w.nStyle, kDemoStyle);
    EXPECT_EQ(w.cCaption, "testing layout");
    EXPECT_EQ(w.cVarName, "oWnd");
    ASSERT_TRUE(w.oBrush);
    // The window's brush carries the pane colour.
    EXPECT_EQ(w.oBrush->nRGBColor, w.nClrPane);
    EXPECT_EQ(w.oClient, nullptr);
    EXPECT_FALSE(w.bResized);

    TWindow bare;  // no caption bar: no system menu and no boxes either
    bare.New({}, {}, {}, {}, "b", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {}, nullptr, "NONE",
             true, false, true, true);
    EXPECT_EQ(bare.nStyle, kit::WS_CLIPCHILDREN);
}

TEST_F(ModelTopLevel, ActivateStepsAndCloseRoad) {
    TWindow w;
    NewDemoWindow(w);
    std::vector<std::string> steps;
    // bInit receives the window itself; recording "init?" otherwise makes a wrong argument show up
    // in the step list.
    w.bInit = [&](TWindow* o) {
        steps.push_back(o == &w ? "init" : "init?");
        return kit::Value{};
    };
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        steps.push_back(!t && !nw && !nh ? "resize()" : "resize(...)");
        return kit::Value{};
    };
    bool valid = false;
    // The last argument is the validity check consulted on close. It captures valid by reference,
    // so flipping valid below changes its answer.
    w.Activate({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, [&] { return valid; });
    // Activate runs bInit first, then bResized with no arguments.
    EXPECT_EQ(steps, (std::vector<std::string>{"init", "resize()"}));
    EXPECT_EQ(kit::MainWindow(), &w);

    w.SysCommand(kit::SC_CLOSE);  // bValid refuses
    EXPECT_TRUE(w.HasWindow());
    valid = true;
    // An accepted close destroys the window and clears the main-window pointer.
    w.SysCommand(kit::SC_CLOSE);
    EXPECT_FALSE(w.HasWindow());
    EXPECT_EQ(kit::MainWindow(), nullptr);
}

// Every creation fails with a system error text, and the other members do nothing, so no window
// can exist.
class RefusingWindowSystem : public kit::WindowSystem {
public:
    std::unique_ptr<kit::WindowPeer> CreateTopLevel(TWindow&, const kit::TopLevelParams&,
                                                    std::string& cSysError) override {
        cSysError = "Out of window handles.";
        return nullptr;
    }
    kit::Color SysColor(int) const override { return 0; }
    void Show(TWindow&, kit::ShowState) override {}
    void RunLoop() override {}
    void PostClose(TWindow&) override {}
    void PostQuit() override {}
};

TEST_F(ModelTopLevel, RefusedWindowEndsTheProgramThroughTheErrorHandler) {
    // The block runs in a child process that must exit with code 1 after printing text that
    // matches the regex. This pins both the error's wording and the handler's formatting.
    EXPECT_EXIT(
        {
            RefusingWindowSystem ws;
            kit::SetWindowSystem(&ws);
            kit::SetErrorHandler([](const kit::TError& e) {
                std::fprintf(stderr, "%s%s\n", kit::DescriptionLine(e).c_str(), e.cOperation.c_str());
                return e.lCanDefault ? kit::ErrorAnswer::Default : kit::ErrorAnswer::Retry;
            });
            TWindow w;
            NewDemoWindow(w);
        },
        ::testing::ExitedWithCode(1),
        "\\(DOS Error 0\\) WINKIT/6  Cannot create window or control\n"
        "Class: TWindow\nCaption: testing layout\nSystem Error: Out of window handles\\.");
}

// Qt windows, offscreen.
TEST(QtTopLevel, NewMakesAHiddenWindowOfTheOuterSize) {
    // No window system is cleared here, so New goes through the Qt one and makes a real widget
    // that is still hidden.
    TWindow w;
    NewDemoWindow(w);
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->windowTitle(), "testing layout");
    EXPECT_EQ(w.WindowRect(), (Rect{32, 16, 545, 289}));
    EXPECT_EQ(w.Width(), 545);
    EXPECT_EQ(w.Height(), 289);
    const QMargins m = t->Frame();
    // The client size is the outer size less the widget's frame margins on each side.
    EXPECT_EQ(w.ClientSize(), (kit::Size{545 - m.left() - m.right(), 289 - m.top() - m.bottom()}));
    const auto flags = t->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    // QRgb carries alpha in its top byte, so only the low 24 bits are compared with the pane
    // colour.
    EXPECT_EQ(t->palette().color(QPalette::Window).rgb() & 0xFFFFFFu, w.nClrPane);
}

TEST(QtTopLevel, ActivateShowsRunsTheLoopAndClosingEndsIt) {
    TWindow w;
    NewDemoWindow(w);
    std::vector<std::string> calls;
    w.bInit = [&](TWindow*) {
        calls.push_back("init");
        return kit::Value{};
    };
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        calls.push_back(t ? std::to_string(*t) + ":" + std::to_string(*nw) + "x" + std::to_string(*nh)
                          : "()");
        return kit::Value{};
    };
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    const kit::Size first = w.ClientSize();
    std::vector<std::string> beforeLoop;
    // Activate starts the loop and the second lambda runs inside it. The result, expected true,
    // reports that closing ended the loop.
    const bool closed = qtsupport::RunInLoop([&] { w.Activate(); }, [&] {
        beforeLoop = calls;
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(kit::MainWindow(), &w);
        EXPECT_TRUE(kit::MessageLoopRunning());
        // A refused close keeps the window.
        w.bValid = [] { return false; };
        t->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.HasWindow());
        // Clearing bValid lets the close that ends the loop go through.
        w.bValid = {};
    });
    EXPECT_TRUE(closed);
    // The showing brought the first size message, before bInit and the direct call.
    EXPECT_EQ(beforeLoop, (std::vector<std::string>{
                              "0:" + std::to_string(first.width) + "x" + std::to_string(first.height),
                              "init", "()"}));
    // After the close, the kit window has no peer, no widget and no main window, and the loop is
    // no longer running.
    EXPECT_FALSE(w.HasWindow());
    EXPECT_EQ(kit::qt::TopLevelOf(&w), nullptr);
    EXPECT_EQ(kit::MainWindow(), nullptr);
    EXPECT_FALSE(kit::MessageLoopRunning());
}

// While the window is being built, what the window system reports of it (in
// a nested loop such as a modal dialog's) reaches no callback and leaves
// nothing behind: the show still brings the first size message, for the
// outer rectangle asked for.
TEST(QtTopLevel, SizeMessagesBeforeActivateReachNoCallback) {
    TWindow w;
    NewDemoWindow(w);
    std::vector<std::string> calls;
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        calls.push_back(t ? std::to_string(*t) + ":" + std::to_string(*nw) + "x" + std::to_string(*nh)
                          : "()");
        return kit::Value{};
    };
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    const kit::Size first = w.ClientSize();
    // As Qt does when the window system reports a geometry of the hidden
    // window: it takes the size over and sends the resize.
    for (const QSize& s : {QSize(500, 300), QSize(first.width, first.height)}) {
        // Each event carries the new and the old size. The geometry is set first so the widget
        // already has the size the event reports.
        QResizeEvent ev(s, t->size());
        t->setGeometry(QRect(t->pos(), s));
        QCoreApplication::sendEvent(t, &ev);
    }
    // A resize queued through Qt and delivered by processEvents must not reach any callback
    // either.
    t->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty()) << calls.front();
    // The kit still sees the rectangle it asked for.
    EXPECT_EQ(w.Width(), 545);
    EXPECT_EQ(w.Height(), 289);
    EXPECT_EQ(w.ClientSize(), first);
    std::vector<std::string> beforeLoop;
    // No bInit is set, so the show's size message is followed only by the direct call of bResized.
    EXPECT_TRUE(qtsupport::RunInLoop([&] { w.Activate(); }, [&] {
        beforeLoop = calls;
        EXPECT_EQ(w.WindowRect(), (Rect{32, 16, 545, 289}));
    }));
    EXPECT_EQ(beforeLoop, (std::vector<std::string>{
                              "0:" + std::to_string(first.width) + "x" + std::to_string(first.height),
                              "()"}));
}

TEST(QtTopLevel, WindowSystemResizesAndStatesBecomeSizeMessages) {
    TWindow w;
    NewDemoWindow(w);
    std::vector<std::string> messages;
    std::vector<kit::Size> clientSeen;
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        // Only messages with a type are recorded; Activate's direct call without arguments is
        // skipped.
        if (t) {
            messages.push_back(std::to_string(*t) + ":" + std::to_string(*nw) + "x" + std::to_string(*nh));
            // Reading ClientSize inside the callback shows that the kit has already taken the new
            // size when bResized runs.
            clientSeen.push_back(w.ClientSize());
        }
        return kit::Value{};
    };
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    EXPECT_TRUE(qtsupport::RunInLoop([&] { w.Activate(); }, [&] {
        messages.clear();
        clientSeen.clear();
        qtsupport::ResizeClient(&w, 600, 400);
        // The second call asks for the size the client already has.
        qtsupport::ResizeClient(&w, 600, 400);  // no change, no message
        t->showMinimized();
        QCoreApplication::processEvents();
        t->showNormal();
        QCoreApplication::processEvents();
    }));
    // Only the first two messages and the last one are checked, so any extra messages in between
    // are tolerated.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "0:600x400");
    // Minimising arrives as type 1 with a client of 0 by 0.
    EXPECT_EQ(messages[1], "1:0x0");
    EXPECT_EQ(clientSeen[1], (kit::Size{0, 0}));
    EXPECT_EQ(messages.back(), "0:600x400");
}

}  // namespace
