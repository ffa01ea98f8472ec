/*
 * Mirrors a kit window on a QWidget held through a QPointer, so each peer method gives a no-op or
 * an empty result once Qt has deleted the widget. Geometry passes straight to and from the widget,
 * clamped to Qt's limits, and the panel factory builds each child on the widget that WidgetOf
 * finds for its parent.
 */
#include "kit/qt/widget_peer.h"

#include <algorithm>

namespace kit::qt {

WidgetPeer::WidgetPeer(QWidget* widget) : widget_(widget) {}

// A widget Qt already deleted leaves a null pointer here, and deleting null does nothing.
WidgetPeer::~WidgetPeer() { delete widget_.data(); }

void WidgetPeer::SetGeometry(const Rect& r) {
    if (!widget_) return;
    // Position is clamped to ±QWIDGETSIZE_MAX and size to 0..QWIDGETSIZE_MAX: a width of -5
    // reaches Qt as 0.
    auto clamp = [](int v) { return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    widget_->setGeometry(clamp(r.left), clamp(r.top), std::clamp(r.width, 0, QWIDGETSIZE_MAX),
                         std::clamp(r.height, 0, QWIDGETSIZE_MAX));
}

Rect WidgetPeer::Geometry() const {
    if (!widget_) return {};
    const QRect g = widget_->geometry();
    return {g.top(), g.left(), g.width(), g.height()};
}

Size WidgetPeer::ClientSize() const {
    if (!widget_) return {};
    return {widget_->width(), widget_->height()};
}

QWidget* WidgetOf(const TWindow* window) {
    if (!window) return nullptr;
    // A window with no peer, or a peer that is not a WidgetPeer, gives nullptr.
    auto* peer = dynamic_cast<WidgetPeer*>(window->Peer());
    return peer ? peer->widget() : nullptr;
}

namespace {

class PanelPeerFactory : public PeerFactory {
public:
    std::unique_ptr<WindowPeer> CreateChildPeer(TWindow&, TWindow& parent) override {
        return ChildPeer(&parent, [](QWidget* parentWidget) {
            auto* w = new QWidget(parentWidget);
            w->setAutoFillBackground(false);  // painted with the parent's background
            w->show();                         // visible as soon as its parent is
            return w;
        });
    }
};

}  // namespace

void InstallPanelPeers() {
    static PanelPeerFactory factory;
    SetPeerFactory(&factory);
}

}  // namespace kit::qt
