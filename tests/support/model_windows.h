// Test support: model windows whose peers record every placement, and a way
// to see which windows got a size message.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/peer.h"
#include "kit/core/window.h"
#include "tests/support/kit_printers.h"

namespace testsupport {

struct Placement {
    const kit::TWindow* window;
    kit::Rect rect;
};

// Records every SetGeometry of every child window created while installed.
class RecordingPeers : public kit::PeerFactory {
public:
    RecordingPeers() { kit::SetPeerFactory(this); }
    ~RecordingPeers() override { kit::SetPeerFactory(nullptr); }

    std::unique_ptr<kit::WindowPeer> CreateChildPeer(kit::TWindow& window, kit::TWindow&) override {
        return std::make_unique<Peer>(*this, window);
    }

    std::vector<Placement> placements;

private:
    class Peer : public kit::WindowPeer {
    public:
        Peer(RecordingPeers& owner, kit::TWindow& window) : owner_(owner), window_(window) {}
        void SetGeometry(const kit::Rect& r) override {
            rect_ = r;
            owner_.placements.push_back({&window_, r});
        }
        kit::Rect Geometry() const override { return rect_; }
        kit::Size ClientSize() const override {
            return {std::max(0, rect_.width), std::max(0, rect_.height)};
        }

    private:
        RecordingPeers& owner_;
        kit::TWindow& window_;
        kit::Rect rect_;
    };
};

// Counts the size messages (ReSize calls) of the windows it watches by
// wrapping their bResized; the wrapped callback still runs.
class SizeMessageLog {
public:
    void Watch(kit::TWindow* w) {
        auto previous = w->bResized;
        w->bResized = [this, w, previous](kit::Arg t, kit::Arg nw, kit::Arg nh) -> kit::Value {
            received.push_back(w);
            return previous ? previous(t, nw, nh) : kit::Value{};
        };
    }
    int Count(const kit::TWindow* w) const {
        return static_cast<int>(std::count(received.begin(), received.end(), w));
    }
    std::vector<const kit::TWindow*> received;
};

// A top-level model window: outer rectangle and the frame the window system
// adds around the client area.
inline std::unique_ptr<kit::TWindow> MakeMainWindow(kit::Rect outer = {32, 16, 545, 289},
                                                    kit::Margins frame = {1, 1, 20, 5}) {
    auto w = std::make_unique<kit::TWindow>();
    w->CreateTopLevel(outer, frame);
    return w;
}

// A plain child panel standing in for a control, at the given rectangle.
inline kit::TPanel* MakeContent(kit::TWindow* parent, kit::Rect r) {
    return (new kit::TPanel)->New(r.top, r.left, r.top + r.height - 1, r.left + r.width - 1, parent);
}

}  // namespace testsupport
