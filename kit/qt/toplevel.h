// The Qt side of the kit's top-level windows: the widget that turns the window
// system's resizes, state changes and close requests into the kit window's
// size messages and close command, its peer, and the window system object.
#pragma once

#include <QMargins>
#include <QWidget>
#include <optional>
#include <tuple>

#include "kit/core/window.h"
#include "kit/core/window_system.h"
#include "kit/qt/widget_peer.h"

namespace kit::qt {

class TopLevelWidget : public QWidget {
    Q_OBJECT
public:
    TopLevelWidget(TWindow* window, QWidget* owner);

    // The kit window goes away first: no more messages to it.
    void Detach() { window_ = nullptr; }
    TWindow* KitWindow() const { return window_; }

    // Places the window by its outer rectangle: the client area is sized so
    // that the frame the window manager adds makes up the outer size.
    void SetOuterGeometry(const Rect& r);
    // The outer rectangle, frame included, as far as the frame is known; the
    // one asked for until Activate shows the window.
    Rect OuterGeometry() const;
    // The client area; 0 by 0 while minimised; until Activate shows the
    // window, the one that the outer rectangle asked for gives.
    Size ClientArea() const;
    // The frame around the client area in device pixels: the one the window
    // system has told once the window is shown, else the one predicted.
    QMargins Frame() const;
    // Asks the window manager for the frame it will add (before mapping).
    void PredictFrame();
    // Activate's show. The first one ends the build: until then no size
    // message reaches the kit window, and it brings the first one.
    void ShowAs(ShowState state);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Built hidden until Activate; activated; shown (Qt's show event); framed
    // once the window manager's frame has been checked against the prediction.
    enum class Phase { Building, Activated, Shown, Framed };

    void Deliver(int nSizeType, int w, int h);
    void CheckFrame();
    void PlaceFrame();
    int StateType() const;
    // The frame's whole width and height in whole logical pixels.
    QSize FrameSize() const;
    // The client area that makes up the outer size with the frame, clamped.
    Size ClientFor(const Rect& outer) const;

    TWindow* window_;
    QMargins predicted_;  // device pixels
    Rect wanted_;
    Phase phase_ = Phase::Building;
    std::optional<std::tuple<int, int, int>> last_;
};

// The peer of a top-level window: geometry is the outer rectangle.
class TopLevelPeer : public WidgetPeer {
public:
    explicit TopLevelPeer(TopLevelWidget* widget);
    ~TopLevelPeer() override;
    void SetGeometry(const Rect& r) override;
    Rect Geometry() const override;
    Size ClientSize() const override;
    // The widget, or nullptr once Qt has deleted it (the base's guarded pointer).
    TopLevelWidget* topLevel() const { return static_cast<TopLevelWidget*>(widget()); }
};

// The Qt window system of the kit: installed by Application.
void InstallWindowSystem();
void UninstallWindowSystem();

// Asks an EWMH window manager for the frame it will put around the still
// unmapped native window of w (_NET_REQUEST_FRAME_EXTENTS), in device pixels
// as window managers give it; none without such a window manager or off X11.
std::optional<QMargins> RequestFrameExtents(QWidget* w);
// The frame the window system puts around the top-level widget w, in device
// pixels: the one it has told, else, for a still hidden window, the one the
// window manager answers to RequestFrameExtents; none without either.
QMargins DeviceFrame(QWidget* w);
// The same in Qt's logical pixels, each side rounded.
QMargins PredictedFrame(QWidget* w);

// The top-level widget of a kit window, or nullptr.
TopLevelWidget* TopLevelOf(const TWindow* window);

}  // namespace kit::qt
