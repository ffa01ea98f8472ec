// The top-level window on Qt: New, Activate, size messages from the real
// widget and the close road. The model window's tests are in tests/kit_core.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QWindow>
#include <string>
#include <vector>

#include "kit/core/window_system.h"
#include "tests/support/qt_support.h"

using kit::Rect;
using kit::TWindow;

namespace {

TWindow* NewDemoWindow(TWindow& w) {
    return w.New({}, {}, {}, {}, "testing layout", {}, nullptr, {}, nullptr, nullptr, {}, {}, {}, {},
                 nullptr, {}, true, true, true, true, false, {}, "oWnd");
}

// Qt windows, offscreen.
TEST(QtTopLevel, NewMakesAHiddenWindowOfTheOuterSize) {
    TWindow w;
    NewDemoWindow(w);
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->windowTitle(), "testing layout");
    EXPECT_EQ(w.WindowRect(), (Rect{32, 16, 545, 289}));
    EXPECT_EQ(w.Width(), 545);
    EXPECT_EQ(w.Height(), 289);
    // The client area and the frame (in device pixels) make up the outer
    // size to the nearest logical pixel, at any device pixel ratio.
    const QMargins m = t->Frame();
    const double ratio = t->windowHandle()->devicePixelRatio();
    EXPECT_NEAR(w.ClientSize().width + (m.left() + m.right()) / ratio, 545, 0.5);
    EXPECT_NEAR(w.ClientSize().height + (m.top() + m.bottom()) / ratio, 289, 0.5);
    const auto flags = t->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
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
        w.bValid = {};
    });
    EXPECT_TRUE(closed);
    // The showing brought the first size message, before bInit and the direct call.
    EXPECT_EQ(beforeLoop, (std::vector<std::string>{
                              "0:" + std::to_string(first.width) + "x" + std::to_string(first.height),
                              "init", "()"}));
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
        QResizeEvent ev(s, t->size());
        t->setGeometry(QRect(t->pos(), s));
        QCoreApplication::sendEvent(t, &ev);
    }
    t->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty()) << calls.front();
    // The kit still sees the rectangle it asked for.
    EXPECT_EQ(w.Width(), 545);
    EXPECT_EQ(w.Height(), 289);
    EXPECT_EQ(w.ClientSize(), first);
    std::vector<std::string> beforeLoop;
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
        if (t) {
            messages.push_back(std::to_string(*t) + ":" + std::to_string(*nw) + "x" + std::to_string(*nh));
            clientSeen.push_back(w.ClientSize());
        }
        return kit::Value{};
    };
    kit::qt::TopLevelWidget* t = kit::qt::TopLevelOf(&w);
    EXPECT_TRUE(qtsupport::RunInLoop([&] { w.Activate(); }, [&] {
        messages.clear();
        clientSeen.clear();
        qtsupport::ResizeClient(&w, 600, 400);
        qtsupport::ResizeClient(&w, 600, 400);  // no change, no message
        t->showMinimized();
        QCoreApplication::processEvents();
        t->showNormal();
        QCoreApplication::processEvents();
    }));
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "0:600x400");
    EXPECT_EQ(messages[1], "1:0x0");
    EXPECT_EQ(clientSeen[1], (kit::Size{0, 0}));
    EXPECT_EQ(messages.back(), "0:600x400");
}

}  // namespace
