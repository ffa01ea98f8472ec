// The window system under the kit's top-level windows: creating one, showing
// it, the message loop and the messages that the kit posts to itself. A
// binding installs one; without it, top-level windows are model windows and
// Activate runs no loop.
#pragma once

#include <memory>
#include <string>

#include "kit/core/peer.h"
#include "kit/core/types.h"
#include "kit/core/window.h"

namespace kit {

// Window styles.
inline constexpr int WS_VISIBLE = 0x10000000;
inline constexpr int WS_CHILD = 0x40000000;
inline constexpr int WS_CLIPCHILDREN = 0x02000000;
inline constexpr int WS_CAPTION = 0x00C00000;
inline constexpr int WS_VSCROLL = 0x00200000;
inline constexpr int WS_HSCROLL = 0x00100000;
inline constexpr int WS_SYSMENU = 0x00080000;
inline constexpr int WS_THICKFRAME = 0x00040000;
inline constexpr int WS_MINIMIZEBOX = 0x00020000;
inline constexpr int WS_MAXIMIZEBOX = 0x00010000;

// System colours.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;

// System commands.
inline constexpr int SC_CLOSE = 0xF060;

// A solid brush.
struct TBrush {
    Color nRGBColor = 0;
};

enum class ShowState { Hidden, Normal, Iconized, Maximized };

struct TopLevelParams {
    Rect outer;              // on the screen, frame included
    std::string cClassName;  // the kit's class of the window
    std::string cCaption;
    int nStyle = 0;
    Color nClrText = 0;
    Color nClrPane = 0;
    TWindow* oOwner = nullptr;  // a window the new one stays above; usually none
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Creates the native top-level window, hidden, at params.outer. On failure
    // returns nullptr and the system's message in cSysError.
    virtual std::unique_ptr<WindowPeer> CreateTopLevel(TWindow& window, const TopLevelParams& params,
                                                       std::string& cSysError) = 0;
    virtual Color SysColor(int nIndex) const = 0;
    // Shows the window in the state and has it painted.
    virtual void Show(TWindow& window, ShowState state) = 0;
    // Runs the message loop until the quit message is taken from the queue.
    virtual void RunLoop() = 0;
    // Queues the close message of the window (its CloseMessage).
    virtual void PostClose(TWindow& window) = 0;
    // Queues the quit message.
    virtual void PostQuit() = 0;
};

void SetWindowSystem(WindowSystem* ws);
WindowSystem* GetWindowSystem();

// The application's main window: the first window activated while no message
// loop ran. Cleared when it is destroyed.
TWindow* MainWindow();
bool MessageLoopRunning();
// A window that goes away without Destroy stops being the main window.
void ForgetMainWindow(const TWindow* window);

}  // namespace kit
