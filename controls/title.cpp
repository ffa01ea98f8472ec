#include "controls/title.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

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
    if (parent && parent->HasWindow()) {
        nId = GetNewId();
        CreateChildWindow({ToPixels(top), ToPixels(left), ToPixels(right - left + 1),
                           ToPixels(bottom - top + 1)});
        parent->AddControl(this);
        CoorsUpdate();
    }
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
    QWidget* parentWidget = qt::WidgetOf(oWnd);
    if (!parentWidget) return nullptr;
    auto* w = new TitleWidget(parentWidget, this);
    w->show();
    return std::make_unique<qt::WidgetPeer>(w);
}

void TTitle::Paint(QPainter& painter) {
    PaintScope dc(this, &painter);
    ++paintCount_;
    paintedOrigins_.clear();

    const Size client = ClientSize();
    const QRectF area(0, 0, client.width, client.height);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (oBrush && oBrush->Brush()) painter.fillRect(area, *oBrush->Brush());

    // The body leaves the shadow's size free on the shadow's sides.
    const double s = nShadow ? std::max(0.0, nShadowSize) : 0;
    const bool shadowLeft = nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_BOTTOMLEFT;
    const bool shadowTop = nShadow == SHADOW_TOPLEFT || nShadow == SHADOW_TOPRIGHT;
    QRectF body = area;
    QPointF away;  // from the body toward its shadow
    if (nShadow) {
        body.adjust(shadowLeft ? s : 0, shadowTop ? s : 0, shadowLeft ? 0 : -s, shadowTop ? 0 : -s);
        away = QPointF(shadowLeft ? -1 : 1, shadowTop ? -1 : 1);
    }
    const double radius = lRound ? std::min(8.0, std::min(body.width(), body.height()) / 2) : 0;

    // A soft shadow: layers toward the body, each adding a little darkness.
    if (s > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 28));
        const int layers = std::max(1, static_cast<int>(s));
        for (int i = layers; i >= 1; --i) {
            const double d = s * i / layers;
            painter.drawPath(BodyShape(body.translated(away * d), radius));
        }
    }
    if (!lTransparent) painter.fillPath(BodyShape(body, radius), MakeGradient(aGrdBack, body, lVertical));
    if (lBase) {
        const QRectF base(body.left(), body.bottom() - body.height() / 4, body.width(), body.height() / 4);
        painter.save();
        painter.setClipPath(BodyShape(body, radius));
        painter.fillRect(base, MakeGradient(aGrdBase, base, lVertical));
        painter.restore();
    }
    if (lBorder) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ToQColor(nClrLine1), 1));
        painter.drawPath(BodyShape(body.adjusted(0.5, 0.5, -0.5, -0.5), radius));
        painter.setPen(QPen(ToQColor(nClrLine2), 1));
        painter.drawPath(BodyShape(body.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, radius - 1)));
    }
    painter.restore();

    for (const TTitleText& row : aText) PaintRow(painter, row);
}

void TTitle::PaintRow(QPainter& painter, const TTitleText& row) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    bool asPath = false;
    if (row.oBrush && row.oBrush->Brush()) {
        painter.setBrush(*row.oBrush->Brush());
        asPath = true;
    }
    if (row.oPen && row.oPen->Pen()) {
        painter.setPen(*row.oPen->Pen());
        asPath = true;
    }
    QFont font = row.oFont ? row.oFont->Font() : painter.font();
    const int escapement = row.oFont ? row.oFont->nEscapement : 0;

    // The starting point, in whole pixels, is the top-left corner of the
    // first character cell; the baseline turns about it.
    const QPoint origin(ToPixels(row.nCol - 1), ToPixels(row.nRow - 1));
    paintedOrigins_.push_back(origin);

    const QString text = QString::fromStdString(row.cText);
    if (row.lJustify) {
        const auto blanks = text.count(QLatin1Char(' '));
        const int width = QFontMetrics(font, painter.device()).horizontalAdvance(text);
        const double spare = ClientSize().width - 2.0 * origin.x() - width;
        if (blanks > 0 && spare > 0) font.setWordSpacing(spare / blanks);
    }
    painter.setFont(font);
    const double ascent = QFontMetrics(font, painter.device()).ascent();

    painter.translate(origin);
    painter.rotate(-escapement / 10.0);

    auto draw = [&](QPointF offset, std::optional<QColor> colour) {
        if (asPath) {
            QPainterPath path;
            path.addText(offset.x(), offset.y() + ascent, font, text);
            if (colour)
                painter.fillPath(path, *colour);
            else
                painter.drawPath(path);
        } else {
            painter.save();
            painter.setPen(colour.value_or(ToQColor(row.nClrText)));
            painter.drawText(QPointF(offset.x(), offset.y() + ascent), text);
            painter.restore();
        }
    };
    if (row.nShadow) {
        const bool left = row.nShadow == SHADOW_TOPLEFT || row.nShadow == SHADOW_BOTTOMLEFT;
        const bool top = row.nShadow == SHADOW_TOPLEFT || row.nShadow == SHADOW_TOPRIGHT;
        draw(QPointF(left ? -2 : 2, top ? -2 : 2), QColor(0, 0, 0, 96));
    }
    if (row.l3D) {
        draw(QPointF(-1, -1), ToQColor(nClrLine2));
        draw(QPointF(1, 1), ToQColor(nClrLine1));
    }
    draw(QPointF(0, 0), std::nullopt);
    painter.restore();
}

}  // namespace kit::controls
