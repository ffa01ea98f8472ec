#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "controls/font.h"
#include "controls/title.h"
#include "demo_window/title_column.h"
#include "kit/core/window.h"
#include "kit/qt/widget_peer.h"
#include "layout_engine/layout.h"
#include "tests/support/kit_printers.h"

namespace {

struct RuleCase {
    double height;
    double w;
    double row;
};

TEST(CentredTitleRow, HalfTheHeightPlusHalfTheTextUnrounded) {
    const RuleCase cases[] = {
        {404, 330, 367},    // 600 by 400: even sum
        {455, 330, 392.5},  // 801 by 451: odd sum keeps its half
        {101, 330, 215.5},  // banner lower than the text
        {4, 330, 167},      // minimised: banner 75 by 4
        {0, 0, 0},
        {65535, 1, 32768},
    };
    for (const RuleCase& c : cases) EXPECT_EQ(CentredTitleRow(c.height, c.w), c.row) << c.height;
}

// The demo's title column: a top-level window with a root layout, the fixed
// column "H1" holding the banner as its client, and a proportional column.
class TitleColumn : public ::testing::Test {
protected:
    struct Call {
        kit::Arg type, width, height;
    };

    void SetUp() override {
        kit::qt::InstallPanelPeers();
        oFont = kit::controls::TFont::New("Blackoak Std", 30, 60, {}, {}, 900);
        oWnd = std::make_unique<kit::TWindow>();
        oWnd->CreateTopLevel({32, 16, 545, 289});
        oWnd->SetPeer(std::make_unique<kit::qt::WidgetPeer>(new QWidget));
        auto* root = (new layout::TLayout)->New(oWnd.get());
        h1 = root->addHLayout(75);
        oTitle = (new kit::controls::TTitle)->New(h1, 0, 0, 60, 460, {}, true, {}, {}, {}, {}, {}, {}, {},
                                        "TOPLEFT", 5);
        h1->oClient = oTitle;
        const kit::ResizeBlock centring = TitleCentring(oWnd.get(), oTitle, oFont);
        oTitle->bResized = [this, centring](kit::Arg t, kit::Arg w, kit::Arg h) {
            calls.push_back({t, w, h});
            return centring(t, w, h);
        };
        oTitle->AddText(500, 10, "LAYOUT TEST", false, nullptr, kit::controls::GETSTOCKOBJECT(8), {}, oFont);
        root->addHLayout();
    }
    void TearDown() override { kit::SetPeerFactory(nullptr); }

    double Row() const { return oTitle->aText.front().nRow; }
    int TextWidth() const { return kit::controls::GETTEXTWIDTH(nullptr, "LAYOUT TEST", oFont->hFont); }
    QImage GrabBanner() {
        QWidget* top = kit::qt::WidgetOf(oWnd.get());
        top->show();
        QCoreApplication::processEvents();
        return kit::qt::WidgetOf(oTitle)->grab().toImage();
    }

    kit::controls::TFont* oFont = nullptr;
    std::unique_ptr<kit::TWindow> oWnd;
    layout::TLayout* h1 = nullptr;
    kit::controls::TTitle* oTitle = nullptr;
    std::vector<Call> calls;
};

TEST_F(TitleColumn, WorkedExamplesThroughTheRealCallback) {
    ASSERT_EQ(TextWidth(), 330);
    struct Case {
        int type, w, h;
        kit::Rect banner;
        double row;
    };
    const Case cases[] = {
        {kit::SIZE_RESTORED, 600, 400, {0, 0, 75, 404}, 367},
        {kit::SIZE_RESTORED, 801, 451, {0, 0, 75, 455}, 392.5},
        {kit::SIZE_RESTORED, 600, 97, {0, 0, 75, 101}, 215.5},  // lower than the text
        {kit::SIZE_MINIMIZED, 0, 0, {0, 0, 75, 4}, 167},
        {kit::SIZE_RESTORED, 600, 400, {0, 0, 75, 404}, 367},  // restored: centred again
    };
    for (const Case& c : cases) {
        oWnd->SetClientSizeByUser(c.type, c.w, c.h);
        EXPECT_EQ(oTitle->WindowRect(), c.banner) << c.w << "x" << c.h;
        EXPECT_EQ(Row(), c.row) << c.w << "x" << c.h;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().width, 75);
        EXPECT_EQ(calls.back().height, c.banner.height);
    }
    // The rest of the row stays as it was added.
    const kit::controls::TTitleText& row = oTitle->aText.front();
    EXPECT_EQ(row.nCol, 10);
    EXPECT_EQ(row.cText, "LAYOUT TEST");
    EXPECT_EQ(row.oFont, oFont);
}

TEST_F(TitleColumn, CallbackRunsAtEveryHeightChangeAndNeverForWidthAlone) {
    struct Step {
        int w, h;
        int newCalls;
    };
    const Step steps[] = {
        {600, 400, 1},  // first fitting: provisional 63 by 463 becomes 75 by 404
        {700, 400, 0},  // width alone
        {601, 400, 0},
        {601, 400, 0},  // the same size again
        {601, 401, 1},
        {601, 402, 1},
        {900, 300, 1},
        {74, 300, 0},   // "H2" one pixel wide: "H1" untouched
        {40, 300, 0},   // "H2" negative
        {40, 0, 1},
    };
    std::size_t before = 0;
    for (const Step& s : steps) {
        oWnd->SetClientSizeByUser(kit::SIZE_RESTORED, s.w, s.h);
        EXPECT_EQ(calls.size() - before, static_cast<std::size_t>(s.newCalls)) << s.w << "x" << s.h;
        before = calls.size();
        EXPECT_EQ(Row(), CentredTitleRow(s.h + 4, TextWidth()));
    }
    for (const Call& c : calls) {  // always three numbers
        EXPECT_TRUE(c.type && c.width && c.height);
    }
}

TEST_F(TitleColumn, CallbackWithoutARowOrAHeightChangesNothing) {
    const kit::Value none = oTitle->bResized(0, 75, {});
    EXPECT_FALSE(none);
    EXPECT_EQ(Row(), 500);
    oTitle->aText.clear();
    EXPECT_FALSE(oTitle->bResized(0, 75, 404));
    const kit::Value row = TitleCentring(oWnd.get(), oTitle, oFont)(0, 75, 404);
    EXPECT_FALSE(row);
}

// Counts the paint events a widget receives.
class PaintEvents : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST_F(TitleColumn, RowHoldsFiveHundredUntilTheFirstSizeMessageAndFiveHundredIsNeverPainted) {
    PaintEvents paints;
    kit::qt::WidgetOf(oTitle)->installEventFilter(&paints);
    EXPECT_EQ(Row(), 500);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(oTitle->WindowRect(), (kit::Rect{-2, -2, 63, 463}));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    oWnd->SetClientSizeByUser(kit::SIZE_RESTORED, 600, 400);
    EXPECT_EQ(Row(), 367);
    GrabBanner();
    EXPECT_GE(paints.count, 1);  // at row 367: where, the next test checks on its pixels
}

// The painted banner at 600 by 400: white letters upward from (9, 366) over
// 330 pixels, centred; the gradient and the shadow around them.
TEST_F(TitleColumn, PaintedBannerShowsCentredUpwardWhiteTextOnTheGradient) {
    for (const auto& [h, y] : {std::pair{400, 366}, std::pair{651, 491}}) {
        oWnd->SetClientSizeByUser(kit::SIZE_RESTORED, 600, h);
        const QImage img = GrabBanner();
        ASSERT_EQ(img.size(), QSize(75, h + 4));
        int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                if (img.pixelColor(xx, yy).rgb() == QColor(Qt::white).rgb()) {
                    x0 = std::min(x0, xx), x1 = std::max(x1, xx);
                    y0 = std::min(y0, yy), y1 = std::max(y1, yy);
                }
        ASSERT_GE(x1, 0) << "no white letters";
        // Upward from the starting point, tops of the letters to the left:
        // inside the cell x 9..69 and the run y - 330..y.
        EXPECT_GE(x0, 9);
        EXPECT_LE(x1, 69);
        EXPECT_GE(y0, y - 330);
        EXPECT_LE(y1, y);
        EXPECT_GT(y1 - y0, 310);
        // The ink's middle lies within the side bearings of the run's middle,
        // which is one pixel above the banner's.
        const double middle = (y0 + y1) / 2.0;
        EXPECT_NEAR(middle, (h + 4) / 2.0 - 1, 4.0);

        // Gradient: light at the top of the body, deep blue at its bottom.
        const QColor top = img.pixelColor(71, 12), bottom = img.pixelColor(71, h - 4);
        EXPECT_NEAR(top.red(), 212, 6);
        EXPECT_NEAR(top.blue(), 237, 3);
        EXPECT_NEAR(bottom.red(), 132, 6);
        EXPECT_NEAR(bottom.green(), 179, 4);
        EXPECT_NEAR(bottom.blue(), 249, 3);
        // Shadow: darker than the window's background beside the body's left
        // and top edges (the banner lies at -1, -1 of the client area).
        const QImage window = kit::qt::WidgetOf(oWnd.get())->grab().toImage();
        const int back = window.pixelColor(590, 100).lightness();
        EXPECT_LT(window.pixelColor(1, 199).lightness(), back - 20);
        EXPECT_LT(window.pixelColor(39, 1).lightness(), back - 20);
    }
}

}  // namespace
