#include "controls/font.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "kit/core/window.h"

namespace kit::controls {

// --- drawing contexts ------------------------------------------------------------

namespace {

std::vector<std::pair<const TWindow*, HDC>>& ActiveContexts() {
    static std::vector<std::pair<const TWindow*, HDC>> contexts;
    return contexts;
}

}  // namespace

HDC WindowDC(const TWindow* oWnd) {
    if (!oWnd) return nullptr;
    auto& contexts = ActiveContexts();
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
        if (it->first == oWnd) return it->second;
    return nullptr;
}

PaintScope::PaintScope(const TWindow* oWnd, QPainter* painter)
    : window_(oWnd) {
    painter->setPen(QPen(Qt::black));
    painter->setBrush(QBrush(Qt::white));
    painter->setFont(QGuiApplication::font());
    painter->setBackgroundMode(Qt::TransparentMode);
    ActiveContexts().emplace_back(oWnd, painter);
}

PaintScope::~PaintScope() {
    auto& contexts = ActiveContexts();
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
        if (it->first == window_) {
            contexts.erase(std::next(it).base());
            break;
        }
    }
}

// --- stock objects ---------------------------------------------------------------

Handle GETSTOCKOBJECT(int nObject) {
    static const DrawObject stock[] = {
        {QBrush(Qt::white)},
        {QBrush(QColor(192, 192, 192))},
        {QBrush(QColor(128, 128, 128))},
        {QBrush(QColor(64, 64, 64))},
        {QBrush(Qt::black)},
        {QBrush(Qt::NoBrush)},
        {QPen(Qt::white)},
        {QPen(Qt::black)},
        {QPen(Qt::NoPen)},
    };
    if (nObject < 0 || nObject >= static_cast<int>(std::size(stock))) return nullptr;
    return &stock[nObject];
}

// --- measuring -------------------------------------------------------------------

int GETTEXTWIDTH(HDC hDC, std::string_view cText, Handle hFont) {
    const QString text = QString::fromUtf8(cText.data(), static_cast<qsizetype>(cText.size()));
    QFont font;
    if (hFont && hFont->Font())
        font = *hFont->Font();
    else if (hDC)
        font = hDC->font();
    else
        font = QGuiApplication::font();
    // Without a context the screen's metrics serve as the temporary one.
    if (hDC && hDC->device()) return QFontMetrics(font, hDC->device()).horizontalAdvance(text);
    return QFontMetrics(font).horizontalAdvance(text);
}

// --- fonts -------------------------------------------------------------------------

namespace {

std::vector<std::unique_ptr<TFont>>& FontList() {
    static std::vector<std::unique_ptr<TFont>> fonts;
    return fonts;
}

struct Substitute {
    const char* face;
    const char* family;
    bool bold;
};

// Faces that are not installed here and what stands in for them. A display
// face gets a heavy face whose capitals all have the average width, so a
// text is as long as in the face asked for.
constexpr Substitute kSubstitutes[] = {
    {"Blackoak Std", "DejaVu Sans Mono", true},
    {"Tahoma", "DejaVu Sans", false},
    {"MS Sans Serif", "DejaVu Sans", false},
};

// The largest pixel size whose character cell is at most nCell pixels high.
int PixelSizeForCell(QFont font, int nCell) {
    int px = std::max(1, nCell);
    for (; px > 1; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() <= nCell) break;
    }
    return px;
}

// The stretch that brings the average character width nearest to nWidth.
int StretchForWidth(QFont font, int nWidth) {
    font.setStretch(100);
    const double natural = QFontMetricsF(font).averageCharWidth();
    if (natural <= 0) return 100;
    const int guess = static_cast<int>(std::lround(100.0 * nWidth / natural));
    int best = std::clamp(guess, 1, 4000);
    double bestErr = 1e300;
    for (int s = std::max(1, guess - 4); s <= std::min(4000, guess + 4); ++s) {
        font.setStretch(s);
        const double err = std::abs(QFontMetricsF(font).averageCharWidth() - nWidth);
        if (err < bestErr) {
            bestErr = err;
            best = s;
        }
    }
    return best;
}

// The family that stands for a face name: the face itself when installed or
// unknown here (the window system then picks its closest match), else its
// substitute, which may ask for a bold weight.
struct Face {
    QString family;
    bool bold = false;
};

Face FaceFor(const std::string& cFaceName) {
    const QString family = QString::fromStdString(cFaceName);
    if (QFontDatabase::hasFamily(family)) return {family};
    for (const Substitute& s : kSubstitutes)
        if (SameName(cFaceName, s.face)) return {QString::fromLatin1(s.family), s.bold};
    return {family};
}

// Weight, italic, underline and strike-out; bold wins over a weight, and a
// weight over the substitute's own.
void SetStyle(QFont& q, const TFont& f, bool substituteBold) {
    if (f.lBold)
        q.setWeight(QFont::Bold);
    else if (f.nWeight > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp(f.nWeight, 1, 1000)));
    else
        q.setWeight(substituteBold ? QFont::Bold : QFont::Normal);
    q.setItalic(f.lItalic);
    q.setUnderline(f.lUnderline);
    q.setStrikeOut(f.lStrikeOut);
}

// Pitch (low two bits: 1 fixed) and family (high four bits), and the
// quality's anti-aliasing (3 none, 4 preferred).
void SetPitchFamilyAndQuality(QFont& q, const TFont& f) {
    if ((f.nPitchFamily & 0x03) == 1) q.setFixedPitch(true);
    switch (f.nPitchFamily & 0xF0) {
        case 0x10: q.setStyleHint(QFont::Serif); break;
        case 0x20: q.setStyleHint(QFont::SansSerif); break;
        case 0x30: q.setStyleHint(QFont::TypeWriter); break;
        case 0x40: q.setStyleHint(QFont::Cursive); break;
        case 0x50: q.setStyleHint(QFont::Decorative); break;
        default: break;
    }
    if (f.nQuality == 3) q.setStyleStrategy(QFont::NoAntialias);
    if (f.nQuality == 4) q.setStyleStrategy(QFont::PreferAntialias);
}

// The height (scaled by the device's vertical resolution when one is given)
// and then the average character width.
void SetSize(QFont& q, const TFont& f, const QPaintDevice* oDevice) {
    int height = f.nInpHeight;
    if (oDevice && oDevice->logicalDpiY() > 0)
        height = static_cast<int>(std::lround(height * oDevice->logicalDpiY() / 72.0));
    if (height > 0)
        q.setPixelSize(PixelSizeForCell(q, height));
    else if (height < 0)
        q.setPixelSize(-height);
    if (f.nInpWidth > 0) q.setStretch(StretchForWidth(q, f.nInpWidth));
}

}  // namespace

TFont* TFont::New(std::optional<std::string> cFaceName, Arg nWidth, Arg nHeight,
                  std::optional<bool> lFromUser, std::optional<bool> lBold, Arg nEscapement,
                  Arg nOrientation, Arg nWeight, std::optional<bool> lItalic,
                  std::optional<bool> lUnderline, std::optional<bool> lStrikeOut, Arg nCharSet,
                  Arg nOutPrecision, Arg nClipPrecision, Arg nQuality,
                  const QPaintDevice* oDevice, Arg nPitchFamily) {
    std::unique_ptr<TFont> f(new TFont);
    f->cFaceName = cFaceName.value_or("");
    f->nInpWidth = nWidth.value_or(0);
    f->nInpHeight = nHeight.value_or(0);
    f->lBold = lBold.value_or(false);
    f->nEscapement = nEscapement.value_or(0);
    f->nOrientation = nOrientation.value_or(0);
    f->nWeight = nWeight.value_or(0);
    f->lItalic = lItalic.value_or(false);
    f->lUnderline = lUnderline.value_or(false);
    f->lStrikeOut = lStrikeOut.value_or(false);
    f->nCharSet = nCharSet.value_or(0);
    f->nOutPrecision = nOutPrecision.value_or(0);
    f->nClipPrecision = nClipPrecision.value_or(0);
    f->nQuality = nQuality.value_or(0);
    f->nPitchFamily = nPitchFamily.value_or(0);

    // The application's font, changed in what was asked for.
    QFont q = QGuiApplication::font();
    Face face;
    if (!f->cFaceName.empty()) {
        face = FaceFor(f->cFaceName);
        q.setFamily(face.family);
    }
    SetStyle(q, *f, face.bold);
    SetPitchFamilyAndQuality(q, *f);
    SetSize(q, *f, oDevice);
    if (lFromUser.value_or(false)) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, q);
        if (ok) q = chosen;
    }

    f->object_.value = q;
    f->hFont = &f->object_;
    TFont* result = f.get();
    FontList().push_back(std::move(f));
    return result;
}

void TFont::End() {
    auto& fonts = FontList();
    auto it = std::find_if(fonts.begin(), fonts.end(),
                           [this](const std::unique_ptr<TFont>& p) { return p.get() == this; });
    if (it != fonts.end()) fonts.erase(it);  // deletes this
}

std::size_t LiveFontCountForTests() { return FontList().size(); }

}  // namespace kit::controls
