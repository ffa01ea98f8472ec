/*
 * The tabbed folder control's Qt side. A FolderWidget paints the tab strip from the TFolderEx's
 * prompts, measured widths and colour callbacks, and turns left clicks into SetOption. One
 * PageWidget per prompt, made through TDialog, sits below the strip. TFolderEx::New stores its
 * arguments and creates its control window, then measures the tabs, creates the pages, installs an
 * application-wide TabLetterFilter and places the pages; TabRect, TabAt and painting all rely on
 * the tabWidths_ measured there. Clicks and tab letters both change tabs through SetOption, which
 * swaps page visibility, moves the focus, repaints and calls bAction. Detach cuts the filter and
 * the widget's pointer back to the folder, so neither acts on a folder that is going.
 */
#include "controls/folder.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "controls/pixels.h"
#include "kit/qt/color.h"
#include "kit/qt/widget_peer.h"

namespace kit::controls {

namespace {

constexpr int kTabPadding = 10;       // space left and right of a prompt
constexpr int kStripIndent = 2;       // space before the first tab
// Taken off unselected tabs in PaintTab, so the selected tab stands taller and covers the gap left
// in the strip's line.
constexpr int kUnselectedDrop = 2;    // unselected tabs start this much lower

constexpr Color kWhite = 0xFFFFFF;
const QColor kTextColor(21, 66, 139);
const QColor kLineColor(150, 150, 150);

// A font of the face, average character width and height of the system's
// default GUI font.
QFont DefaultGuiFont() {
    // Only the family and the size are copied: in pixels when the system font gives pixels,
    // otherwise in points. Weight and style stay at QFont's defaults.
    const QFont sys = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont f(sys.family());
    if (sys.pixelSize() > 0)
        f.setPixelSize(sys.pixelSize());
    else
        f.setPointSizeF(sys.pointSizeF());
    return f;
}

// The height of the tab strip for a font: 25 pixels, or 1.2 times the
// font's height where that is more.
int StripHeightFor(const QFont& font) {
    // Example: a font 18 pixels high gives lround(21.6) = 22, so 25 is used; one 24 pixels high
    // gives lround(28.8) = 29.
    return std::max(25, static_cast<int>(std::lround(1.2 * QFontMetrics(font).height())));
}

// The character right after the first ampersand of a prompt, 0 when none.
char32_t HotChar(const std::string& cPrompt) {
    const QString p = QString::fromStdString(cPrompt);
    const qsizetype i = p.indexOf(u'&');
    // A prompt without an ampersand, or one ending in it, has no letter.
    if (i < 0 || i + 1 >= p.size()) return 0;
    // Two UTF-16 units are taken so that a character outside the basic plane arrives whole as one
    // code point; "Fi&le" gives 'l'.
    const QList<uint> rest = p.mid(i + 1, 2).toUcs4();
    return rest.isEmpty() ? 0 : static_cast<char32_t>(rest.front());
}

// The page, painted with the folder's brush, framed on three sides.
class PageWidget : public QWidget {
public:
    // Without a brush the page does not fill its background, so the parent shows through.
    PageWidget(QWidget* parent, const std::shared_ptr<TBrush>& brush) : QWidget(parent) {
        if (brush) {
            QPalette pal = palette();
            pal.setColor(QPalette::Window, ToQColor(brush->nRGBColor));
            setPalette(pal);
            setAutoFillBackground(true);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(kLineColor);
        // r and b are the last pixel column and row. The top edge is left open because the folder
        // draws the strip's line there.
        const int r = width() - 1;
        const int b = height() - 1;
        p.drawLine(0, 0, 0, b);
        p.drawLine(r, 0, r, b);
        p.drawLine(0, b, r, b);
    }
};

// The folder's own window: paints the tab strip and takes clicks on it.
class FolderWidget : public QWidget {
public:
    FolderWidget(TFolderEx* folder, QWidget* parent) : QWidget(parent), folder_(folder) {}
    void Detach() { folder_ = nullptr; }

protected:
    // Order matters: background, then the strip's line, then the tabs over it.
    void paintEvent(QPaintEvent*) override {
        if (!folder_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (folder_->oBrush) p.fillRect(rect(), ToQColor(folder_->oBrush->nRGBColor));
        p.setFont(folder_->oFont);
        const int n = static_cast<int>(folder_->aPrompts.size());
        const int strip = folder_->nFolderHeight;
        // The line under the strip, broken under the selected tab.
        p.setPen(kLineColor);
        const TFolderEx::TabBox sel = folder_->TabRect(folder_->nOption);
        // TabRect gives an empty box for a tab number out of range, so the line is only broken for
        // a real selected tab.
        if (folder_->nOption >= 1 && folder_->nOption <= n) {
            p.drawLine(0, strip - 1, sel.x, strip - 1);
            p.drawLine(sel.x + sel.w - 1, strip - 1, width() - 1, strip - 1);
        } else {
            p.drawLine(0, strip - 1, width() - 1, strip - 1);
        }
        for (int i = 1; i <= n; ++i) PaintTab(p, i);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Other buttons, and clicks after the folder has detached, go to QWidget's own handling.
        if (!folder_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        const QPoint pos = e->position().toPoint();
        const int n = folder_->TabAt(pos.x(), pos.y());
        // TabAt gives 0 outside the strip and in the gaps; clicks on disabled tabs are ignored.
        if (n > 0 && folder_->aEnable[n - 1]) folder_->SetOption(n);
    }

private:
    void PaintTab(QPainter& p, int i) {
        const bool selected = i == folder_->nOption;
        const bool enabled = folder_->aEnable[i - 1];
        TFolderEx::TabBox b = folder_->TabRect(i);
        if (!selected) {
            // Example with a 25-pixel strip: an unselected tab spans y 2 to 24 and ends on the
            // line at y 24. The selected tab runs from 0 to 25, covering the gap left in the line.
            b.y += kUnselectedDrop;
            b.h -= kUnselectedDrop + 1;  // stays above the strip's line
        }
        // A negative nRound gives square corners.
        const double r = std::max(0, folder_->nRound);
        // Left, top and right edges with rounded top corners; open at the bottom.
        QPainterPath edge;
        // The half-pixel offsets put the one-pixel pen on pixel centres, so the antialiased edges
        // stay sharp. Each corner is a quadratic curve with the box's corner as its control point.
        edge.moveTo(b.x + 0.5, b.y + b.h);
        edge.lineTo(b.x + 0.5, b.y + r + 0.5);
        edge.quadTo(b.x + 0.5, b.y + 0.5, b.x + r + 0.5, b.y + 0.5);
        edge.lineTo(b.x + b.w - r - 0.5, b.y + 0.5);
        edge.quadTo(b.x + b.w - 0.5, b.y + 0.5, b.x + b.w - 0.5, b.y + r + 0.5);
        edge.lineTo(b.x + b.w - 0.5, b.y + b.h);
        QColor fill;
        // Fill order: the caller's bClrTabs, else the folder's brush for the selected tab, else a
        // fixed light grey.
        if (folder_->bClrTabs)
            fill = ToQColor(folder_->bClrTabs(selected, i));
        else if (selected)
            fill = folder_->oBrush ? ToQColor(folder_->oBrush->nRGBColor) : palette().color(QPalette::Window);
        else
            fill = QColor(228, 232, 238);
        // Antialiasing is on only for the rounded outline and is switched off again for the text.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(edge, fill);
        p.setPen(kLineColor);
        p.drawPath(edge);
        p.setRenderHint(QPainter::Antialiasing, false);

        QColor text;
        if (folder_->bClrText)
            text = ToQColor(folder_->bClrText(enabled, i));
        else
            text = enabled ? kTextColor : palette().color(QPalette::Disabled, QPalette::WindowText);
        p.setPen(text);
        // One line, centred; the letter after the ampersand is always underlined.
        const QRect box(b.x, b.y, b.w, b.h);
        // TextShowMnemonic underlines the letter after the ampersand and draws "&&" as a single
        // ampersand.
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   QString::fromStdString(folder_->aPrompts[i - 1]));
    }

    TFolderEx* folder_;
};

}  // namespace

// Tab letters: Alt with a character key, pressed while the focus is in a
// control on one of the folder's pages, selects a tab by GetHotPos. The key is
// taken in every case, so that neither the edit field nor a shortcut acts on it.
class TabLetterFilter : public QObject {
public:
    explicit TabLetterFilter(TFolderEx* folder) : folder_(folder) {}

    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        // Qt first sends ShortcutOverride, then KeyPress. Both are claimed, so the key reaches
        // neither a shortcut nor the focused control.
        if (t != QEvent::KeyPress && t != QEvent::ShortcutOverride) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers m = ke->modifiers();
        // Alt alone or with Shift only; combinations with Ctrl or Meta pass through.
        if (!(m & Qt::AltModifier) || (m & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        const char32_t c = KeyChar(*ke);
        if (!c) return false;
        auto* w = qobject_cast<QWidget*>(o);
        // Only keys sent to a widget inside one of this folder's pages count, so each folder's
        // filter answers for its own pages.
        if (!w || !OnPage(w)) return false;
        if (t == QEvent::ShortcutOverride) {
            e->accept();  // deliver it as a key press, to us, not as a shortcut
            return true;
        }
        // The key is eaten even when no tab has that letter.
        if (const int n = folder_->GetHotPos(c)) folder_->SetOption(n);
        return true;
    }

private:
    static char32_t KeyChar(const QKeyEvent& ke) {
        const int k = ke.key();
        // Letters and digits come from the key code rather than the text, which Alt can change.
        // Letters come out in capitals; GetHotPos ignores case.
        if (k >= Qt::Key_A && k <= Qt::Key_Z) return U'A' + (k - Qt::Key_A);
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return U'0' + (k - Qt::Key_0);
        const QList<uint> text = ke.text().toUcs4();
        // Other keys count only when their text starts with a printable character.
        if (!text.isEmpty() && QChar::isPrint(text.front())) return text.front();
        return 0;
    }

    bool OnPage(const QWidget* w) const {
        for (const TDialog* page : folder_->aDialogs) {
            const QWidget* pw = qt::WidgetOf(page);
            if (pw && (pw == w || pw->isAncestorOf(w))) return true;
        }
        return false;
    }

    TFolderEx* folder_;
};

// --- TDialog -------------------------------------------------------------------

bool TDialog::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TDIALOG") || TWindow::ISKINDOF(cName);
}

TDialog* TDialog::New(TWindow* oParent, const Rect& r, std::shared_ptr<TBrush> oBrush_) {
    // CreatePeer's widget takes oWnd as its parent and oBrush as its fill, so both are set before
    // the window is created.
    oWnd = oParent;
    oBrush = std::move(oBrush_);
    CreateChildWindow(r);
    return this;
}

std::unique_ptr<WindowPeer> TDialog::CreatePeer() {
    return qt::ChildPeer(oWnd, [this](QWidget* parent) {
        auto* w = new PageWidget(parent, oBrush);
        // Pages start hidden; CreatePages shows the selected one.
        w->hide();
        return w;
    });
}

// --- TFolderEx -----------------------------------------------------------------

TFolderEx::TFolderEx() = default;

// The pages go with the window's owned children, after the folder's members.
TFolderEx::~TFolderEx() { Detach(); }

void TFolderEx::Destroy() {
    // A folder without a window has nothing to destroy. Detach comes first, so the filter and the
    // widget stop using the folder before the pages go.
    if (!HasWindow()) return;
    Detach();
    for (TDialog* page : aDialogs) page->Destroy();
    TControl::Destroy();
}

void TFolderEx::Detach() {
    // Deleting a QObject that is an installed event filter also removes it from the application.
    hotKeys_.reset();
    if (auto* w = dynamic_cast<FolderWidget*>(qt::WidgetOf(this))) w->Detach();
}

bool TFolderEx::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TFOLDEREX") || TControl::ISKINDOF(cName);
}

TFolderEx* TFolderEx::New(std::optional<double> nTop_, std::optional<double> nLeft_,
                          std::optional<int> nWidth_, std::optional<int> nHeight_, TWindow* parent,
                          std::optional<std::vector<std::string>> aBitmaps_,
                          std::optional<bool> lPixel_, std::optional<bool> lDesign_,
                          std::optional<std::vector<std::string>> aPrompts_,
                          std::optional<int> nFolderHeight_, std::optional<std::vector<int>> aHelps_,
                          std::optional<int> nRound_, ActionBlock bAction_, ColorBlock bClrTabs_,
                          TextColorBlock bClrText_, std::optional<std::vector<int>> aAlign_,
                          std::optional<bool> lAdjust_, std::optional<int> nSeparator_,
                          std::optional<int> nOption_, PopupBlock bPopUp_,
                          std::optional<bool> lStretch_, std::optional<std::string> cLayout_,
                          std::function<void(int)> bBmpAction_, std::optional<int> nBright_,
                          std::optional<bool> lAnimate_, std::optional<int> nSpeed_,
                          std::optional<QFont> oFont_, std::optional<bool> lTransparent_) {
    // What the folder keeps of its arguments.
    aPrompts = aPrompts_.value_or(std::vector<std::string>{"One", "Two", "Three"});
    aBitmaps = aBitmaps_.value_or(std::vector<std::string>{});
    aHelps = aHelps_.value_or(std::vector<int>{});
    aAlign = aAlign_.value_or(std::vector<int>{});
    // One flag per prompt, all tabs enabled.
    aEnable.assign(aPrompts.size(), true);
    lDesign = lDesign_.value_or(false);
    nRound = nRound_.value_or(3);
    nSeparator = nSeparator_.value_or(3);
    nBright = nBright_.value_or(0);
    nSpeed = nSpeed_.value_or(0);
    lAdjust = lAdjust_.value_or(false);
    lStretch = lStretch_.value_or(false);
    lAnimate = lAnimate_.value_or(false);
    lTransparent = lTransparent_.value_or(false);
    cLayout = cLayout_.value_or("TOP");
    bAction = std::move(bAction_);
    bClrTabs = std::move(bClrTabs_);
    bClrText = std::move(bClrText_);
    bPopUp = std::move(bPopUp_);
    bBmpAction = std::move(bBmpAction_);
    const int nTabs = static_cast<int>(aPrompts.size());
    nOption = nOption_.value_or(1);
    // An out-of-range choice falls back to tab 1, or to 0 when there are no prompts. Example:
    // nOption 5 with three prompts becomes 1.
    if (nOption < 1 || nOption > nTabs) nOption = nTabs > 0 ? 1 : 0;
    oFont = oFont_ ? *oFont_ : DefaultGuiFont();
    // An explicit strip height is kept even if the font is taller.
    nFolderHeight = nFolderHeight_ ? *nFolderHeight_ : StripHeightFor(oFont);
    // The pages share the folder's brush; a transparent folder takes its parent's.
    if (lTransparent)
        oBrush = parent ? parent->oBrush : nullptr;
    else
        oBrush = std::make_shared<TBrush>(TBrush{kWhite});

    const Origin at = ControlOrigin(nTop_, nLeft_, lPixel_.value_or(false));
    oWnd = parent;
    // If the control cannot be created, no pages are made, so aDialogs stays empty and SetOption
    // does nothing.
    if (!CreateControl({at.top, at.left, nWidth_.value_or(300), nHeight_.value_or(200)})) return this;
    // The tab widths must exist before the first paint or hit test.
    MeasureTabs();
    CreatePages();
    if (lAdjust) parent->oClient = this;
    WatchTabLetters();
    ReSize();
    return this;
}

// One page per prompt below the tab strip, only the selected one shown.
void TFolderEx::CreatePages() {
    // Every page gets the same rectangle below the strip.
    const Rect pageRect = PageRect();
    for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
        auto page = std::make_unique<TDialog>();
        page->New(this, pageRect, oBrush);
        if (QWidget* pw = qt::WidgetOf(page.get())) pw->setVisible(i == nOption);
        aDialogs.push_back(page.get());
        // OwnChild takes ownership; aDialogs keeps only raw pointers, in prompt order.
        OwnChild(std::move(page));
    }
}

// Tab letters are seen by a filter on the whole application, since the key
// goes to the control on the page that has the focus.
void TFolderEx::WatchTabLetters() {
    // Without a widget there are no pages to watch, so no filter is installed.
    if (!qt::WidgetOf(this)) return;
    hotKeys_ = std::make_unique<TabLetterFilter>(this);
    QCoreApplication::instance()->installEventFilter(hotKeys_.get());
}

std::unique_ptr<WindowPeer> TFolderEx::CreatePeer() {
    return qt::ChildPeer(oWnd, [this](QWidget* parent) {
        auto* w = new FolderWidget(this, parent);
        w->show();
        return w;
    });
}

void TFolderEx::MeasureTabs() {
    // TabRect and TabAt use the widths as measured here.
    tabWidths_.clear();
    for (const std::string& prompt : aPrompts) {
        const int textWidth = QFontMetrics(oFont)
                                  .size(Qt::TextSingleLine | Qt::TextShowMnemonic, QString::fromStdString(prompt))
                                  .width();
        // Example: a prompt measured at 24 pixels gives a 44-pixel tab.
        tabWidths_.push_back(textWidth + 2 * kTabPadding);
    }
}

TFolderEx::TabBox TFolderEx::TabRect(int n) const {
    if (n < 1 || n > static_cast<int>(tabWidths_.size())) return {};
    int x = kStripIndent;
    // Example: widths 44 and 50 with nSeparator 3 put tab 3 at x = 2 + 44 + 3 + 50 + 3 = 102.
    for (int i = 1; i < n; ++i) x += tabWidths_[i - 1] + nSeparator;
    // Every tab's box is the full strip height; PaintTab lowers unselected tabs itself.
    return {x, 0, tabWidths_[n - 1], nFolderHeight};
}

int TFolderEx::TabAt(int x, int y) const {
    // Hit testing uses the full box, so the two pixels above an unselected tab still select it.
    if (y < 0 || y >= nFolderHeight) return 0;
    for (int i = 1; i <= static_cast<int>(tabWidths_.size()); ++i) {
        const TabBox b = TabRect(i);
        // Points in the nSeparator gaps, or beyond the last tab, give 0.
        if (x >= b.x && x < b.x + b.w) return i;
    }
    return 0;
}

Rect TFolderEx::PageRect() const {
    const Size c = ClientSize();
    // The page spans the folder's full client width and the height left below the strip.
    return {nFolderHeight, 0, c.width, c.height - nFolderHeight};
}

void TFolderEx::ReSize(Arg nSizeType, Arg nNewWidth, Arg nNewHeight) {
    const Rect r = PageRect();
    // All pages are moved, hidden ones too, before the window's own resize handling runs.
    for (TDialog* page : aDialogs) page->Move(r.top, r.left, r.width, r.height);
    TControl::ReSize(nSizeType, nNewWidth, nNewHeight);
}

int TFolderEx::GetHotPos(char32_t c) const {
    // Both sides are case-folded, so Alt+T matches "&two".
    const char32_t wanted = QChar::toCaseFolded(c);
    for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
        // The selected tab and disabled tabs are skipped, so a later tab with the same letter can
        // still be found.
        if (i == nOption || !aEnable[i - 1]) continue;
        const char32_t hot = HotChar(aPrompts[i - 1]);
        if (hot && QChar::toCaseFolded(hot) == wanted) return i;
    }
    return 0;
}

void TFolderEx::EnableTab(int n, bool lEnable) {
    if (n < 1 || n > static_cast<int>(aEnable.size())) return;
    aEnable[n - 1] = lEnable;
    // Repaint so the tab shows its new text colour.
    if (QWidget* w = qt::WidgetOf(this)) w->update();
}

void TFolderEx::SetOption(int n) {
    // The range is checked against the pages, not the prompts.
    if (n < 1 || n > static_cast<int>(aDialogs.size()) || n == nOption) return;
    const int old = nOption;
    TDialog* oldPage = (old >= 1 && old <= static_cast<int>(aDialogs.size())) ? aDialogs[old - 1] : nullptr;
    TDialog* newPage = aDialogs[n - 1];
    nOption = n;

    if (QWidget* ow = qt::WidgetOf(oldPage)) {
        QWidget* focus = QApplication::focusWidget();
        // The focus is remembered before hiding, because hiding moves it away from the page. As a
        // QPointer it becomes null if that control is deleted.
        if (focus && ow->isAncestorOf(focus)) oldPage->oLastFocus = focus;
        ow->hide();
    }
    if (QWidget* nw = qt::WidgetOf(newPage)) {
        nw->show();
        // Like a dialog taking the focus: back to the control that had it,
        // else the first control that takes it, else the page itself.
        QWidget* target = newPage->oLastFocus;
        // A remembered control no longer inside the page, or disabled, is not used.
        if (!target || !nw->isAncestorOf(target) || !target->isEnabled()) {
            target = nullptr;
            for (QWidget* c : nw->findChildren<QWidget*>()) {
                // The first child found that takes Tab focus, is enabled and is visible within the
                // page.
                if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(nw)) {
                    target = c;
                    break;
                }
            }
        }
        (target ? target : nw)->setFocus(Qt::OtherFocusReason);
    }
    // nOption already holds n when bAction runs, so the callback sees the new tab.
    if (QWidget* w = qt::WidgetOf(this)) w->update();
    if (bAction) bAction(nOption, old);
}

}  // namespace kit::controls
