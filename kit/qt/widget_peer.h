// The Qt binding's peer: a QWidget that mirrors a kit window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "kit/core/peer.h"
#include "kit/core/window.h"

namespace kit::qt {

// Mirrors a kit window on a QWidget, which it owns (unless Qt deleted it
// first with its parent).
class WidgetPeer : public WindowPeer {
public:
    explicit WidgetPeer(QWidget* widget);
    ~WidgetPeer() override;
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;

    // A child's rectangle in its parent's client area. Negative sizes are the
    // kit's business: Qt gets them clamped to 0.
    void SetGeometry(const Rect& r) override;
    Rect Geometry() const override;
    Size ClientSize() const override;

    QWidget* widget() const { return widget_; }

private:
    QPointer<QWidget> widget_;
};

// The QWidget of a kit window, or nullptr for a model window.
QWidget* WidgetOf(const TWindow* window);

// The peer of a child of oWnd: make(parent) builds the child's widget on the
// parent's widget and returns it. None (a model window) when oWnd has no widget.
template <class Make>
std::unique_ptr<WindowPeer> ChildPeer(const TWindow* oWnd, Make make) {
    QWidget* parent = WidgetOf(oWnd);
    if (!parent) return nullptr;
    return std::make_unique<WidgetPeer>(make(parent));
}

// Makes every panel (and so every layout) created from now on a plain QWidget
// child of its parent's widget.
void InstallPanelPeers();

}  // namespace kit::qt
