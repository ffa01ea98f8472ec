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
    const std::size_t fonts = kit::controls::LiveFontCountForTests();
    t->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, font);
    kit::controls::TTitleText& second = t->AddText(7.5, 3, "x", true, nullptr, nullptr, "bottomright", nullptr,
                                         kit::RGB(1, 2, 3), true);
    EXPECT_EQ(kit::controls::LiveFontCountForTests(), fonts + 1);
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
    EXPECT_EQ(kit::controls::LiveFontCountForTests(), fonts);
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

// A row's starting point is (column - 1, row - 1) with fractions dropped
// toward zero: rows whose points drop to the same pixel paint the same.
TEST(Title, StartingPointDropsFractionsTowardZero) {
    kit::controls::TFont* font = kit::controls::TFont::New("DejaVu Sans", 0, 30);
    auto paintRow = [&](double nRow, double nCol) {
        PaintedTitle p;
        p.title->AddText(nRow, nCol, "AB", false, nullptr, nullptr, {}, font);
        return p.Grab();
    };
    EXPECT_TRUE(paintRow(42.5, 10) == paintRow(42, 10));  // 41.5 to 41
    EXPECT_FALSE(paintRow(43, 10) == paintRow(42, 10));
    EXPECT_TRUE(paintRow(0.5, 0.25) == paintRow(1, 1));   // -0.5 and -0.75 to 0
    EXPECT_FALSE(paintRow(0, 0) == paintRow(1, 1));       // -1 stays
}

}  // namespace

namespace {

// Paints the banner on an image of the background (in stripes: a pixel of
// another colour every third row). With whole, the painter has a clip over
// the whole image: the banner then cannot tell which of the image's pixels it
// may read and write, and paints everything afresh.
QImage PaintOn(kit::controls::TTitle* t, QColor background, bool stripes, bool whole) {
    const kit::Size size = t->ClientSize();
    QImage img(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    for (int y = 0; stripes && y < size.height; y += 3) img.setPixelColor(y % size.width, y, Qt::darkRed);
    QPainter painter(&img);
    if (whole) painter.setClipRect(img.rect());
    t->Paint(painter);
    painter.end();
    return img;
}

// The reference is sound: the clip changes no pixel. On a 24-bit image the
// banner saves no work, so there the two paints are both fresh.
TEST(Title, AClipOverTheWholeImageChangesNoPixel) {
    PaintedTitle p;
    kit::controls::TFont* upward = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    p.title->Move(0, 0, 75, 404);
    p.title->AddText(367, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, upward);
    auto paint = [&](bool clip) {
        QImage img(75, 404, QImage::Format_RGB888);
        img.fill(QColor(240, 240, 240));
        QPainter painter(&img);
        if (clip) painter.setClipRect(img.rect());
        p.title->Paint(painter);
        painter.end();
        return img;
    };
    EXPECT_TRUE(paint(true) == paint(false));
}

// Every change of what the banner paints, one after the other; after each,
// a paint that may reuse earlier work (a whole paint, the shadow's strips,
// the text images) has exactly the pixels of a fresh one.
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
    };
    const Step steps[] = {
        {"first paint", [] {}},
        {"second paint at that size, which is kept", [] {}},
        {"nothing changed", [] {}},
        {"background beneath", [&] { background = QColor(30, 60, 90); }},
        {"size", [&] { t->Move(0, 0, 75, 455); }},
        {"height below the shadow", [&] { t->Move(0, 0, 75, 4); }},
        {"height of a few rows", [&] { t->Move(0, 0, 75, 30); }},
        {"background in stripes", [&] { stripes = true; t->Move(0, 0, 75, 455); }},
        {"plain background again", [&] { stripes = false; }},
        {"row", [&] { t->aText[0].nRow = 392.5; }},
        {"text", [&] { t->aText[0].cText = "LAYOUT"; }},
        {"font", [&] { t->aText[0].oFont = plain; }},
        {"second row", [&] { t->AddText(30, 12, "3D", false, &red, nullptr, "TOPLEFT", plain, {}, true); }},
        {"border colour", [&] { t->nClrLine1 = kit::RGB(255, 0, 0); }},
        {"gradient", [&] { t->aGrdBack[0].nTo = kit::RGB(0, 128, 0); }},
        {"base", [&] { t->lBase = true; }},
        {"shadow", [&] { t->nShadow = kit::controls::SHADOW_BOTTOMRIGHT; }},
        {"brush of a row", [&] { red.value = QBrush(QColor(0, 0, 200)); }},
        {"nothing changed again", [] {}},
        {"size, then the same", [&] { t->Move(0, 0, 75, 300); }},
        {"same size", [] {}},
        {"same size again", [] {}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_TRUE(PaintOn(t, background, stripes, false) == PaintOn(t, background, stripes, true)) << s.what;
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
        EXPECT_TRUE(PaintOn(p.title, beneath, false, false) == PaintOn(p.title, beneath, false, true)) << h;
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
            auto paint = [&](bool whole) {
                QImage img = beneath.copy();
                QPainter painter(&img);
                if (whole) painter.setClipRect(img.rect());
                t->Paint(painter);
                painter.end();
                return img;
            };
            EXPECT_TRUE(paint(false) == paint(true)) << format << " " << h;
        }
    }
}

// Through the widget, a paint of a part of the banner (after a full paint
// that is kept, and again after a change) changes the pixels of that part
// alone, to those of a fresh paint of the whole.
TEST(Title, APartialRepaintHasThePixelsOfAFreshOne) {
    PaintedTitle p;
    kit::controls::TFont* upward = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    p.title->Move(0, 0, 75, 300);
    p.title->AddText(250, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, upward);
    const QColor background(200, 100, 50);
    auto check = [&](const QRegion& part, const char* what) {
        QImage img(75, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(background);
        // The part lands where it lies in the banner.
        kit::qt::WidgetOf(p.title)->render(&img, part.boundingRect().topLeft(), part, QWidget::DrawChildren);
        QImage expected(75, 300, QImage::Format_ARGB32_Premultiplied);
        expected.fill(background);
        QPainter painter(&expected);
        painter.setClipRegion(part);
        painter.drawImage(0, 0, PaintOn(p.title, background, false, true));
        painter.end();
        EXPECT_TRUE(img == expected) << what;
    };
    const QRegion all(0, 0, 75, 300);
    const QRegion part = QRegion(0, 100, 75, 50).united(QRegion(3, 0, 10, 300));
    for (const char* what : {"first full paint", "second, kept", "reused"}) check(all, what);
    check(part, "part of the kept paint");
    p.title->aText[0].nRow = 240;
    check(QRegion(2, 8, 70, 292), "the rows between the shadow's corners, after a change");
    check(part, "part after a change");
}

}  // namespace
