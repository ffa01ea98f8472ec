#include "kit/qt/toplevel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef KIT_QT_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "kit/qt/color.h"

namespace kit::qt {

namespace {

#ifdef KIT_QT_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The values of a 32-bit property, or none.
std::optional<std::vector<uint32_t>> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop,
                                              xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::vector<uint32_t>> out;
    if (reply->format == 32 && reply->type == type) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out.emplace(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

xcb_connection_t* X11Connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The frame the window manager has said it puts around win (_NET_FRAME_EXTENTS),
// in device pixels, or none.
std::optional<QMargins> ToldFrameExtents(xcb_connection_t* c, xcb_window_t win) {
    const auto v = Property(c, win, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (!v || v->size() != 4) return std::nullopt;
    // A side is read as at most 65535 pixels, so that sums of sides stay in range.
    const auto side = [&](int i) { return static_cast<int>(std::min<std::uint32_t>((*v)[i], 65535)); };
    return QMargins(side(0), side(2), side(1), side(3));
}
#endif

// Qt's geometry is in logical pixels, the window system's in device pixels.
double PixelRatio(const QWidget* w) {
    return w->windowHandle() ? w->windowHandle()->devicePixelRatio() : w->devicePixelRatioF();
}

// The frame the window system has put around the shown top-level widget w,
// in device pixels; none while it has not told.
QMargins ToldFrame(const QWidget* w) {
    const QMargins logical = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    if (logical.isNull()) return {};
#ifdef KIT_QT_HAVE_XCB
    if (xcb_connection_t* c = X11Connection())
        if (const auto told = ToldFrameExtents(c, static_cast<xcb_window_t>(w->winId()))) return *told;
#endif
    return logical * PixelRatio(w);
}

}  // namespace

#ifdef KIT_QT_HAVE_XCB
std::optional<QMargins> RequestFrameExtents(QWidget* w) {
    xcb_connection_t* c = X11Connection();
    if (!c) return std::nullopt;
    const xcb_window_t win = static_cast<xcb_window_t>(w->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Only a running window manager that supports the request answers it.
    const auto check = Property(c, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    const auto list = Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!check || check->empty() || !list ||
        std::find(list->begin(), list->end(), request) == list->end())
        return std::nullopt;

    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto told = ToldFrameExtents(c, win)) return told;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}
#else
std::optional<QMargins> RequestFrameExtents(QWidget*) { return std::nullopt; }
#endif

QMargins DeviceFrame(QWidget* w) {
    w->winId();
    const QMargins told = ToldFrame(w);
    if (!told.isNull()) return told;
    return RequestFrameExtents(w).value_or(QMargins());
}

QMargins PredictedFrame(QWidget* w) {
    const QMargins m = DeviceFrame(w);
    const double ratio = PixelRatio(w);
    return QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio), qRound(m.right() / ratio),
                    qRound(m.bottom() / ratio));
}

// --- TopLevelWidget ------------------------------------------------------------

TopLevelWidget::TopLevelWidget(TWindow* window, QWidget* owner)
    : QWidget(owner, Qt::Window), window_(window) {}

// Read afresh at each call, a round trip to the X server: keeping the frame
// between calls showed no gain in a resize storm of 150 steps (CPU 56-64 ticks
// either way, wall time within 3 %).
QMargins TopLevelWidget::Frame() const {
    const QMargins told = phase_ >= Phase::Shown ? ToldFrame(this) : QMargins();
    return told.isNull() ? predicted_ : told;
}

QSize TopLevelWidget::FrameSize() const {
    const QMargins m = Frame();
    const double ratio = PixelRatio(this);
    return {qRound((m.left() + m.right()) / ratio), qRound((m.top() + m.bottom()) / ratio)};
}

Size TopLevelWidget::ClientFor(const Rect& outer) const {
    const QSize f = FrameSize();
    return {std::clamp(outer.width - f.width(), 0, QWIDGETSIZE_MAX),
            std::clamp(outer.height - f.height(), 0, QWIDGETSIZE_MAX)};
}

void TopLevelWidget::PredictFrame() {
    if (windowHandle()) predicted_ = DeviceFrame(this);
}

void TopLevelWidget::SetOuterGeometry(const Rect& r) {
    wanted_ = r;
    const Size c = ClientFor(r);
    if (window_ && !(window_->nStyle & WS_THICKFRAME)) setFixedSize(c.width, c.height);
    resize(c.width, c.height);
    PlaceFrame();
}

// The window manager is asked to put the frame where the kit asked: it does
// so in device pixels at any ratio. Qt, which places the client area inside a
// frame whose sides it rounds to whole logical pixels, would miss the place
// at a fractional ratio, or by half a pixel at a ratio of 2.
void TopLevelWidget::PlaceFrame() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    QWindow* handle = windowHandle();
    const QPoint at(wanted_.left, wanted_.top);
    if (isVisible()) {
        handle->setFramePosition(at);
        return;
    }
    // Showing a hidden widget moves its native window to the widget's
    // geometry: the two are made to agree.
    handle->resize(size());
    handle->setFramePosition(at);
    setGeometry(handle->geometry());
}

Rect TopLevelWidget::OuterGeometry() const {
    // Until Activate shows the window it is what the kit asked for, whatever
    // the window system reported of the hidden window meanwhile.
    if (phase_ == Phase::Building) return wanted_;
    const QSize outer = size() + FrameSize();
    if (phase_ == Phase::Activated) return {wanted_.top, wanted_.left, outer.width(), outer.height()};
    return {y(), x(), outer.width(), outer.height()};
}

Size TopLevelWidget::ClientArea() const {
    if (phase_ == Phase::Building) return ClientFor(wanted_);
    if (isMinimized()) return {0, 0};
    return {width(), height()};
}

int TopLevelWidget::StateType() const {
    if (isMinimized()) return SIZE_MINIMIZED;
    if (isMaximized()) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

void TopLevelWidget::Deliver(int nSizeType, int w, int h) {
    // While the window is being built it is hidden, and what the window
    // system says of it then (a nested loop may run, as a modal dialog's
    // does) reaches no callback and is not remembered.
    if (!window_ || phase_ == Phase::Building) return;
    const auto key = std::make_tuple(nSizeType, w, h);
    if (last_ == key) return;  // the window system repeating itself
    last_ = key;
    window_->SizeMessage(nSizeType, w, h);
}

void TopLevelWidget::ShowAs(ShowState state) {
    const bool first = phase_ == Phase::Building;
    if (first) {
        phase_ = Phase::Activated;
        last_.reset();
        // The window system may have reported other geometries of the hidden
        // window, which Qt took over: the outer rectangle asked for holds.
        SetOuterGeometry(wanted_);
    }
    switch (state) {
        case ShowState::Hidden: hide(); return;
        case ShowState::Normal: showNormal(); break;
        case ShowState::Iconized: showMinimized(); break;
        case ShowState::Maximized: showMaximized(); break;
    }
    // The first showing brings the first size message, also when Qt has no
    // resize of its own left to send.
    if (first && !last_ && isVisible()) {
        const Size c = ClientArea();
        Deliver(StateType(), c.width, c.height);
    }
    update();
}

// Once the window manager has framed the window, a frame other than the one
// predicted is corrected for, so that the outer size is the one asked for.
void TopLevelWidget::CheckFrame() {
    if (phase_ != Phase::Shown || !isVisible()) return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins m = ToldFrame(this);
    if (m.isNull()) return;
    phase_ = Phase::Framed;
    if (m == predicted_) return;
    predicted_ = m;
    const Size c = ClientFor(wanted_);
    resize(c.width, c.height);
}

bool TopLevelWidget::event(QEvent* e) {
    const bool result = QWidget::event(e);
    switch (e->type()) {
        case QEvent::Show:
            if (phase_ == Phase::Activated) phase_ = Phase::Shown;
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            CheckFrame();
            break;
        default:
            break;
    }
    return result;
}

void TopLevelWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    Deliver(StateType(), width(), height());
}

void TopLevelWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !isVisible()) return;
    // Minimised, the window reports a client area of 0 by 0.
    const Size c = ClientArea();
    Deliver(StateType(), c.width, c.height);
}

void TopLevelWidget::closeEvent(QCloseEvent* e) {
    // The kit decides: End posts the close message when the window may close.
    e->ignore();
    if (window_) window_->SysCommand(SC_CLOSE);
}

// --- TopLevelPeer --------------------------------------------------------------

TopLevelPeer::TopLevelPeer(TopLevelWidget* widget) : WidgetPeer(widget) {}

TopLevelPeer::~TopLevelPeer() {
    if (TopLevelWidget* w = topLevel()) {
        kit::ForgetMainWindow(w->KitWindow());
        w->Detach();
    }
}

void TopLevelPeer::SetGeometry(const Rect& r) {
    if (TopLevelWidget* w = topLevel()) w->SetOuterGeometry(r);
}

Rect TopLevelPeer::Geometry() const {
    const TopLevelWidget* w = topLevel();
    return w ? w->OuterGeometry() : Rect{};
}

Size TopLevelPeer::ClientSize() const {
    const TopLevelWidget* w = topLevel();
    return w ? w->ClientArea() : Size{};
}

TopLevelWidget* TopLevelOf(const TWindow* window) {
    if (!window) return nullptr;
    auto* peer = dynamic_cast<TopLevelPeer*>(window->Peer());
    return peer ? peer->topLevel() : nullptr;
}

// --- the window system ---------------------------------------------------------

namespace {

class QtWindowSystem : public WindowSystem {
public:
    std::unique_ptr<WindowPeer> CreateTopLevel(TWindow& window, const TopLevelParams& params,
                                               std::string& cSysError) override {
        auto* w = new TopLevelWidget(&window, WidgetOf(params.oOwner));
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
        if (params.nStyle & WS_CAPTION) flags |= Qt::WindowTitleHint;
        if ((params.nStyle & WS_CAPTION) == 0 && (params.nStyle & WS_THICKFRAME) == 0)
            flags |= Qt::FramelessWindowHint;
        if (params.nStyle & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (params.nStyle & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (params.nStyle & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        w->setWindowFlags(flags);
        w->setWindowTitle(QString::fromStdString(params.cCaption));
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToQColor(params.nClrPane));
        pal.setColor(QPalette::WindowText, ToQColor(params.nClrText));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        w->move(params.outer.left, params.outer.top);
        w->resize(std::max(1, params.outer.width), std::max(1, params.outer.height));
        w->winId();  // the native window, still hidden
        if (!w->windowHandle() || !w->windowHandle()->handle()) {
            cSysError = "The window system did not create the native window.";
            delete w;
            return nullptr;
        }
        w->PredictFrame();
        return std::make_unique<TopLevelPeer>(w);
    }

    Color SysColor(int nIndex) const override {
        const QPalette pal = QApplication::palette();
        QColor c = pal.color(QPalette::Window);
        if (nIndex == COLOR_WINDOW) c = pal.color(QPalette::Base);
        if (nIndex == COLOR_WINDOWTEXT) c = pal.color(QPalette::Text);
        return static_cast<Color>(c.rgb() & 0xFFFFFFu);
    }

    void Show(TWindow& window, ShowState state) override {
        if (TopLevelWidget* w = TopLevelOf(&window)) w->ShowAs(state);
    }

    void RunLoop() override { QApplication::exec(); }

    void PostClose(TWindow& window) override {
        QPointer<TopLevelWidget> guard = TopLevelOf(&window);
        TWindow* target = &window;
        QMetaObject::invokeMethod(
            qApp, [guard, target] { if (guard) target->CloseMessage(); }, Qt::QueuedConnection);
    }

    void PostQuit() override {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
};

QtWindowSystem g_qtWindowSystem;

}  // namespace

void InstallWindowSystem() { SetWindowSystem(&g_qtWindowSystem); }
void UninstallWindowSystem() {
    if (GetWindowSystem() == &g_qtWindowSystem) SetWindowSystem(nullptr);
}

}  // namespace kit::qt
