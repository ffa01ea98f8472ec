// Basic value types shared by the window kit and everything built on it.
#pragma once

#include <functional>
#include <optional>

namespace kit {

// A window rectangle: top and left in the parent's client area (a top-level
// window: on the screen), width and height in pixels.
struct Rect {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Frame thickness around a top-level window's client area.
struct Margins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A positional argument that may be absent (empty takes the callee's default).
using Arg = std::optional<int>;
// A value a callback may give back; empty means "nothing".
using Value = std::optional<double>;

// A resize callback: size type, new client width, new client height.
using ResizeBlock = std::function<Value(Arg nSizeType, Arg nNewWidth, Arg nNewHeight)>;

// Size types of a size message.
inline constexpr int SIZE_RESTORED = 0;
inline constexpr int SIZE_MINIMIZED = 1;
inline constexpr int SIZE_MAXIMIZED = 2;

}  // namespace kit
