// Top-level windows: New, Activate and the close road, on the installed
// window system (or on the model when there is none).
#include "kit/core/error.h"
#include "kit/core/pixels.h"
#include "kit/core/window.h"
#include "kit/core/window_system.h"

namespace kit {

namespace {

WindowSystem* g_windowSystem = nullptr;
TWindow* g_mainWindow = nullptr;
bool g_loopRunning = false;


}  // namespace

void SetWindowSystem(WindowSystem* ws) { g_windowSystem = ws; }
WindowSystem* GetWindowSystem() { return g_windowSystem; }
TWindow* MainWindow() { return g_mainWindow; }
bool MessageLoopRunning() { return g_loopRunning; }
void ForgetMainWindow(const TWindow* window) {
    if (window == g_mainWindow) g_mainWindow = nullptr;
}

TWindow* TWindow::New(Arg nTop, Arg nLeft, Arg nBottom, Arg nRight, std::optional<std::string> cTitle,
                      Arg nStyle_, TMenu* /*oMenu*/, std::shared_ptr<TBrush> oBrush_, TIcon* /*oIcon*/,
                      TWindow* oParent, std::optional<bool> lVScroll, std::optional<bool> lHScroll,
                      std::optional<Color> nClrFore, std::optional<Color> nClrBack,
                      TCursor* /*oCursor*/, std::optional<std::string> cBorder,
                      std::optional<bool> lSysMenu, std::optional<bool> lCaption,
                      std::optional<bool> lMin, std::optional<bool> lMax, std::optional<bool> lPixel,
                      Arg /*nExStyle: always created without extended style*/,
                      std::optional<std::string> cVarName_) {
    WindowSystem* ws = GetWindowSystem();
    const bool pixel = lPixel.value_or(false);
    auto coord = [pixel](Arg v, int cells, int cell) {
        if (!v) return cells * cell;
        return pixel ? *v : *v * cell;
    };
    const int top = coord(nTop, 2, kCellHeight);
    const int left = coord(nLeft, 2, kCellWidth);
    const int bottom = coord(nBottom, 20, kCellHeight);
    const int right = coord(nRight, 70, kCellWidth);

    cCaption = cTitle.value_or("");
    if (nStyle_) {
        nStyle = *nStyle_;
    } else {
        nStyle = WS_CLIPCHILDREN;
        if (SameName(cBorder.value_or("SINGLE"), "SINGLE")) nStyle |= WS_THICKFRAME;
        if (lCaption.value_or(true)) {
            nStyle |= WS_CAPTION;
            if (lSysMenu.value_or(true)) nStyle |= WS_SYSMENU;
            if (lMin.value_or(true)) nStyle |= WS_MINIMIZEBOX;
            if (lMax.value_or(true)) nStyle |= WS_MAXIMIZEBOX;
        }
        if (lVScroll.value_or(false)) nStyle |= WS_VSCROLL;
        if (lHScroll.value_or(false)) nStyle |= WS_HSCROLL;
    }
    nClrText = nClrFore.value_or(ws ? ws->SysColor(COLOR_WINDOWTEXT) : 0x000000);
    nClrPane = nClrBack.value_or(ws ? ws->SysColor(COLOR_WINDOW) : 0xFFFFFF);
    oBrush = oBrush_ ? std::move(oBrush_) : std::make_shared<TBrush>(TBrush{nClrPane});
    cVarName = cVarName_.value_or("");

    oWnd = nullptr;
    rect_ = {top, left, right - left + 1, bottom - top + 1};
    creating_ = true;
    created_ = true;
    if (ws) {
        TopLevelParams params{rect_, "TWindow", cCaption, nStyle, nClrText, nClrPane, oParent};
        std::string sysError;
        auto peer = ws->CreateTopLevel(*this, params, sysError);
        if (!peer) {
            creating_ = false;
            created_ = false;
            TError e;
            e.cSubSystem = "WINKIT";
            e.nSubCode = 6;
            e.cDescription = "Cannot create window or control";
            e.cOperation = "\nClass: " + params.cClassName + "\nCaption: " + cCaption +
                           "\nSystem Error: " + sysError;
            RaiseError(e);
            return this;
        }
        SetPeer(std::move(peer));
    }
    creating_ = false;
    CoorsUpdate();
    return this;
}

void TWindow::Activate(std::optional<std::string> cShow, MouseBlock bLClicked_, MouseBlock bRClicked_,
                       MoveBlock /*bMoved*/, ResizeBlock /*bResized*/, PaintBlock bPainted_,
                       KeyBlock /*bKeyDown*/, InitBlock /*bInit*/, ScrollBlock, ScrollBlock,
                       ScrollBlock, ScrollBlock, ScrollBlock, ScrollBlock, ScrollBlock, ScrollBlock,
                       ValidBlock bValid_, DropBlock bDropFiles_, MouseBlock /*bLButtonUp*/) {
    // The show state and the callbacks given; the scroll blocks would go to
    // scroll bars, which this kit's windows do not have.
    const std::string show = cShow.value_or("NORMAL");
    ShowState state = ShowState::Normal;
    if (SameName(show, "HIDDEN")) state = ShowState::Hidden;
    if (SameName(show, "ICONIZED")) state = ShowState::Iconized;
    if (SameName(show, "MAXIMIZED")) state = ShowState::Maximized;
    if (bLClicked_) bLClicked = std::move(bLClicked_);
    if (bRClicked_) bRClicked = std::move(bRClicked_);
    if (bPainted_) bPainted = std::move(bPainted_);
    if (bValid_) bValid = std::move(bValid_);
    if (bDropFiles_) bDropFiles = std::move(bDropFiles_);
    // No kit control has an enabling condition to evaluate here. The show
    // brings the window's first size message and so the first layout pass.
    WindowSystem* ws = GetWindowSystem();
    if (ws && peer_) ws->Show(*this, state);
    // The first window activated before the loop runs is the main window:
    // its destruction ends the loop.
    if (!g_loopRunning && !g_mainWindow) g_mainWindow = this;
    // bInit, then the resize handling once with absent arguments.
    if (bInit) bInit(this);
    ReSize();
    // The message loop, for a top-level window while none runs yet.
    if (IsTopLevel() && !g_loopRunning && ws && peer_) {
        g_loopRunning = true;
        ws->RunLoop();
        g_loopRunning = false;
    }
}

void TWindow::SysCommand(int nWParam) {
    if (nWParam == SC_CLOSE) End();
}

bool TWindow::lValid() { return bValid ? bValid() : true; }

bool TWindow::End() {
    if (!lValid()) return false;
    WindowSystem* ws = GetWindowSystem();
    if (ws && peer_)
        ws->PostClose(*this);
    else
        CloseMessage();  // a model window has no queue
    return true;
}

void TWindow::CloseMessage() {
    Close();
    Destroy();
}

void TWindow::Destroy() {
    if (!created_) return;
    const bool isMain = this == g_mainWindow;
    for (TWindow* child : aControls) child->Destroy();
    peer_.reset();
    created_ = false;
    oBrush.reset();
    if (isMain) {
        g_mainWindow = nullptr;
        if (WindowSystem* ws = GetWindowSystem()) ws->PostQuit();
    }
}

}  // namespace kit
