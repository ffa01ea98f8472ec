/*
 * Exercises the title banner control through its factory call New, first on bare model parents and
 * then on parents with a real Qt widget. The model tests check geometry, defaults and the text-row
 * list. The painted tests render the banner to an image, which needs the QApplication that main
 * creates. Each banner is added to its parent's control list and is never deleted here; the font
 * test relies on destroying the parent to release what the banner owns.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "controls/font.h"
#include "controls/title.h"
#include "kit/core/window.h"
#include "kit/qt/widget_peer.h"

namespace {

// A fresh 300 by 600 top-level window with no widget peer, so only the model side of a control is
// exercised.
std::unique_ptr<kit::TWindow> ModelParent() {
    auto w = std::make_unique<kit::TWindow>();
    w->CreateTopLevel({0, 0, 300, 600});
    return w;
}

// cShadow names the shadow corner, expected is the window rectangle after growth, and nShadow is
// the corner code the control should store.
struct ShadowCase {
    std::optional<std::string> cShadow;
    kit::Rect expected;  // from top 0, left 0, width 60, height 460, shadow size 5
    int nShadow;
};

// Half of size 5 truncates to 2: with no shadow, extents 60 and 460 become 61 and 461. A named
// corner adds 2 more (63, 463). A TOP corner moves the first coordinate to -2, and a LEFT corner
// moves the second. Names match in any case, and an unknown name behaves like none.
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
    // Ids start at 100, and ISKINDOF matches class names in any case.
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
    // The count is read after the caller's font exists, so only a font the banner itself makes can
    // raise it.
    const std::size_t fonts = kit::controls::LiveFontCount();
    t->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, font);
    // Passing no font makes AddText create one and mark it lOwnFont. The "bottomright" corner maps
    // to code 4, as in the shadow table.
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
    // Unlike ModelParent, this parent gets a real widget peer, so the banner can be grabbed to an
    // image.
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

// Compares only the colour channels, because QColor::rgb forces alpha to opaque.
int CountPixels(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
    return n;
}

// Both blocks share one font created outside them. A row with a pen is painted as a filled path,
// so its pixels take the brush colour rather than the row's red.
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

// The origin is (col - 1, row - 1), truncated toward zero. For example, row 392.5 and col 10 give
// (9, 391.5), which becomes QPoint(9, 391).
TEST(Title, StartingPointDropsFractionsTowardZero) {
    PaintedTitle p;
    p.title->AddText(392.5, 10, "A", false, nullptr, kit::controls::GETSTOCKOBJECT(8));
    p.title->AddText(0.5, 0.25, "B");
    // PaintedOrigins is only filled by a paint, which grab triggers.
    p.Grab();
    ASSERT_EQ(p.title->PaintedOrigins().size(), 2u);
    EXPECT_EQ(p.title->PaintedOrigins()[0], QPoint(9, 391));
    EXPECT_EQ(p.title->PaintedOrigins()[1], QPoint(0, 0));  // -0.75 and -0.5 go to 0
}

}  // namespace
