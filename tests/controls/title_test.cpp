#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <random>
#include <memory>
#include <optional>
#include <string>

#include "controls/font.h"
#include "controls/title.h"
#include "kit/core/window.h"
#include "kit/qt/widget_peer.h"
#include "tests/support/kit_printers.h"

namespace {

std::unique_ptr<kit::TWindow> ModelParent() {
    auto w = std::make_unique<kit::TWindow>();
    w->CreateTopLevel({0, 0, 300, 600});
    return w;
}

struct ShadowCase {
    std::optional<std::string> cShadow;
    kit::Rect expected;  // from top 0, left 0, width 60, height 460, shadow size 5
    int nShadow;
};

TEST(Title, ShadowGrowsTheRectangleByHalfItsSizeOnTheShadowSides) {
    const ShadowCase cases[] = {
        {"TOPLEFT", {-2, -2, 63, 463}, 1},
        {"topright", {-2, 0, 63, 463}, 2},
        {"BottomLeft", {0, -2, 63, 463}, 3},
        {"BOTTOMRIGHT", {0, 0, 63, 463}, 4},
        {std::nullopt, {0, 0, 61, 461}, 0},
        {"MIDDLE", {0, 0, 61, 461}, 0},
    };
    for (const ShadowCase& c : cases) {
        auto parent = ModelParent();
        auto* t = (new kit::controls::TTitle)->New(parent.get(), 0, 0, 60, 460, {}, true, {}, {}, {}, {}, {},
                                         {}, {}, c.cShadow, 5);
        EXPECT_EQ(t->WindowRect(), c.expected) << c.cShadow.value_or("none");
        EXPECT_EQ(t->nShadow, c.nShadow);
        ASSERT_EQ(parent->aControls.size(), 1u);
        EXPECT_EQ(parent->aControls[0], t);
        EXPECT_EQ(t->oWnd, parent.get());
    }
}

TEST(Title, NewStoresItsSettingsAndIsAControl) {
    auto parent = ModelParent();
    auto* t = (new kit::controls::TTitle)->New(parent.get(), 0, 0, 60, 460, {}, true, {}, {}, {}, {}, {}, {},
                                     {}, "TOPLEFT", 5);
    EXPECT_GE(t->nId, 100);
    EXPECT_TRUE(t->ISKINDOF("ttitle"));
    EXPECT_TRUE(t->ISKINDOF("TCONTROL"));
    EXPECT_FALSE(t->ISKINDOF("TPANEL"));
    EXPECT_TRUE(t->lRound);
    EXPECT_TRUE(t->lBorder);
    EXPECT_FALSE(t->lTransparent);
    EXPECT_TRUE(t->lVertical);
    EXPECT_EQ(t->nClrLine1, kit::RGB(141, 178, 227));
    EXPECT_EQ(t->nClrLine2, kit::RGB(237, 242, 248));
    ASSERT_EQ(t->aGrdBack.size(), 1u);
    EXPECT_EQ(t->aGrdBack[0].nFrom, kit::RGB(212, 219, 237));
    EXPECT_EQ(t->aGrdBack[0].nTo, kit::RGB(132, 179, 249));
    EXPECT_EQ(t->nShadowSize, 5);
    EXPECT_TRUE(t->aText.empty());
    EXPECT_FALSE(t->bResized);
}

TEST(Title, AddTextAppendsRowsInOrderAndMakesAFontOnlyWhenNoneIsGiven) {
    auto parent = ModelParent();
    auto* t = (new kit::controls::TTitle)->New(parent.get());
    kit::controls::TFont* font = kit::controls::TFont::New("DejaVu Sans", 0, 20);
    const std::size_t fonts = kit::controls::LiveFontCount();
    t->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, font);
    kit::controls::TTitleText& second = t->AddText(7.5, 3, "x", true, nullptr, nullptr, "bottomright", nullptr,
                                         kit::RGB(1, 2, 3), true);
    EXPECT_EQ(kit::controls::LiveFontCount(), fonts + 1);
    ASSERT_EQ(t->aText.size(), 2u);
    const kit::controls::TTitleText& first = t->aText[0];
    EXPECT_EQ(first.nRow, 500);
    EXPECT_EQ(first.nCol, 10);
    EXPECT_EQ(first.cText, "LAYOUT TEST");
    EXPECT_EQ(first.oPen, kit::controls::GETSTOCKOBJECT(8));
    EXPECT_EQ(first.oBrush, nullptr);
    EXPECT_EQ(first.nShadow, 0);
    EXPECT_EQ(first.oFont, font);
    EXPECT_EQ(first.nClrText, 0u);
    EXPECT_FALSE(first.l3D);
    EXPECT_FALSE(first.lOwnFont);
    EXPECT_EQ(&second, &t->aText[1]);
    EXPECT_EQ(second.nShadow, 4);
    EXPECT_TRUE(second.lOwnFont);
    EXPECT_NE(second.oFont, nullptr);
    parent.reset();  // the banner ends the font it made, not the one it was given
    EXPECT_EQ(kit::controls::LiveFontCount(), fonts);
}

// A banner on a real widget, painted to an image.
struct PaintedTitle {
    std::unique_ptr<kit::TWindow> parent = std::make_unique<kit::TWindow>();
    kit::controls::TTitle* title = nullptr;
    PaintedTitle() {
        parent->CreateTopLevel({0, 0, 200, 200});
        parent->SetPeer(std::make_unique<kit::qt::WidgetPeer>(new QWidget));
        title = (new kit::controls::TTitle)->New(parent.get(), 0, 0, 100, 100, {}, true, {}, {}, {}, {}, {}, {},
                                       {}, "TOPLEFT", 5);
    }
    QImage Grab() { return kit::qt::WidgetOf(title)->grab().toImage(); }
};

int CountPixels(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
    return n;
}

TEST(Title, RowWithAPenIsAFilledPathAndRowWithoutIsTextInItsColour) {
    kit::controls::TFont* font = kit::controls::TFont::New("DejaVu Sans", 0, 30);
    {
        PaintedTitle p;
        p.title->AddText(20, 20, "HH", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, font,
                         kit::RGB(255, 0, 0));
        const QImage img = p.Grab();
        EXPECT_GT(CountPixels(img, Qt::white), 100);  // the context's white brush
        EXPECT_EQ(CountPixels(img, Qt::red), 0);      // the text colour plays no part
    }
    {
        PaintedTitle p;
        p.title->AddText(20, 20, "HH", false, nullptr, nullptr, {}, font, kit::RGB(255, 0, 0));
        const QImage img = p.Grab();
        EXPECT_GT(CountPixels(img, Qt::red), 100);
        EXPECT_EQ(CountPixels(img, Qt::white), 0);
    }
}

TEST(Title, StartingPointDropsFractionsTowardZero) {
    PaintedTitle p;
    p.title->AddText(392.5, 10, "A", false, nullptr, kit::controls::GETSTOCKOBJECT(8));
    p.title->AddText(0.5, 0.25, "B");
    p.Grab();
    ASSERT_EQ(p.title->PaintedOrigins().size(), 2u);
    EXPECT_EQ(p.title->PaintedOrigins()[0], QPoint(9, 391));
    EXPECT_EQ(p.title->PaintedOrigins()[1], QPoint(0, 0));  // -0.75 and -0.5 go to 0
}

}  // namespace

namespace {

// Paints the banner on an image of the background (in stripes: rows of two
// colours) with or without reuse.
QImage PaintOn(kit::controls::TTitle* t, QColor background, bool stripes, bool cache) {
    const kit::Size size = t->ClientSize();
    QImage img(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    for (int y = 0; stripes && y < size.height; y += 3) img.setPixelColor(y % size.width, y, Qt::darkRed);
    kit::controls::TTitle::SetPaintCache(cache);
    QPainter painter(&img);
    t->Paint(painter);
    painter.end();
    kit::controls::TTitle::SetPaintCache(true);
    return img;
}

// Every change of what the banner paints, one after the other; after each,
// a reused paint must have exactly the pixels of a fresh one.
TEST(Title, AReusedPaintHasThePixelsOfAFreshOneAfterEveryChange) {
    PaintedTitle p;
    kit::controls::TTitle* t = p.title;
    kit::controls::TFont* upward = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    kit::controls::TFont* plain = kit::controls::TFont::New("DejaVu Sans", 0, 20);
    kit::controls::DrawObject red{QBrush(QColor(200, 30, 30))};
    t->Move(0, 0, 75, 404);
    t->AddText(367, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, upward);
    QColor background(240, 240, 240);
    bool stripes = false;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool reused;  // the cached paint may reuse the one before
    };
    const Step steps[] = {
        {"first paint", [] {}, false},
        {"second paint at that size, which is kept", [] {}, false},
        {"nothing changed", [] {}, true},
        {"background beneath", [&] { background = QColor(30, 60, 90); }, false},
        {"size", [&] { t->Move(0, 0, 75, 455); }, false},
        {"height below the shadow", [&] { t->Move(0, 0, 75, 4); }, false},
        {"height of a few rows", [&] { t->Move(0, 0, 75, 30); }, false},
        {"background in stripes", [&] { stripes = true; t->Move(0, 0, 75, 455); }, false},
        {"plain background again", [&] { stripes = false; }, false},
        {"row", [&] { t->aText[0].nRow = 392.5; }, false},
        {"text", [&] { t->aText[0].cText = "LAYOUT"; }, false},
        {"font", [&] { t->aText[0].oFont = plain; }, false},
        {"second row", [&] { t->AddText(30, 12, "3D", false, &red, nullptr, "TOPLEFT", plain, {}, true); }, false},
        {"border colour", [&] { t->nClrLine1 = kit::RGB(255, 0, 0); }, false},
        {"gradient", [&] { t->aGrdBack[0].nTo = kit::RGB(0, 128, 0); }, false},
        {"base", [&] { t->lBase = true; }, false},
        {"shadow", [&] { t->nShadow = kit::controls::SHADOW_BOTTOMRIGHT; }, false},
        {"brush of a row", [&] { red.value = QBrush(QColor(0, 0, 200)); }, false},
        {"nothing changed again", [] {}, true},
        {"size, then the same", [&] { t->Move(0, 0, 75, 300); }, false},
        {"same size", [] {}, false},
        {"same size again", [] {}, true},
    };
    for (const Step& s : steps) {
        s.change();
        const int reused = t->ReusedPaintCount();
        const QImage cached = PaintOn(t, background, stripes, true);
        EXPECT_EQ(t->ReusedPaintCount() - reused, s.reused ? 1 : 0) << s.what;
        EXPECT_TRUE(cached == PaintOn(t, background, stripes, false)) << s.what;
    }
}

// The shadow's rows above and below its straight part are kept across
// heights (they are measured from the body's near edge).
TEST(Title, AtEveryHeightAReusingPaintHasThePixelsOfAFreshOne) {
    PaintedTitle p;
    kit::controls::TFont* upward = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    p.title->AddText(0, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, upward);
    for (int h = 20; h < 1100; h += 29) {
        p.title->Move(0, 0, 75, h);
        p.title->aText[0].nRow = h / 2.0 + 165;
        // Two heights over one background, then two over another.
        const QColor beneath = (h - 20) / 29 % 4 < 2 ? QColor(250, 250, 250) : QColor(90, 20, 20);
        EXPECT_TRUE(PaintOn(p.title, beneath, false, true) == PaintOn(p.title, beneath, false, false)) << h;
    }
}

// Rows drawn from their kept images over pixels of every kind (premultiplied
// noise, part transparent), in every turn, moved at every height, with text
// shadows and relief in part-transparent colours: the pixels of rows drawn
// afresh. Rows that run off the image's top and other formats are drawn.
TEST(Title, KeptTextHasThePixelsOfTextDrawnAfresh) {
    PaintedTitle p;
    kit::controls::TTitle* t = p.title;
    kit::controls::DrawObject seeThrough{QBrush(QColor(200, 30, 30, 150))};
    kit::controls::TFont* fonts[] = {
        kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900),
        kit::controls::TFont::New("DejaVu Sans", 0, 20),
        kit::controls::TFont::New("DejaVu Sans", 0, 23, {}, {}, 1800),
        kit::controls::TFont::New("DejaVu Serif", 0, 19, {}, {}, 2700),
        kit::controls::TFont::New("DejaVu Sans", 0, 20, {}, {}, 450),
    };
    const auto nullPen = kit::controls::GETSTOCKOBJECT(8);
    t->AddText(0, 10, "LAYOUT TEST", false, nullptr, nullPen, {}, fonts[0]);
    t->AddText(30, 12, "3D Row", true, &seeThrough, nullPen, "TOPLEFT", fonts[1], {}, true);
    t->AddText(0, 60, "Upside", false, nullptr, nullPen, "BOTTOMRIGHT", fonts[2]);
    t->AddText(40, 30, "Down", false, &seeThrough, nullPen, {}, fonts[3], {}, true);
    t->AddText(90, 20, "Slant", false, &seeThrough, nullPen, {}, fonts[4]);
    std::mt19937 random(7);
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_ARGB32}) {
        for (int h = 10; h < 700; h += 37) {
            t->Move(0, 0, 90, h);
            t->aText[0].nRow = h / 2.0 + 165;
            t->aText[2].nRow = h - 40.5;
            QImage beneath(90, h, format);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 90; ++x) {
                    const int a = y % 3 == 0 ? static_cast<int>(random() % 256) : 255;
                    auto c = [&] { return static_cast<int>(random() % (a + 1)); };
                    beneath.setPixel(x, y, qRgba(c(), c(), c(), a));
                }
            auto paint = [&](bool cache) {
                QImage img = beneath.copy();
                kit::controls::TTitle::SetPaintCache(cache);
                QPainter painter(&img);
                t->Paint(painter);
                painter.end();
                kit::controls::TTitle::SetPaintCache(true);
                return img;
            };
            EXPECT_TRUE(paint(true) == paint(false)) << format << " " << h;
        }
    }
}

// Through the widget: a full paint (the second at its size) is kept, and a
// paint of a part of the banner reuses it with the pixels a fresh paint of
// that part has.
TEST(Title, APartialRepaintReusesTheFullOne) {
    PaintedTitle p;
    kit::controls::TFont* upward = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    p.title->Move(0, 0, 75, 300);
    p.title->AddText(250, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, upward);
    QWidget* w = kit::qt::WidgetOf(p.title);
    auto render = [&](const QRegion& part, bool cache) {
        QImage img(75, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(200, 100, 50));
        kit::controls::TTitle::SetPaintCache(cache);
        w->render(&img, QPoint(), part);
        kit::controls::TTitle::SetPaintCache(true);
        return img;
    };
    render(QRegion(0, 0, 75, 300), true);  // the first paint at a size is not kept
    const QImage full = render(QRegion(0, 0, 75, 300), true);
    EXPECT_TRUE(full == render(QRegion(0, 0, 75, 300), false));
    const int reused = p.title->ReusedPaintCount();
    const QRegion part = QRegion(0, 100, 75, 50).united(QRegion(3, 0, 10, 300));
    EXPECT_TRUE(render(part, true) == render(part, false));
    EXPECT_EQ(p.title->ReusedPaintCount(), reused + 1);
    // A part painted afresh, the rows between the shadow's corners included.
    p.title->aText[0].nRow = 240;
    const QRegion rows(2, 8, 70, 292);
    EXPECT_TRUE(render(rows, true) == render(rows, false));
    EXPECT_TRUE(render(part, true) == render(part, false));
    EXPECT_EQ(p.title->ReusedPaintCount(), reused + 1);
}

}  // namespace
