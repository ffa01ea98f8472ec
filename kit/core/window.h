// Kit windows: the geometry, size messages and client-control fitting that the
// layout engine and the controls rely on. No toolkit in here: a window without
// a peer is a pure model window, so all of this runs without a display.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/names.h"
#include "kit/core/peer.h"
#include "kit/core/types.h"

namespace kit {

class TMenu;
class TIcon;
class TCursor;
struct TBrush;

// A colour as 0xRRGGBB.
using Color = unsigned int;

// The window callbacks besides bResized. An absent argument is empty.
using MouseBlock = std::function<Value(int nRow, int nCol, int nKeyFlags)>;
using MoveBlock = std::function<Value(int nRow, int nCol)>;
using PaintBlock = std::function<Value(void* hDC)>;
using KeyBlock = std::function<Value(int nKey, int nFlags)>;
using InitBlock = std::function<Value(TWindow* oWnd)>;
using ScrollBlock = std::function<Value()>;
using ValidBlock = std::function<bool()>;
using DropBlock = std::function<Value(int nRow, int nCol, const std::vector<std::string>& aFiles)>;

// The next control id: 101 first, up to 30000, then again from 100. One
// counter for the whole process.
int GetNewId();
// Puts the counter back to its start (tests only).
void ResetIdCounterForTests();

class TWindow {
public:
    TWindow();
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Class test; the name is compared without regard to case.
    virtual bool ISKINDOF(std::string_view cName) const;

    // --- geometry accessors ------------------------------------------------
    // Kit code reads and writes a window's top, left, width and height only
    // through these, so that a derived class may keep stored numbers instead.
    // Top and left: the window's position in its parent's client area (a
    // top-level window: on the screen). Width and height: the outer size.
    virtual double Top() const;
    virtual void SetTop(double v);
    virtual double Left() const;
    virtual void SetLeft(double v);
    virtual double Width() const;
    virtual void SetWidth(double v);
    virtual double Height() const;
    virtual void SetHeight(double v);

    // Moves and sizes the window. Fractions are dropped toward zero; a width
    // that so becomes 0 keeps the current width and height and applies top and
    // left only. When the size changes, the window's size message is handled
    // before Move returns. Afterwards the coordinates are refreshed.
    // Absent arguments take the window's current values.
    void Move(std::optional<double> nTop, std::optional<double> nLeft,
              std::optional<double> nWidth, std::optional<double> nHeight);

    // The resize handling: refresh the coordinates, fit oClient, then call
    // bResized with the same three arguments (its result is ignored).
    virtual void ReSize(Arg nSizeType = {}, Arg nNewWidth = {}, Arg nNewHeight = {});

    // Stores the actual rectangle in top, left, nBottom and nRight.
    virtual void CoorsUpdate();
    // Fits oClient over the client area as the window system reports it now.
    virtual void AdjClient();

    // The window system's size message: runs ReSize unless the window is
    // still being created.
    void SizeMessage(int nSizeType, int nWidth, int nHeight);

    // The client area as the window system reports it now.
    virtual Size ClientSize() const;

    // The actual rectangle (the kit's own record of the native window).
    const Rect& WindowRect() const { return rect_; }
    // Whether the window exists in the window system (or in the model).
    bool HasWindow() const { return created_; }
    bool IsTopLevel() const { return oWnd == nullptr; }

    // Registers a child in aControls; the window takes ownership of it.
    void AddControl(TWindow* child);

    WindowPeer* Peer() const { return peer_.get(); }
    void SetPeer(std::unique_ptr<WindowPeer> peer);

    // --- model top-level windows --------------------------------------------
    // Creates a top-level window (hidden) at the given outer rectangle, the
    // frame being the space that the window system adds around the client area.
    void CreateTopLevel(const Rect& outer, Margins frame = {});
    Margins Frame() const { return frame_; }
    // What the window system does when the user sizes a model top-level
    // window: the client area becomes w by h, then comes the size message.
    void SetClientSizeByUser(int nSizeType, int w, int h);

    // --- top-level windows (kit/core/toplevel.cpp) ---------------------------
    // Creates a hidden top-level window on the installed WindowSystem (none: a
    // model window). Positions 1 to 4 are text cells of 16 by 8 pixels unless
    // lPixel; absent ones take rows 2 to 20, columns 2 to 70. A window the
    // window system refuses raises "WINKIT" 6. Returns the window itself.
    TWindow* New(Arg nTop = {}, Arg nLeft = {}, Arg nBottom = {}, Arg nRight = {},
                 std::optional<std::string> cTitle = {}, Arg nStyle_ = {}, TMenu* oMenu = nullptr,
                 std::shared_ptr<TBrush> oBrush_ = {}, TIcon* oIcon = nullptr,
                 TWindow* oParent = nullptr, std::optional<bool> lVScroll = {},
                 std::optional<bool> lHScroll = {}, std::optional<Color> nClrFore = {},
                 std::optional<Color> nClrBack = {}, TCursor* oCursor = nullptr,
                 std::optional<std::string> cBorder = {}, std::optional<bool> lSysMenu = {},
                 std::optional<bool> lCaption = {}, std::optional<bool> lMin = {},
                 std::optional<bool> lMax = {}, std::optional<bool> lPixel = {},
                 Arg nExStyle = {}, std::optional<std::string> cVarName_ = {});
    // Shows the window, makes it the main window while no message loop runs,
    // evaluates bInit, runs ReSize() once without arguments and, for a
    // top-level window while no loop runs yet, runs the message loop.
    void Activate(std::optional<std::string> cShow = {}, MouseBlock bLClicked_ = {},
                  MouseBlock bRClicked_ = {}, MoveBlock bMoved_ = {}, ResizeBlock bResized_ = {},
                  PaintBlock bPainted_ = {}, KeyBlock bKeyDown_ = {}, InitBlock bInit_ = {},
                  ScrollBlock bUp = {}, ScrollBlock bDown = {}, ScrollBlock bPgUp = {},
                  ScrollBlock bPgDn = {}, ScrollBlock bLeft = {}, ScrollBlock bRight = {},
                  ScrollBlock bPgLeft = {}, ScrollBlock bPgRight = {}, ValidBlock bValid_ = {},
                  DropBlock bDropFiles_ = {}, MouseBlock bLButtonUp_ = {});
    // The close road: the system's close command reaches SysCommand, which
    // calls End; End posts the close message when lValid() allows it; the
    // close message runs Close() and then destroys the window.
    void SysCommand(int nWParam);
    bool End();
    bool lValid();
    virtual void Close() {}
    void CloseMessage();
    // The window is destroyed: its children first, then its own native window;
    // posts the quit message when it is the application's main window.
    virtual void Destroy();

    // --- members -------------------------------------------------------------
    // What every move and size message of a child reads comes first, the
    // protected rectangle, flags and peer right after: with the protected ones
    // last, a re-layout of the 32 x 32 grid of real widgets took 1.6 to 2 %
    // longer.
    TWindow* oWnd = nullptr;                 // parent; nullptr for a top-level window
    TWindow* oClient = nullptr;              // stretched over the client area at every resize
    ResizeBlock bResized;                    // resize callback
    int nId = 0;                             // control id
    int nBottom = 0;                         // bottom edge, inclusive
    int nRight = 0;                          // right edge, inclusive

protected:
    bool created_ = false;
    bool creating_ = false;
    Rect rect_;
    std::unique_ptr<WindowPeer> peer_;

public:
    std::vector<TWindow*> aControls;         // registered children, in creation order
    std::string cVarName;
    std::string cCaption;
    int nStyle = 0;
    Color nClrText = 0;                      // text colour
    Color nClrPane = 0;                      // background colour
    std::shared_ptr<TBrush> oBrush;          // background brush
    MouseBlock bLClicked, bRClicked, bLButtonUp;
    MoveBlock bMoved;
    PaintBlock bPainted;
    KeyBlock bKeyDown;
    InitBlock bInit;
    ValidBlock bValid;
    DropBlock bDropFiles;

protected:
    // Creates the native (or model) window of a child at r, without a size
    // message: messages received while a window is created reach no object.
    void CreateChildWindow(const Rect& r);
    // The native window of this child, made when its window is created. The
    // default asks the installed PeerFactory (none: a model window); controls
    // with a native widget of their own override it.
    virtual std::unique_ptr<WindowPeer> CreatePeer();
    // Move with all four arguments given: what the layout and the fitting of
    // oClient call, with no optional to build and unpack per window.
    void MoveTo(double nTop, double nLeft, double nWidth, double nHeight);
    // Applies a new rectangle, tells the peer, delivers the size message when
    // the size changed.
    void SetRect(const Rect& r, int nSizeType);
    // Takes ownership of a child that is not one of the registered controls
    // (a folder's pages): it is deleted with this window, newest first, like
    // the children in aControls, but Destroy does not reach it.
    void OwnChild(std::unique_ptr<TWindow> child);

    Margins frame_;

private:
    std::vector<std::unique_ptr<TWindow>> owned_;
};

class TControl : public TWindow {
public:
    bool ISKINDOF(std::string_view cName) const override;

protected:
    // Whether CreateControl takes the next control id or keeps nId as it is.
    enum class IdRule { New, Keep };
    // Creates the control's window at r inside its parent oWnd and registers
    // it in the parent's aControls, taking the next control id first unless
    // told to keep nId. While oWnd has no window, creates nothing, takes no id
    // and returns false. nBottom and nRight stay as they are: a control that
    // wants them refreshed from r calls CoorsUpdate itself.
    bool CreateControl(const Rect& r, IdRule id = IdRule::New);
};

// A child window without a border that clips its children; its client area is
// its whole window.
class TPanel : public TControl {
public:
    bool ISKINDOF(std::string_view cName) const override;

    // Stores top, left, bottom, right and the parent; when the parent has a
    // window, creates a visible child window at once, right - left + 1 wide and
    // bottom - top + 1 high, with nId as its control id, and registers it in
    // the parent's aControls. Returns the panel itself.
    TPanel* New(double nTop, double nLeft, double nBottom, double nRight, TWindow* oWnd);
};


}  // namespace kit
