/*
 * Checks how kit fonts are made and measured: a TFont asked for a cell width and height gets a Qt
 * font whose metrics match, and a missing face is replaced by a bold fixed-width one. GETTEXTWIDTH
 * must give the same width whether it measures on a painter or on its own, using the painter's
 * font when none is given. The file also checks stock drawing objects looked up by index, that
 * WindowDC returns a painter only inside a PaintScope, and that End removes a font from the live
 * count. Fonts made here are not ended except in the last test, so that count is compared as a
 * difference.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "controls/font.h"
#include "kit/core/window.h"

namespace {

// The face asked for is not installed. The line height must still be exactly 60, the average
// character width within half a pixel of 30, and the escapement of 900 kept as given.
TEST(Font, TitleFontHasTheAskedCellAverageWidthAndEscapement) {
    kit::controls::TFont* f = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    ASSERT_NE(f->hFont, nullptr);
    ASSERT_NE(f->hFont->Font(), nullptr);
    EXPECT_EQ(QFontMetrics(f->Font()).height(), 60);
    EXPECT_NEAR(QFontMetricsF(f->Font()).averageCharWidth(), 30, 0.5);
    EXPECT_EQ(f->nEscapement, 900);
    EXPECT_EQ(f->cFaceName, "Blackoak Std");
    // Not installed here: the heavy even-width substitute stands in.
    const QFontInfo info(f->Font());
    EXPECT_EQ(info.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(info.bold());
    // Every capital is as wide as the average, so the title is 11 * 30 long.
    EXPECT_EQ(kit::controls::GETTEXTWIDTH(nullptr, "LAYOUT TEST", f->hFont), 330);
}

TEST(Font, InstalledFaceIsKeptAndFittedToTheCell) {
    // An installed face is kept, and for each cell size the line height lands at most 2 pixels
    // below the cell.
    for (int cell : {16, 33, 60, 120}) {
        kit::controls::TFont* f = kit::controls::TFont::New("DejaVu Serif", {}, cell);
        EXPECT_EQ(QFontInfo(f->Font()).family(), "DejaVu Serif");
        const int h = QFontMetrics(f->Font()).height();
        EXPECT_LE(h, cell) << cell;
        EXPECT_GE(h, cell - 2) << cell;
    }
    // A negative height is the character height: the pixel size.
    EXPECT_EQ(kit::controls::TFont::New("DejaVu Sans", {}, -20)->Font().pixelSize(), 20);
}

// A null font falls back to the painter's current font. The empty string measures 0.
TEST(Font, TextWidthOnAContextEqualsTheTemporaryOneAndFallsBackToTheContextFont) {
    kit::controls::TFont* title = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
    kit::controls::TFont* small = kit::controls::TFont::New("DejaVu Sans", {}, 12);
    QImage image(50, 50, QImage::Format_ARGB32);
    QPainter p(&image);
    EXPECT_EQ(kit::controls::GETTEXTWIDTH(&p, "LAYOUT TEST", title->hFont),
              kit::controls::GETTEXTWIDTH(nullptr, "LAYOUT TEST", title->hFont));
    p.setFont(small->Font());
    EXPECT_EQ(kit::controls::GETTEXTWIDTH(&p, "LAYOUT TEST", nullptr),
              kit::controls::GETTEXTWIDTH(nullptr, "LAYOUT TEST", small->hFont));
    EXPECT_LT(kit::controls::GETTEXTWIDTH(&p, "LAYOUT TEST", nullptr), 200);
    EXPECT_EQ(kit::controls::GETTEXTWIDTH(nullptr, "", title->hFont), 0);
}

// Index 8 gives a null pen, 0 a white brush, 5 no brush and 7 a black pen. The same pointer comes
// back on each call, and indexes outside the table give null.
TEST(Font, StockObjects) {
    ASSERT_NE(kit::controls::GETSTOCKOBJECT(8), nullptr);
    ASSERT_NE(kit::controls::GETSTOCKOBJECT(8)->Pen(), nullptr);
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(8)->Pen()->style(), Qt::NoPen);
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(8), kit::controls::GETSTOCKOBJECT(8));
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(0)->Brush()->color(), QColor(Qt::white));
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(5)->Brush()->style(), Qt::NoBrush);
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(7)->Pen()->color(), QColor(Qt::black));
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(-1), nullptr);
    EXPECT_EQ(kit::controls::GETSTOCKOBJECT(99), nullptr);
}

// WindowDC is null before and after the scope and the painter inside it. Inside, the painter also
// carries a white brush.
TEST(Font, WindowContextExistsOnlyWhileTheWindowPaints) {
    kit::TWindow w;
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter p(&image);
    EXPECT_EQ(kit::controls::WindowDC(&w), nullptr);
    {
        kit::controls::PaintScope scope(&w, &p);
        EXPECT_EQ(kit::controls::WindowDC(&w), &p);
        EXPECT_EQ(p.brush().color(), QColor(Qt::white));  // the context's default brush
    }
    EXPECT_EQ(kit::controls::WindowDC(&w), nullptr);
    EXPECT_EQ(kit::controls::WindowDC(nullptr), nullptr);
}

// Counted as a difference because fonts from earlier tests stay alive.
TEST(Font, EndedFontLeavesTheKitsList) {
    const std::size_t before = kit::controls::LiveFontCountForTests();
    kit::controls::TFont* f = kit::controls::TFont::New("DejaVu Sans", 0, 20);
    EXPECT_EQ(kit::controls::LiveFontCountForTests(), before + 1);
    f->End();
    EXPECT_EQ(kit::controls::LiveFontCountForTests(), before);
}

}  // namespace
