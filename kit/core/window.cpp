#include "kit/core/window.h"

#include <algorithm>
#include <climits>

#include "kit/core/pixels.h"
#include "kit/core/window_system.h"

namespace kit {

namespace {

int g_lastId = 100;
PeerFactory* g_peerFactory = nullptr;

// The inclusive far edge of a span, saturated to the int range.
int Edge(int start, int length) {
    const long long e = static_cast<long long>(start) + length - 1;
    return static_cast<int>(std::clamp<long long>(e, INT_MIN, INT_MAX));
}

}  // namespace

int GetNewId() {
    g_lastId = g_lastId >= 30000 ? 100 : g_lastId + 1;
    return g_lastId;
}

void ResetIdCounterForTests() { g_lastId = 100; }

void SetPeerFactory(PeerFactory* factory) { g_peerFactory = factory; }
PeerFactory* GetPeerFactory() { return g_peerFactory; }

// --- TWindow -----------------------------------------------------------------

TWindow::TWindow() = default;

TWindow::~TWindow() {
    // A main window deleted without Destroy must not stay the main window.
    ForgetMainWindow(this);
    // Children go first, newest first, while this window still exists.
    while (!owned_.empty()) owned_.pop_back();
}

bool TWindow::ISKINDOF(std::string_view cName) const { return SameName(cName, "TWINDOW"); }

double TWindow::Top() const { return rect_.top; }
double TWindow::Left() const { return rect_.left; }
double TWindow::Width() const {
    if (peer_ && IsTopLevel()) return peer_->Geometry().width;
    return rect_.width;
}
double TWindow::Height() const {
    if (peer_ && IsTopLevel()) return peer_->Geometry().height;
    return rect_.height;
}

// Before the window exists these only record the numbers it will be created
// with; afterwards they move or size the real window.
void TWindow::SetTop(double v) {
    if (!created_) { rect_.top = ToPixels(v); return; }
    if (ToPixels(v) != rect_.top) Move(v, Left(), Width(), Height());
}
void TWindow::SetLeft(double v) {
    if (!created_) { rect_.left = ToPixels(v); return; }
    if (ToPixels(v) != rect_.left) Move(Top(), v, Width(), Height());
}
void TWindow::SetWidth(double v) {
    if (!created_) { rect_.width = ToPixels(v); return; }
    Move(Top(), Left(), v, Height());
}
void TWindow::SetHeight(double v) {
    if (!created_) { rect_.height = ToPixels(v); return; }
    Move(Top(), Left(), Width(), v);
}

void TWindow::Move(std::optional<double> nTop, std::optional<double> nLeft,
                   std::optional<double> nWidth, std::optional<double> nHeight) {
    // The current values are read in this order, whether needed or not.
    const double top = nTop.value_or(Top());
    const double left = nLeft.value_or(Left());
    const double width = nWidth.value_or(Width());
    const double height = nHeight.value_or(Height());
    MoveTo(top, left, width, height);
}

void TWindow::MoveTo(double nTop, double nLeft, double nWidth, double nHeight) {
    Rect r{ToPixels(nTop), ToPixels(nLeft), ToPixels(nWidth), ToPixels(nHeight)};
    if (r.width == 0) {
        r.width = rect_.width;
        r.height = rect_.height;
    }
    SetRect(r, SIZE_RESTORED);
    CoorsUpdate();
}

void TWindow::SetRect(const Rect& r, int nSizeType) {
    const bool sized = r.width != rect_.width || r.height != rect_.height;
    rect_ = r;
    if (peer_) peer_->SetGeometry(rect_);
    if (sized) {
        Size c = ClientSize();
        SizeMessage(nSizeType, c.width, c.height);
    }
}

void TWindow::SizeMessage(int nSizeType, int nWidth, int nHeight) {
    if (!created_ || creating_) return;
    ReSize(nSizeType, nWidth, nHeight);
}

void TWindow::ReSize(Arg nSizeType, Arg nNewWidth, Arg nNewHeight) {
    CoorsUpdate();
    AdjClient();
    if (bResized) bResized(nSizeType, nNewWidth, nNewHeight);
}

void TWindow::CoorsUpdate() {
    // A top-level window may have been moved or sized by the window system.
    if (peer_ && IsTopLevel()) rect_ = peer_->Geometry();
    SetTop(rect_.top);
    SetLeft(rect_.left);
    nBottom = Edge(rect_.top, rect_.height);
    nRight = Edge(rect_.left, rect_.width);
}

void TWindow::AdjClient() {
    if (!oClient) return;
    const Size c = ClientSize();
    // The kit's fixed rule, which programs written for it lay out against: in
    // a top-level window the client control lies at -1, -1 and is 2 pixels
    // wider and 3 higher than the client area (its edges pass under the
    // frame); in a child window it lies at 0, 0 and is 1 pixel higher. In
    // double: Move saturates a size past the int range.
    if (IsTopLevel())
        oClient->MoveTo(-1, -1, c.width + 2.0, c.height + 3.0);
    else
        oClient->MoveTo(0, 0, c.width, c.height + 1.0);
}

Size TWindow::ClientSize() const {
    if (peer_ && IsTopLevel()) return peer_->ClientSize();
    Size s{rect_.width, rect_.height};
    if (IsTopLevel()) {
        s.width -= frame_.left + frame_.right;
        s.height -= frame_.top + frame_.bottom;
    }
    // A window system reports no negative client area.
    return {std::max(0, s.width), std::max(0, s.height)};
}

void TWindow::AddControl(TWindow* child) {
    aControls.push_back(child);
    owned_.emplace_back(child);
}

void TWindow::OwnChild(std::unique_ptr<TWindow> child) { owned_.push_back(std::move(child)); }

void TWindow::SetPeer(std::unique_ptr<WindowPeer> peer) {
    peer_ = std::move(peer);
    if (peer_) peer_->SetGeometry(rect_);
}

void TWindow::CreateTopLevel(const Rect& outer, Margins frame) {
    rect_ = outer;
    frame_ = frame;
    created_ = true;
}

void TWindow::SetClientSizeByUser(int nSizeType, int w, int h) {
    Rect r = rect_;
    r.width = w + frame_.left + frame_.right;
    r.height = h + frame_.top + frame_.bottom;
    rect_ = r;
    if (peer_) peer_->SetGeometry(rect_);
    // A window system sends the size message for every user's resize, also
    // for a change of state (minimise, restore) that keeps the same size.
    SizeMessage(nSizeType, w, h);
}

void TWindow::CreateChildWindow(const Rect& r) {
    rect_ = r;
    creating_ = true;
    created_ = true;
    SetPeer(CreatePeer());
    creating_ = false;
}

std::unique_ptr<WindowPeer> TWindow::CreatePeer() {
    if (PeerFactory* f = GetPeerFactory(); f && oWnd) return f->CreateChildPeer(*this, *oWnd);
    return nullptr;
}

// --- TControl, TPanel ---------------------------------------------------------

bool TControl::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TCONTROL") || TWindow::ISKINDOF(cName);
}

bool TControl::CreateControl(const Rect& r, IdRule id) {
    if (!oWnd || !oWnd->HasWindow()) return false;
    if (id == IdRule::New) nId = GetNewId();
    CreateChildWindow(r);
    oWnd->AddControl(this);
    return true;
}

bool TPanel::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TPANEL") || TControl::ISKINDOF(cName);
}

TPanel* TPanel::New(double nTop, double nLeft, double nBottom_, double nRight_, TWindow* parent) {
    SetTop(nTop);
    SetLeft(nLeft);
    nBottom = ToPixels(nBottom_);
    nRight = ToPixels(nRight_);
    oWnd = parent;
    // A panel takes no control id here (a layout takes its own before this)
    // and keeps the edges it was given: CoorsUpdate would recompute them from
    // the created rectangle, which differs for a span truncated to 0 from
    // below, for NaN and at the limits of the int range.
    const double top = Top();
    const double left = Left();
    CreateControl({ToPixels(top), ToPixels(left), ToPixels(nRight_ - left + 1),
                   ToPixels(nBottom_ - top + 1)},
                  IdRule::Keep);
    return this;
}

}  // namespace kit
