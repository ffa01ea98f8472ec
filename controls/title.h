// TTitle: a banner with a rounded, gradient-filled body, a shadow and rows of
// text drawn over it, possibly turned by their font's escapement.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/font.h"
#include "kit/core/window.h"

class QPainter;

namespace kit::controls {

// One band of a gradient: the share of the length it covers (the bands'
// shares add up to 1) and its two colours.
struct GradientBand {
    double nPart = 1.0;
    Color nFrom = 0;
    Color nTo = 0;
    bool operator==(const GradientBand&) const = default;
};
using Gradient = std::vector<GradientBand>;

// Shadow positions; 0 is no shadow.
inline constexpr int SHADOW_TOPLEFT = 1;
inline constexpr int SHADOW_TOPRIGHT = 2;
inline constexpr int SHADOW_BOTTOMLEFT = 3;
inline constexpr int SHADOW_BOTTOMRIGHT = 4;
// "TOPLEFT" ... "BOTTOMRIGHT" (any case) to 1 ... 4; anything else to 0.
int ShadowPosition(std::optional<std::string_view> cShadow);

// A text row of a banner; its members are the row's elements in order.
struct TTitleText {
    double nRow = 0;            // starting point: pixels from the banner's top; read at every paint
    double nCol = 0;            // starting point: pixels from the banner's left
    std::string cText;
    bool lJustify = false;      // widen the blanks to spread the text over the banner's width
    Handle oBrush = nullptr;    // fills the letters
    Handle oPen = nullptr;      // outlines the letters
    int nShadow = 0;            // text shadow: 0 none, 1..4 as the shadow positions
    TFont* oFont = nullptr;
    Color nClrText = 0;
    bool l3D = false;           // relief in the banner's two border colours
    bool lOwnFont = false;      // the banner made oFont itself
};

class TTitle : public TControl {
public:
    ~TTitle() override;

    bool ISKINDOF(std::string_view cName) const override;

    // Positions: parent, top, left, width, height, a text (ignored), rounded
    // body, border, transparent, base shape, background gradient, base
    // gradient, first and second border colour, shadow position ("TOPLEFT",
    // "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT"), shadow size, vertical
    // gradients, background brush. A shadow makes the window reach half its
    // size further out on the shadow's sides. Creates the window at once when
    // the parent has one and registers it in the parent's controls (which
    // then owns the banner). Returns the banner itself.
    TTitle* New(TWindow* oWnd, std::optional<double> nTop = {}, std::optional<double> nLeft = {},
                std::optional<double> nWidth = {}, std::optional<double> nHeight = {},
                std::optional<std::string> cText = {}, std::optional<bool> lRound = {},
                std::optional<bool> lBorder = {}, std::optional<bool> lTransparent = {},
                std::optional<bool> lBase = {}, std::optional<Gradient> aGrdBack = {},
                std::optional<Gradient> aGrdBase = {}, std::optional<Color> nClrLine1 = {},
                std::optional<Color> nClrLine2 = {}, std::optional<std::string> cShadow = {},
                std::optional<double> nShadowSize = {}, std::optional<bool> lVertical = {},
                Handle oBrush = nullptr);

    // Positions: row, column, text, justify, brush, pen, text shadow position,
    // font, text colour, relief. Appends the row to aText and returns it (the
    // reference stays valid while the banner lives). A row without a font
    // gets one that the banner makes and ends with itself.
    TTitleText& AddText(std::optional<double> nRow = {}, std::optional<double> nCol = {},
                        std::optional<std::string> cText = {}, std::optional<bool> lJustify = {},
                        Handle oBrush = nullptr, Handle oPen = nullptr,
                        std::optional<std::string> cShadow = {}, TFont* oFont = nullptr,
                        std::optional<Color> nClrText = {}, std::optional<bool> l3D = {});

    // Paints the banner on a painter that covers its client area: the
    // background brush, the shadow, the body and the text rows in order. On
    // an image whose pixels it can read and write it saves work (reusing
    // earlier paints' pixels where they come out the same); the pixels are
    // those of a fresh paint.
    void Paint(QPainter& painter);

    // --- members ---------------------------------------------------------------
    std::deque<TTitleText> aText;
    bool lRound = false;
    bool lBorder = true;
    bool lTransparent = false;
    bool lBase = false;
    Gradient aGrdBack;
    Gradient aGrdBase;
    Color nClrLine1 = RGB(141, 178, 227);
    Color nClrLine2 = RGB(237, 242, 248);
    int nShadow = 0;
    double nShadowSize = 10;
    bool lVertical = true;
    Handle oBrush = nullptr;

protected:
    std::unique_ptr<WindowPeer> CreatePeer() override;

private:
    // Everything a paint reads, for telling whether two paints draw the same.
    // Whatever a paint comes to read belongs here too, or a reused paint
    // shows stale pixels (the test of reused against fresh paints changes
    // each input in turn).
    struct RowInputs {
        QPoint origin;
        std::string cText;
        bool lJustify;
        std::optional<QBrush> brush;
        std::optional<QPen> pen;
        int nShadow;
        QFont font;
        int escapement;
        Color nClrText;
        bool l3D;
        bool operator==(const RowInputs&) const = default;
    };
    struct PaintInputs {
        int width = 0, height = 0, dpiX = 0, dpiY = 0;
        QPen pen;
        QBrush brush;
        QFont font;
        int hints = 0;
        bool lRound = false, lBorder = false, lTransparent = false, lBase = false, lVertical = false;
        Gradient aGrdBack, aGrdBase;
        Color nClrLine1 = 0, nClrLine2 = 0;
        int nShadow = 0;
        double nShadowSize = 0;
        std::optional<QBrush> brushBack;
        std::vector<RowInputs> rows;
        bool operator==(const PaintInputs&) const = default;
    };
    // A paint kept for reuse: what it read, the region of the banner it
    // painted (empty: none kept), and the device's pixels over that region's
    // bounds before and after it, row after row.
    struct PaintedBanner {
        PaintInputs inputs;
        QImage::Format format = QImage::Format_Invalid;
        QRegion region;
        std::vector<uchar> under;
        std::vector<uchar> painted;
    };
    // The shadow's pixels in a strip of rows above or below its straight
    // rows, kept with what they were drawn from: the body's geometry, without
    // the far edge and measured from the strip's top, the strip, and the
    // device's pixels there before.
    struct ShadowStrip {
        struct Key {
            double left = 0, width = 0, edge = 0, radius = 0, size = 0, awayX = 0, awayY = 0;
            int x = 0, width_ = 0, height = 0;
            QImage::Format format = QImage::Format_Invalid;
            bool operator==(const Key&) const = default;
        } key;
        std::vector<uchar> under;
        std::vector<uchar> after;
    };
    // A row's text drawn in one colour over transparent pixels, kept with
    // what it was drawn from: the row's slot (row and draw), outline,
    // colour, turn and render hints.
    struct TextLayer {
        struct Key {
            std::size_t slot = 0;
            QFont font;
            QString text;
            double ascent = 0;
            int offsetX = 0, offsetY = 0;
            QRgb colour = 0;
            bool fill = false;
            int m11 = 0, m12 = 0, m21 = 0, m22 = 0;
            int hints = 0;
            bool operator==(const Key&) const = default;
        } key;
        QImage image;  // the text at the painter's origin, moved by at
        QPoint at;
    };

    // Where the body lies in the client area and where its shadow falls.
    struct Body {
        QRectF rect;
        double radius = 0;  // of the rounded corners
        double shadow = 0;  // the shadow's size; 0: none
        QPointF away;       // from the body toward its shadow
    };
    // The image a paint draws on, at offset, where its pixels can be read
    // and written in place, and the part of the banner the paint may change.
    struct Canvas {
        QImage* image = nullptr;
        QPoint offset;
        QRegion region;
    };
    // A row's text as each of its draws uses it; slot numbers the draws.
    struct RowText {
        QString text;
        QFont font;
        double ascent = 0;
        QColor colour;  // of text that is not an outline
        bool asPath = false;
        std::size_t slot = 0;
    };

    PaintInputs Inputs(const QPainter& painter) const;
    Canvas CanvasOf(const QPainter& painter) const;
    bool ReusePaint(QPainter& painter, const Canvas& canvas, const PaintInputs& inputs) const;
    void PaintKeeping(QPainter& painter, const Canvas& canvas, PaintInputs inputs);
    // Paints everything. On a canvas some work is saved, with the same pixels.
    void PaintAfresh(QPainter& painter, const Canvas* canvas);
    Body BodyIn(const QRectF& area) const;
    void PaintShadow(QPainter& painter, const Body& body, const Canvas* canvas);
    void PaintShadowLayers(QPainter& painter, const Body& body) const;
    QRect StraightBand(const Body& body, const Canvas& canvas) const;
    void PaintShadowStrip(QPainter& painter, const Body& body, const Canvas& canvas, ShadowStrip& kept,
                          const QRect& r, double edge);
    void PaintBody(QPainter& painter, const Body& body) const;
    void PaintRow(QPainter& painter, const TTitleText& row, std::size_t index, const QImage* image);
    QFont RowFont(const QPainter& painter, const TTitleText& row, const QString& text, QPoint origin) const;
    void DrawRowText(QPainter& painter, RowText& text, QPointF offset, std::optional<QColor> colour,
                     const QImage* image);
    bool DrawKeptText(QPainter& painter, const QImage& image, TextLayer::Key key,
                      const std::function<QPainterPath()>& path);
    static bool DrawTextLayer(TextLayer& layer, const QPainter& painter, const TextLayer::Key& key,
                              const QPainterPath& path);

    std::vector<TextLayer> layers_;
    PaintedBanner painted_;
    ShadowStrip shadowTop_, shadowBottom_;
};

}  // namespace kit::controls
