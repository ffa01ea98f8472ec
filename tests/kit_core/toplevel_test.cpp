// The kit core's top-level window without Qt: New, Activate and the close
// road on the model (no window system) and on fake window systems.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/error.h"
#include "kit/core/window.h"
#include "kit/core/window_system.h"
#include "tests/support/kit_printers.h"

using kit::Rect;
using kit::TWindow;

namespace {

// This is the style New derives for the demo window. It is checked against nStyle on the model and
// on the recording window system.
constexpr int kDemoStyle = kit::WS_CAPTION | kit::WS_SYSMENU | kit::WS_THICKFRAME |
                           kit::WS_MINIMIZEBOX | kit::WS_MAXIMIZEBOX | kit::WS_CLIPCHILDREN;

// The arguments are positional. With no coordinates, New takes the default rectangle {32, 16, 545,
// 289}, meaning top, left, width, height. It returns the window itself.
TWindow* NewDemoWindow(TWindow& w) {
    return w.New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
                 nullptr, {}, true, true, true, true, false, {}, "oWnd");
}

// Model windows: no window system installed.
class ModelTopLevel : public ::testing::Test {
protected:
    // The installed window system is saved and cleared, so TWindow runs as a pure model. TearDown
    // restores it for later tests.
    void SetUp() override {
        saved_ = kit::GetWindowSystem();
        kit::SetWindowSystem(nullptr);
    }
    void TearDown() override { kit::SetWindowSystem(saved_); }

private:
    kit::WindowSystem* saved_ = nullptr;
};

// The cell rows fit cells 16 pixels high and 8 wide, with inclusive edges. Top 1 gives 16 and
// bottom 10 gives 160, so the height is 160 - 16 + 1 = 145. Right 40 gives 320, so the width is
// 320 - 8 + 1 = 313. With lPixel true the numbers are pixels: 109 - 10 + 1 = 100 high.
TEST_F(ModelTopLevel, NewTakesTheDefaultRectangleInTextCells) {
    struct Case {
        kit::Arg top, left, bottom, right;
        std::optional<bool> lPixel;
        Rect expected;
    };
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
        // nBottom and nRight are inclusive edges, start + span - 1. For the default that gives 32
        // + 289 - 1 = 320.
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
    // The background brush takes the pane colour. No client and no bResized exist until the caller
    // sets them.
    EXPECT_EQ(w.oBrush->nRGBColor, w.nClrPane);
    EXPECT_EQ(w.oClient, nullptr);
    EXPECT_FALSE(w.bResized);

    // "NONE" drops the caption bar. Even with the later flags true, only WS_CLIPCHILDREN stays in
    // the style.
    TWindow bare;  // no caption bar: no system menu and no boxes either
    bare.New({}, {}, {}, {}, "b", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {}, nullptr, "NONE",
             true, false, true, true);
    EXPECT_EQ(bare.nStyle, kit::WS_CLIPCHILDREN);
}

TEST_F(ModelTopLevel, ActivateStepsAndCloseRoad) {
    TWindow w;
    NewDemoWindow(w);
    std::vector<std::string> steps;
    // Activate calls bInit with the window itself, then bResized with all three arguments absent.
    // It also makes the window the main window.
    w.bInit = [&](TWindow* o) {
        steps.push_back(o == &w ? "init" : "init?");
        return kit::Value{};
    };
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        steps.push_back(!t && !nw && !nh ? "resize()" : "resize(...)");
        return kit::Value{};
    };
    bool valid = false;
    w.Activate({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, [&] { return valid; });
    EXPECT_EQ(steps, (std::vector<std::string>{"init", "resize()"}));
    EXPECT_EQ(kit::MainWindow(), &w);

    // With no window system, SysCommand(SC_CLOSE) asks bValid and, on true, destroys the window at
    // once. That also clears MainWindow.
    w.SysCommand(kit::SC_CLOSE);  // bValid refuses
    EXPECT_TRUE(w.HasWindow());
    valid = true;
    w.SysCommand(kit::SC_CLOSE);
    EXPECT_FALSE(w.HasWindow());
    EXPECT_EQ(kit::MainWindow(), nullptr);
}

// Creation fails here: CreateTopLevel fills cSysError and returns no peer. The other overrides do
// nothing.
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
    // A refused creation raises WINKIT/6 through the error handler. Its cOperation carries the
    // Class, Caption and System Error lines, the last holding cSysError unchanged. The handler
    // prints them and the child exits with code 1. The pattern escapes the parentheses and the
    // final dot.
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

// A window system that records what the kit asks of it; its loop lets the
// user close the window and delivers the queued messages.
class RecordingWindowSystem : public kit::WindowSystem {
public:
    // The parameters are recorded and a Peer is returned whose geometry is the requested outer
    // rectangle. There is no frame, so the client size equals the outer size.
    std::unique_ptr<kit::WindowPeer> CreateTopLevel(TWindow&, const kit::TopLevelParams& p,
                                                    std::string&) override {
        params = p;
        steps.push_back("create");
        return std::make_unique<Peer>(p.outer);
    }
    // COLOR_WINDOW gives 0xF0F0F0 and every other index gives 0x101010. The test sees these in
    // nClrPane and nClrText.
    kit::Color SysColor(int nIndex) const override { return nIndex == kit::COLOR_WINDOW ? 0xF0F0F0 : 0x101010; }
    void Show(TWindow&, kit::ShowState state) override {
        steps.push_back(state == kit::ShowState::Normal ? "show" : "show?");
    }
    // The loop records whether the main window and the running flag are visible inside it, then
    // closes the user's window. PostClose only queues, so the loop delivers queued close messages
    // until PostQuit sets quit.
    void RunLoop() override {
        steps.push_back("loop");
        loopSawMain = kit::MainWindow() == user && kit::MessageLoopRunning();
        user->SysCommand(kit::SC_CLOSE);
        while (!quit && closing) {
            // closing is cleared before CloseMessage runs, so a PostClose made while handling it
            // queues a fresh message.
            TWindow* w = std::exchange(closing, nullptr);
            w->CloseMessage();
        }
    }
    void PostClose(TWindow& w) override {
        steps.push_back("post close");
        closing = &w;
    }
    void PostQuit() override {
        steps.push_back("post quit");
        quit = true;
    }

    kit::TopLevelParams params;
    std::vector<std::string> steps;
    // user must be set before Activate, because RunLoop dereferences it.
    TWindow* user = nullptr;  // the window the user closes in the loop
    TWindow* closing = nullptr;
    bool quit = false;
    bool loopSawMain = false;

private:
    // The peer just stores the rectangle it is given. ClientSize reports the whole rectangle.
    class Peer : public kit::WindowPeer {
    public:
        explicit Peer(Rect r) : rect_(r) {}
        void SetGeometry(const Rect& r) override { rect_ = r; }
        Rect Geometry() const override { return rect_; }
        kit::Size ClientSize() const override { return {rect_.width, rect_.height}; }

    private:
        Rect rect_;
    };
};

// Here the close goes through the window system: SysCommand posts a close, and the destroyed main
// window posts the quit.
TEST_F(ModelTopLevel, NewActivateAndCloseRoadOnAWindowSystem) {
    RecordingWindowSystem ws;
    kit::SetWindowSystem(&ws);
    TWindow w;
    ws.user = &w;
    NewDemoWindow(w);
    EXPECT_EQ(ws.params.outer, (Rect{32, 16, 545, 289}));
    EXPECT_EQ(ws.params.cClassName, "TWindow");
    EXPECT_EQ(ws.params.cCaption, "testing layout");
    EXPECT_EQ(ws.params.nStyle, kDemoStyle);
    EXPECT_EQ(w.nClrPane, 0xF0F0F0u);
    EXPECT_EQ(w.nClrText, 0x101010u);
    w.bInit = [&](TWindow*) {
        ws.steps.push_back("init");
        return kit::Value{};
    };
    w.bResized = [&](kit::Arg t, kit::Arg nw, kit::Arg nh) {
        ws.steps.push_back(!t && !nw && !nh ? "resize()" : "resize(...)");
        return kit::Value{};
    };
    w.Activate();
    // The show comes before bInit; closing queues the close message, and the
    // main window's destruction queues the quit that ends the loop.
    EXPECT_EQ(ws.steps, (std::vector<std::string>{"create", "show", "init", "resize()", "loop", "post close",
                                                  "post quit"}));
    // Inside the loop the window was main and the loop was running. After RunLoop returns, both
    // are cleared and the window is gone.
    EXPECT_TRUE(ws.loopSawMain);
    EXPECT_FALSE(w.HasWindow());
    EXPECT_EQ(kit::MainWindow(), nullptr);
    EXPECT_FALSE(kit::MessageLoopRunning());
}

}  // namespace
