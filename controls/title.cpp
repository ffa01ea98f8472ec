#include "controls/title.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/pixels.h"
#include "kit/qt/widget_peer.h"

namespace kit::controls {

namespace {

Gradient DefaultBackGradient() { return {{1.0, RGB(212, 219, 237), RGB(132, 179, 249)}}; }
Gradient DefaultBaseGradient() { return {{1.0, RGB(255, 255, 255), RGB(204, 204, 204)}}; }

// The banner's widget: paints what its banner says.
class TitleWidget : public QWidget {
public:
    TitleWidget(QWidget* parent, TTitle* title) : QWidget(parent), title_(title) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        title_->Paint(painter);
    }

private:
    TTitle* title_;
};

QLinearGradient MakeGradient(const Gradient& bands, const QRectF& r, bool vertical) {
    QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
    double total = 0;
    for (const GradientBand& b : bands) total += std::max(0.0, b.nPart);
    if (total <= 0) return g;
    double at = 0;
    for (const GradientBand& b : bands) {
        const double part = std::max(0.0, b.nPart) / total;
        g.setColorAt(std::min(1.0, at == 0 ? 0 : at + 1e-6), ToQColor(b.nFrom));
        at += part;
        g.setColorAt(std::min(1.0, at), ToQColor(b.nTo));
    }
    return g;
}

QPainterPath BodyShape(const QRectF& r, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

// The image that a painter draws on, when the banner's pixels can be read
// from it and put back as they are: plain drawing on a 32-bit raster image
// at a whole-pixel offset, without scaling. Null otherwise.
QImage* DeviceImage(const QPainter& painter, QPoint& offset) {
    if (painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->depth() != 32 || image->devicePixelRatio() != 1.0) return nullptr;
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        std::abs(t.dx()) > 1e6 || std::abs(t.dy()) > 1e6)
        return nullptr;
    offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

// Copies the pixels of image in r (4 bytes each) row after row into buf,
// which keeps its storage from one paint to the next.
void CopyOut(const QImage& image, const QRect& r, std::vector<uchar>& buf) {
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    buf.resize(bytes * static_cast<std::size_t>(r.height()));
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(buf.data() + bytes * std::size_t(y), image.constScanLine(r.top() + y) + std::size_t(r.left()) * 4,
                    bytes);
}

// Copies buf, as CopyOut filled it, back into image in r. The image is the
// one being painted: written in place, never detached from its painter.
void CopyIn(const std::vector<uchar>& buf, QImage& image, const QRect& r) {
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(const_cast<uchar*>(image.constScanLine(r.top() + y)) + std::size_t(r.left()) * 4,
                    buf.data() + bytes * std::size_t(y), bytes);
}

// Whether the pixels of image in region (moved by offset) equal those of
// buf, which holds the pixels of the image over the rectangle at.
bool SamePixels(const QImage& image, const QRegion& region, QPoint offset, const std::vector<uchar>& buf, QRect at) {
    const std::size_t stride = static_cast<std::size_t>(at.width()) * 4;
    for (const QRect& r : region) {
        if (!at.contains(r)) return false;
        const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
        const int x = r.left() + offset.x(), bx = r.left() - at.left();
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (std::memcmp(image.constScanLine(y + offset.y()) + std::size_t(x) * 4,
                            buf.data() + stride * std::size_t(y - at.top()) + std::size_t(bx) * 4, bytes))
                return false;
    }
    return true;
}

// Whether every row of image in r equals its first.
bool SameRows(const QImage& image, const QRect& r) {
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    const uchar* first = image.constScanLine(r.top()) + std::size_t(r.left()) * 4;
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        if (std::memcmp(image.constScanLine(y) + std::size_t(r.left()) * 4, first, bytes)) return false;
    return true;
}

// Copies the first row of image in r over its other rows. The image is the
// one being painted: written in place, never detached from its painter.
void CopyRow(QImage& image, const QRect& r) {
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    const uchar* first = image.constScanLine(r.top()) + std::size_t(r.left()) * 4;
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        std::memcpy(const_cast<uchar*>(image.constScanLine(y)) + std::size_t(r.left()) * 4, first, bytes);
}

QPoint RowOrigin(const TTitleText& row) { return QPoint(ToPixels(row.nCol - 1), ToPixels(row.nRow - 1)); }

std::optional<QBrush> BrushOf(Handle h) {
    if (h && h->Brush()) return *h->Brush();
    return std::nullopt;
}

}  // namespace

int ShadowPosition(std::optional<std::string_view> cShadow) {
    if (!cShadow) return 0;
    static constexpr std::string_view names[] = {"TOPLEFT", "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT"};
    for (int i = 0; i < 4; ++i)
        if (SameName(*cShadow, names[i])) return i + 1;
    return 0;
}

TTitle::~TTitle() {
    for (TTitleText& row : aText)
        if (row.lOwnFont && row.oFont) row.oFont->End();
}

bool TTitle::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TTITLE") || TControl::ISKINDOF(cName);
}

TTitle* TTitle::New(TWindow* parent, std::optional<double> nTop, std::optional<double> nLeft,
                    std::optional<double> nWidth_, std::optional<double> nHeight_,
                    std::optional<std::string>, std::optional<bool> lRound_,
                    std::optional<bool> lBorder_, std::optional<bool> lTransparent_,
                    std::optional<bool> lBase_, std::optional<Gradient> aGrdBack_,
                    std::optional<Gradient> aGrdBase_, std::optional<Color> nClrLine1_,
                    std::optional<Color> nClrLine2_, std::optional<std::string> cShadow,
                    std::optional<double> nShadowSize_, std::optional<bool> lVertical_,
                    Handle oBrush_) {
    lRound = lRound_.value_or(false);
    lBorder = lBorder_.value_or(true);
    lTransparent = lTransparent_.value_or(false);
    lBase = lBase_.value_or(false);
    aGrdBack = aGrdBack_.value_or(DefaultBackGradient());
    aGrdBase = aGrdBase_.value_or(DefaultBaseGradient());
    nClrLine1 = nClrLine1_.value_or(RGB(141, 178, 227));
    nClrLine2 = nClrLine2_.value_or(RGB(237, 242, 248));
    nShadow = ShadowPosition(cShadow);
    nShadowSize = nShadowSize_.value_or(10);
    lVertical = lVertical_.value_or(true);
    oBrush = oBrush_;

    double top = nTop.value_or(0);
    double left = nLeft.value_or(0);
    double bottom = top + nHeight_.value_or(400);
    double right = left + nWidth_.value_or(200);
    const double half = nShadow ? nShadowSize / 2 : 0;
    if (nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_TOPRIGHT) top -= half;
    if (nShadow == SHADOW_BOTTOMLEFT || nShadow == SHADOW_BOTTOMRIGHT) bottom += half;
    if (nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_BOTTOMLEFT) left -= half;
    if (nShadow == SHADOW_TOPRIGHT || nShadow == SHADOW_BOTTOMRIGHT) right += half;

    SetTop(top);
    SetLeft(left);
    nBottom = ToPixels(bottom);
    nRight = ToPixels(right);
    oWnd = parent;
    // The edges from the created rectangle, as a move would leave them.
    if (CreateControl({ToPixels(top), ToPixels(left), ToPixels(right - left + 1),
                       ToPixels(bottom - top + 1)}))
        CoorsUpdate();
    return this;
}

TTitleText& TTitle::AddText(std::optional<double> nRow, std::optional<double> nCol,
                            std::optional<std::string> cText, std::optional<bool> lJustify,
                            Handle oBrush_, Handle oPen, std::optional<std::string> cShadow,
                            TFont* oFont, std::optional<Color> nClrText, std::optional<bool> l3D) {
    TTitleText row;
    row.nRow = nRow.value_or(0);
    row.nCol = nCol.value_or(0);
    row.cText = cText.value_or("");
    row.lJustify = lJustify.value_or(false);
    row.oBrush = oBrush_;
    row.oPen = oPen;
    row.nShadow = ShadowPosition(cShadow);
    row.oFont = oFont;
    row.nClrText = nClrText.value_or(0);
    row.l3D = l3D.value_or(false);
    if (!row.oFont) {
        row.oFont = TFont::New("TAHOMA", {}, 16);
        row.lOwnFont = true;
    }
    aText.push_back(std::move(row));
    return aText.back();
}

std::unique_ptr<WindowPeer> TTitle::CreatePeer() {
    return qt::ChildPeer(oWnd, [this](QWidget* parent) {
        auto* w = new TitleWidget(parent, this);
        w->show();
        return w;
    });
}

TTitle::PaintInputs TTitle::Inputs(const QPainter& painter) const {
    PaintInputs in;
    const Size client = ClientSize();
    in.width = client.width;
    in.height = client.height;
    if (const QPaintDevice* d = painter.device()) {
        in.dpiX = d->logicalDpiX();
        in.dpiY = d->logicalDpiY();
    }
    in.pen = painter.pen();
    in.brush = painter.brush();
    in.font = painter.font();
    in.hints = static_cast<int>(painter.renderHints());
    in.lRound = lRound;
    in.lBorder = lBorder;
    in.lTransparent = lTransparent;
    in.lBase = lBase;
    in.lVertical = lVertical;
    in.aGrdBack = aGrdBack;
    in.aGrdBase = aGrdBase;
    in.nClrLine1 = nClrLine1;
    in.nClrLine2 = nClrLine2;
    in.nShadow = nShadow;
    in.nShadowSize = nShadowSize;
    in.brushBack = BrushOf(oBrush);
    for (const TTitleText& row : aText) {
        std::optional<QPen> pen;
        if (row.oPen && row.oPen->Pen()) pen = *row.oPen->Pen();
        in.rows.push_back({RowOrigin(row), row.cText, row.lJustify, BrushOf(row.oBrush), pen, row.nShadow,
                           row.oFont ? row.oFont->Font() : painter.font(), row.oFont ? row.oFont->nEscapement : 0,
                           row.nClrText, row.l3D});
    }
    return in;
}

void TTitle::Paint(QPainter& painter) {
    PaintScope dc(this, &painter);
    const Canvas canvas = CanvasOf(painter);
    if (canvas.region.isEmpty()) {
        PaintAfresh(painter, nullptr);
        return;
    }
    PaintInputs inputs = Inputs(painter);
    if (!ReusePaint(painter, canvas, inputs)) PaintKeeping(painter, canvas, std::move(inputs));
}

// Where the painter draws on an image, that image and the part of the banner
// this paint may change, in the banner's coordinates: the painter's system
// clip, inside the image. Otherwise no image and an empty region.
TTitle::Canvas TTitle::CanvasOf(const QPainter& painter) const {
    Canvas canvas;
    canvas.image = DeviceImage(painter, canvas.offset);
    if (!canvas.image) return canvas;
    const Size client = ClientSize();
    canvas.region = QRegion(0, 0, client.width, client.height) & QRect(-canvas.offset, canvas.image->size());
    const QRegion clip = painter.paintEngine()->systemClip();
    if (!clip.isEmpty()) canvas.region &= clip.translated(-canvas.offset);
    return canvas;
}

// Puts back the pixels of the kept paint where it read the same inputs over
// the same pixels beneath, everywhere this paint may change: each pixel
// depends on the one beneath it only. False, having drawn nothing, otherwise.
// (A/B: reuse saves 4.6 % of a resize storm's CPU when the width alone
// changes, nothing when both do.)
bool TTitle::ReusePaint(QPainter& painter, const Canvas& canvas, const PaintInputs& inputs) const {
    const QImage& image = *canvas.image;
    if (!(painted_.inputs == inputs) || painted_.format != image.format() || painted_.region.isEmpty() ||
        !canvas.region.subtracted(painted_.region).isEmpty())
        return false;
    const QRect bounds = painted_.region.boundingRect();
    if (!SamePixels(image, canvas.region, canvas.offset, painted_.under, bounds)) return false;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(bounds.topLeft(), QImage(painted_.painted.data(), bounds.width(), bounds.height(),
                                               bounds.width() * 4, image.format()));
    painter.restore();
    return true;
}

// Paints afresh, and keeps the paint from the second one at a size on: while
// the size changes from paint to paint (a resize), keeping would not pay.
void TTitle::PaintKeeping(QPainter& painter, const Canvas& canvas, PaintInputs inputs) {
    const bool keep = painted_.inputs.width == inputs.width && painted_.inputs.height == inputs.height;
    const QRect bounds = canvas.region.boundingRect().translated(canvas.offset);
    painted_.region = QRegion();
    if (keep) CopyOut(*canvas.image, bounds, painted_.under);
    PaintAfresh(painter, &canvas);
    if (keep) {
        CopyOut(*canvas.image, bounds, painted_.painted);
        painted_.format = canvas.image->format();
        painted_.region = canvas.region;
    }
    painted_.inputs = std::move(inputs);
}

void TTitle::PaintAfresh(QPainter& painter, const Canvas* canvas) {
    const Size client = ClientSize();
    const QRectF area(0, 0, client.width, client.height);
    const Body body = BodyIn(area);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (oBrush && oBrush->Brush()) painter.fillRect(area, *oBrush->Brush());
    if (body.shadow > 0) PaintShadow(painter, body, canvas);
    PaintBody(painter, body);
    painter.restore();

    std::size_t index = 0;
    for (const TTitleText& row : aText) PaintRow(painter, row, index++, canvas ? canvas->image : nullptr);
    std::erase_if(layers_, [&](const TextLayer& l) { return l.key.slot >= 4 * aText.size(); });
}

// The body leaves the shadow's size free on the shadow's sides.
TTitle::Body TTitle::BodyIn(const QRectF& area) const {
    Body b;
    b.rect = area;
    b.shadow = nShadow ? std::max(0.0, nShadowSize) : 0;
    if (nShadow) {
        const bool left = nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_BOTTOMLEFT;
        const bool top = nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_TOPRIGHT;
        const double s = b.shadow;
        b.rect.adjust(left ? s : 0, top ? s : 0, left ? 0 : -s, top ? 0 : -s);
        b.away = QPointF(left ? -1 : 1, top ? -1 : 1);
    }
    b.radius = lRound ? std::min(8.0, std::min(b.rect.width(), b.rect.height()) / 2) : 0;
    return b;
}

// A soft shadow: layers toward the body, each adding a little darkness.
void TTitle::PaintShadowLayers(QPainter& painter, const Body& body) const {
    const double s = body.shadow;
    const int layers = std::max(1, static_cast<int>(s));
    for (int i = layers; i >= 1; --i) {
        const double d = s * i / layers;
        painter.drawPath(BodyShape(body.rect.translated(body.away * d), body.radius));
    }
}

// Between the corners every layer's sides are straight, so each row there
// comes out the same over rows that are the same beneath: the strips above
// and below are painted (the one above down to the band's first row), and
// the first row is copied over the band. (A/B: without the copy a resize
// storm of the demo takes 2.1 times the CPU, from 3840 x 2160 1.7 times.)
void TTitle::PaintShadow(QPainter& painter, const Body& body, const Canvas* canvas) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    const QRect band = canvas ? StraightBand(body, *canvas) : QRect();
    if (band.isEmpty()) {
        PaintShadowLayers(painter, body);
        return;
    }
    // The strips reach up and down as far as this paint may change rows.
    const QRect b = canvas->region.boundingRect();
    const int y0 = band.top(), y1 = band.bottom() + 1;
    PaintShadowStrip(painter, body, *canvas, shadowTop_, QRect(band.left(), b.top(), band.width(), y0 + 1 - b.top()),
                     body.rect.top());
    if (b.bottom() >= y1)
        PaintShadowStrip(painter, body, *canvas, shadowBottom_,
                         QRect(band.left(), y1, band.width(), b.bottom() + 1 - y1), body.rect.bottom());
    CopyRow(*canvas->image, band.translated(canvas->offset));
}

// The rows between the shadow's corners across every column this paint may
// change, when it may change all of them and the pixels beneath are the same
// in each; empty otherwise.
QRect TTitle::StraightBand(const Body& body, const Canvas& canvas) const {
    const double s = body.shadow;
    const int y0 = static_cast<int>(std::ceil(body.rect.top() + std::max(0.0, body.away.y() * s) + body.radius)) + 1;
    const int y1 = static_cast<int>(std::floor(body.rect.bottom() + std::min(0.0, body.away.y() * s) - body.radius)) - 1;
    if (y1 - y0 <= 2) return {};
    const QRect b = canvas.region.boundingRect();
    const QRect band(b.left(), y0, b.width(), y1 - y0);
    if (band.isEmpty() || !canvas.image->isDetached() || !QRegion(band).subtracted(canvas.region).isEmpty() ||
        !SameRows(*canvas.image, band.translated(canvas.offset)))
        return {};
    return band;
}

// The shadow in a strip r above or below the band, whose pixels come out the
// same for the same geometry near them over the same pixels: kept from paint
// to paint, so that only a new width or shadow draws them again. A strip is
// kept when this paint may change all its pixels. edge is the body's edge
// the strip lies by. (A/B: kept strips save 8 % of a resize storm's CPU at
// the demo's size, 4 % from 3840 x 2160.)
void TTitle::PaintShadowStrip(QPainter& painter, const Body& body, const Canvas& canvas, ShadowStrip& kept,
                              const QRect& r, double edge) {
    QImage& image = *canvas.image;
    const bool keep = QRegion(r).subtracted(canvas.region).isEmpty();
    const ShadowStrip::Key key{body.rect.left(), body.rect.width(), edge - r.top(), body.radius, body.shadow,
                               body.away.x(), body.away.y(), r.left(), r.width(), r.height(), image.format()};
    const QRect at = r.translated(canvas.offset);
    if (keep && kept.key == key && SamePixels(image, QRegion(r), canvas.offset, kept.under, r)) {
        CopyIn(kept.after, image, at);
        return;
    }
    kept.key = {};
    if (keep) CopyOut(image, at, kept.under);
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    PaintShadowLayers(painter, body);
    painter.restore();
    if (!keep) return;
    CopyOut(image, at, kept.after);
    kept.key = key;
}

// The gradient body, its base (its lowest quarter, in the base gradient) and
// its two borders.
void TTitle::PaintBody(QPainter& painter, const Body& body) const {
    const QRectF& r = body.rect;
    if (!lTransparent) painter.fillPath(BodyShape(r, body.radius), MakeGradient(aGrdBack, r, lVertical));
    if (lBase) {
        const QRectF base(r.left(), r.bottom() - r.height() / 4, r.width(), r.height() / 4);
        painter.save();
        painter.setClipPath(BodyShape(r, body.radius));
        painter.fillRect(base, MakeGradient(aGrdBase, base, lVertical));
        painter.restore();
    }
    if (lBorder) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ToQColor(nClrLine1), 1));
        painter.drawPath(BodyShape(r.adjusted(0.5, 0.5, -0.5, -0.5), body.radius));
        painter.setPen(QPen(ToQColor(nClrLine2), 1));
        painter.drawPath(BodyShape(r.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, body.radius - 1)));
    }
}

// Draws a row's text (one draw of it: slot) from an image of it drawn once
// over transparent pixels, kept while the outline, colour, turn and hints
// stay, so that a row that only moves is not filled again at every height.
// Returns false, having drawn nothing, where that would not give the same
// pixels. It gives them for a plain colour without a pen, turned by a
// multiple of 90 degrees and moved by whole pixels, over positive
// coordinates: the rasteriser gives each pixel the same coverage after such
// a move (the points move exactly, and it rounds toward zero), and the raster
// engine puts a colour at a coverage over a pixel (premultiplied, or opaque)
// with the same arithmetic as it puts, source over, the pixel that colour at
// that coverage leaves on a transparent one. (A/B: the kept images save 6 %
// of a resize storm's CPU at the demo's size, 1.2 % from 3840 x 2160.)
bool TTitle::DrawKeptText(QPainter& painter, const QImage& image, TextLayer::Key key,
                          const std::function<QPainterPath()>& path) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return false;
    if (painter.pen().style() != Qt::NoPen || painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (!key.fill) {
        if (painter.brush().style() != Qt::SolidPattern) return false;
        key.colour = painter.brush().color().rgba();
    }
    const QTransform world = painter.worldTransform(), device = painter.deviceTransform();
    auto unit = [](double v) { return v == 0 || v == 1 || v == -1; };
    auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < 1e6; };
    if (!unit(world.m11()) || !unit(world.m12()) || !unit(world.m21()) || !unit(world.m22()) ||
        world.type() > QTransform::TxRotate || !whole(world.dx()) || !whole(world.dy()) || !whole(device.dx()) ||
        !whole(device.dy()) || world.m11() != device.m11() || world.m12() != device.m12() ||
        world.m21() != device.m21() || world.m22() != device.m22())
        return false;
    key.m11 = static_cast<int>(world.m11());
    key.m12 = static_cast<int>(world.m12());
    key.m21 = static_cast<int>(world.m21());
    key.m22 = static_cast<int>(world.m22());
    key.hints = static_cast<int>(painter.renderHints());

    auto kept = std::find_if(layers_.begin(), layers_.end(), [&](const TextLayer& l) { return l.key.slot == key.slot; });
    if (kept == layers_.end()) kept = layers_.insert(layers_.end(), TextLayer{});
    TextLayer& layer = *kept;
    if (!(layer.key == key) || layer.image.isNull()) {
        layer.key = {};
        if (!DrawTextLayer(layer, painter, key, path())) return false;
        layer.key = key;
    }
    // The rasteriser rounds toward zero: the text must lie at positive
    // coordinates on the device too.
    if (device.dx() + layer.at.x() < 0 || device.dy() + layer.at.y() < 0) return false;
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPoint(static_cast<int>(world.dx()) + layer.at.x(), static_cast<int>(world.dy()) + layer.at.y()),
                      layer.image);
    painter.restore();
    return true;
}

// A row's text from its starting point, turned about it by the font's
// escapement: its text shadow, its relief (up-left in the second border
// colour, down-right in the first), then the text itself. With a brush or a
// pen the text is an outline filled and stroked with them (its shadow and
// relief filled in their colours); otherwise it is text in the row's colour.
// Draws the text (path, unturned at offset 0) turned as the key says into
// the layer's image, over transparent pixels with the painter's hints and
// brush, and where in the painter's coordinates the image lies. False, and
// no image, when it would exceed 4 Mpixels.
bool TTitle::DrawTextLayer(TextLayer& layer, const QPainter& painter, const TextLayer::Key& key,
                           const QPainterPath& path) {
    layer.image = QImage();
    const QTransform turn(key.m11, key.m12, key.m21, key.m22, 0, 0);
    const QRectF b = turn.mapRect(path.controlPointRect());
    const QRect r(QPoint(static_cast<int>(std::floor(b.left())) - 2, static_cast<int>(std::floor(b.top())) - 2),
                  QPoint(static_cast<int>(std::ceil(b.right())) + 2, static_cast<int>(std::ceil(b.bottom())) + 2));
    if (static_cast<qint64>(r.width()) * r.height() > (qint64(1) << 22)) return false;
    layer.image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::transparent);
    QPainter lp(&layer.image);
    lp.setRenderHints(painter.renderHints());
    lp.setPen(Qt::NoPen);
    lp.setBrush(painter.brush());
    lp.setTransform(QTransform(key.m11, key.m12, key.m21, key.m22, -r.left(), -r.top()));
    if (key.fill)
        lp.fillPath(path, QColor::fromRgba(key.colour));
    else
        lp.drawPath(path);
    lp.end();
    layer.at = r.topLeft();
    return true;
}

void TTitle::PaintRow(QPainter& painter, const TTitleText& row, std::size_t index, const QImage* image) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    RowText text;
    if (row.oBrush && row.oBrush->Brush()) {
        painter.setBrush(*row.oBrush->Brush());
        text.asPath = true;
    }
    if (row.oPen && row.oPen->Pen()) {
        painter.setPen(*row.oPen->Pen());
        text.asPath = true;
    }
    // The starting point, in whole pixels, is the top-left corner of the
    // first character cell; the baseline turns about it.
    const QPoint origin = RowOrigin(row);
    text.text = QString::fromStdString(row.cText);
    text.font = RowFont(painter, row, text.text, origin);
    painter.setFont(text.font);
    text.ascent = QFontMetrics(text.font, painter.device()).ascent();
    text.colour = ToQColor(row.nClrText);
    text.slot = 4 * index;  // each draw of the row has its own
    painter.translate(origin);
    painter.rotate(-(row.oFont ? row.oFont->nEscapement : 0) / 10.0);

    if (row.nShadow) {
        const bool left = row.nShadow == SHADOW_TOPLEFT || row.nShadow == SHADOW_BOTTOMLEFT;
        const bool top = row.nShadow == SHADOW_TOPLEFT || row.nShadow == SHADOW_TOPRIGHT;
        DrawRowText(painter, text, QPointF(left ? -2 : 2, top ? -2 : 2), QColor(0, 0, 0, 96), image);
    }
    if (row.l3D) {
        DrawRowText(painter, text, QPointF(-1, -1), ToQColor(nClrLine2), image);
        DrawRowText(painter, text, QPointF(1, 1), ToQColor(nClrLine1), image);
    }
    DrawRowText(painter, text, QPointF(0, 0), std::nullopt, image);
    painter.restore();
}

// The row's font; in a justified row its blanks widen so that the text
// spreads over the banner's width less the starting column on each side.
QFont TTitle::RowFont(const QPainter& painter, const TTitleText& row, const QString& text, QPoint origin) const {
    QFont font = row.oFont ? row.oFont->Font() : painter.font();
    if (row.lJustify) {
        const auto blanks = text.count(QLatin1Char(' '));
        const int width = QFontMetrics(font, painter.device()).horizontalAdvance(text);
        const double spare = ClientSize().width - 2.0 * origin.x() - width;
        if (blanks > 0 && spare > 0) font.setWordSpacing(spare / blanks);
    }
    return font;
}

// One draw of a row's text, moved by whole pixels: as an outline filled in
// colour (drawn with the painter's pen and brush without one), from its kept
// image where that gives the same pixels; or as text in colour (the row's
// without one). Offsets are whole pixels, so a moved outline has exactly the
// points of one made at the offset.
void TTitle::DrawRowText(QPainter& painter, RowText& text, QPointF offset, std::optional<QColor> colour,
                         const QImage* image) {
    const std::size_t slot = text.slot++;
    if (!text.asPath) {
        painter.save();
        painter.setPen(colour.value_or(text.colour));
        painter.drawText(QPointF(offset.x(), offset.y() + text.ascent), text.text);
        painter.restore();
        return;
    }
    auto outline = [&] {
        QPainterPath path;
        path.addText(offset.x(), offset.y() + text.ascent, text.font, text.text);
        return path;
    };
    if (image && DrawKeptText(painter, *image,
                              {slot, text.font, text.text, text.ascent, static_cast<int>(offset.x()),
                               static_cast<int>(offset.y()), colour ? colour->rgba() : 0, colour.has_value()},
                              outline))
        return;
    const QPainterPath path = outline();
    if (colour)
        painter.fillPath(path, *colour);
    else
        painter.drawPath(path);
}

}  // namespace kit::controls
