// Test support for Qt windows: panel peers that record every placement, and
// running a window's message loop with a body inside it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "kit/core/peer.h"
#include "kit/core/window.h"
#include "kit/qt/toplevel.h"
#include "kit/qt/widget_peer.h"
#include "tests/support/model_windows.h"

namespace qtsupport {

// Plain QWidget panels, as the binding makes them, recording each SetGeometry.
class RecordingQtPeers : public kit::PeerFactory {
public:
    RecordingQtPeers() { kit::SetPeerFactory(this); }
    ~RecordingQtPeers() override { kit::qt::InstallPanelPeers(); }

    std::unique_ptr<kit::WindowPeer> CreateChildPeer(kit::TWindow& window, kit::TWindow& parent) override {
        QWidget* parentWidget = kit::qt::WidgetOf(&parent);
        if (!parentWidget) return nullptr;
        auto* w = new QWidget(parentWidget);
        w->show();
        return std::make_unique<Peer>(w, *this, window);
    }

    std::vector<testsupport::Placement> placements;

private:
    class Peer : public kit::qt::WidgetPeer {
    public:
        Peer(QWidget* w, RecordingQtPeers& owner, kit::TWindow& window)
            : WidgetPeer(w), owner_(owner), window_(window) {}
        void SetGeometry(const kit::Rect& r) override {
            owner_.placements.push_back({&window_, r});
            WidgetPeer::SetGeometry(r);
        }

    private:
        RecordingQtPeers& owner_;
        kit::TWindow& window_;
    };
};

// Starts the loop with `start` (Activate, or MAIN), runs `body` inside it and
// then closes every visible kit top-level window as a user would. Returns
// false if the loop did not end by the close road within 20 s.
inline bool RunInLoop(const std::function<void()>& start, const std::function<void()>& body) {
    bool timedOut = false;
    QTimer::singleShot(0, qApp, [&body] {
        body();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<kit::qt::TopLevelWidget*>(w); t && t->isVisible()) t->close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(20000);
    start();
    return !timedOut;
}

// Resizes the real top-level widget's client area and lets Qt deliver.
inline void ResizeClient(kit::TWindow* w, int width, int height) {
    kit::qt::TopLevelOf(w)->resize(width, height);
    QCoreApplication::processEvents();
}

}  // namespace qtsupport
