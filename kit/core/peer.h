// The native side of a kit window. The kit core keeps every rectangle itself;
// a peer only mirrors it on the real window system and reports what the
// window system measures (a top-level window's outer rectangle and client area).
#pragma once

#include <memory>

#include "kit/core/types.h"

namespace kit {

class TWindow;

class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    // Places the native window: a child in its parent's client area, a
    // top-level window on the screen (outer rectangle). Sizes may be negative
    // or zero; the peer clamps them for its window system.
    virtual void SetGeometry(const Rect& r) = 0;
    // The outer rectangle as the window system reports it now.
    virtual Rect Geometry() const = 0;
    // The client area as the window system reports it now.
    virtual Size ClientSize() const = 0;
};

// Creates the native window of a generic child window (a panel). Installed by
// a binding; without one, kit windows are pure model windows.
class PeerFactory {
public:
    virtual ~PeerFactory() = default;
    virtual std::unique_ptr<WindowPeer> CreateChildPeer(TWindow& window, TWindow& parent) = 0;
};

// The process-wide factory; nullptr (the default) means model windows only.
void SetPeerFactory(PeerFactory* factory);
PeerFactory* GetPeerFactory();

}  // namespace kit
