#include "kit/qt/toplevel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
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

#endif

}  // namespace

#ifdef KIT_QT_HAVE_XCB
// Asks an EWMH window manager for the frame it will put around the (still
// unmapped) window: _NET_REQUEST_FRAME_EXTENTS, answered in _NET_FRAME_EXTENTS.
std::optional<QMargins> RequestFrameExtents(QWidget* w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t win = static_cast<xcb_window_t>(w->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    // Only a running window manager that supports the request answers it.
    const auto check = Property(c, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    const auto list = Property(c, root, supported, XCB_ATOM_ATOM);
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
        const auto v = Property(c, win, extents, XCB_ATOM_CARDINAL);
        if (v && v->size() == 4)
            return QMargins(static_cast<int>((*v)[0]), static_cast<int>((*v)[2]),
                            static_cast<int>((*v)[1]), static_cast<int>((*v)[3]));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}
#else
std::optional<QMargins> RequestFrameExtents(QWidget*) { return std::nullopt; }
#endif

QMargins PredictedFrame(QWidget* w) {
    w->winId();
    const QMargins known = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    if (!known.isNull()) return known;
    return RequestFrameExtents(w).value_or(QMargins());
}

// --- TopLevelWidget ------------------------------------------------------------

TopLevelWidget::TopLevelWidget(TWindow* window, QWidget* owner)
    : QWidget(owner, Qt::Window), window_(window) {}

QMargins TopLevelWidget::Frame() const {
    const QWindow* handle = windowHandle();
    const QMargins measured = handle && shown_ ? handle->frameMargins() : QMargins();
    return measured.isNull() ? predicted_ : measured;
}

void TopLevelWidget::PredictFrame() {
    if (windowHandle()) predicted_ = PredictedFrame(this);
}

void TopLevelWidget::SetOuterGeometry(const Rect& r) {
    wanted_ = r;
    const QMargins m = Frame();
    const int w = std::clamp(r.width - m.left() - m.right(), 0, QWIDGETSIZE_MAX);
    const int h = std::clamp(r.height - m.top() - m.bottom(), 0, QWIDGETSIZE_MAX);
    // The position is the frame's: with the frame known, the client area goes
    // inside it; else the window manager is asked to place the frame there.
    if (window_ && !(window_->nStyle & WS_THICKFRAME)) setFixedSize(w, h);
    if (m.isNull()) {
        move(r.left, r.top);
        resize(w, h);
    } else {
        setGeometry(r.left + m.left(), r.top + m.top(), w, h);
    }
}

Rect TopLevelWidget::OuterGeometry() const {
    // Until Activate shows the window it is what the kit asked for, whatever
    // the window system reported of the hidden window meanwhile.
    if (!activated_) return wanted_;
    const QMargins m = Frame();
    const int w = width() + m.left() + m.right();
    const int h = height() + m.top() + m.bottom();
    if (!shown_) return {wanted_.top, wanted_.left, w, h};
    const QRect g = geometry();
    return {g.top() - m.top(), g.left() - m.left(), w, h};
}

Size TopLevelWidget::ClientArea() const {
    if (!activated_) {
        const QMargins m = Frame();
        return {std::clamp(wanted_.width - m.left() - m.right(), 0, QWIDGETSIZE_MAX),
                std::clamp(wanted_.height - m.top() - m.bottom(), 0, QWIDGETSIZE_MAX)};
    }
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
    if (!window_ || !activated_) return;
    const auto key = std::make_tuple(nSizeType, w, h);
    if (last_ == key) return;  // the window system repeating itself
    last_ = key;
    window_->SizeMessage(nSizeType, w, h);
}

void TopLevelWidget::ShowAs(ShowState state) {
    const bool first = !activated_;
    if (first) {
        activated_ = true;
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
    if (frameSettled_ || !shown_ || !isVisible() || !windowHandle()) return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins m = windowHandle()->frameMargins();
    if (m.isNull()) return;
    frameSettled_ = true;
    if (m == predicted_) return;
    predicted_ = m;
    resize(std::max(0, wanted_.width - m.left() - m.right()),
           std::max(0, wanted_.height - m.top() - m.bottom()));
}

bool TopLevelWidget::event(QEvent* e) {
    const bool result = QWidget::event(e);
    switch (e->type()) {
        case QEvent::Show:
            shown_ = true;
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
