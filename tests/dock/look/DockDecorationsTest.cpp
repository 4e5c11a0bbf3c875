/*
 * GoogleTest cases for the dock's drawing helpers: continuous rounded corners, blurred shadows and
 * their cache, banded pixmap scaling, the plate background and the area it reports as changed,
 * colour conversion, running indicators, badges, labels, the decoration picture cache and
 * separators. Each test paints onto a transparent premultiplied image made by canvas and reads
 * single pixels back through at. BlurredShadow and DecorationCache keep static caches that outlive
 * a test, so every test that counts entries or compares cold and warm drawing clears them first.
 * DecorationCache's test asks for the primary screen, so a QGuiApplication must exist before these
 * tests run.
 */
#include "dock/look/BadgeView.h"
#include "dock/look/DecorationCache.h"
#include "dock/look/DockBackground.h"
#include "dock/look/DockLabel.h"
#include "dock/look/DockSeparator.h"
#include "dock/look/RunningIndicator.h"
#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockColors.h"
#include "painting/ScaledPixmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvik {
namespace {

// Returns a w by h image ready to paint on and compare pixel for pixel.
QImage canvas(int w, int h)
{
    // QImage leaves new pixel data uninitialised, so the fill is needed; without it images
    // compared with == would differ by garbage.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Truncates fractional coordinates, so at(image, 150.7, 60) reads pixel (150, 60); callers pass
// plate geometry straight in.
QColor at(const QImage& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// --- Continuous corners -------------------------------------------------------------------------

TEST(ContinuousRoundedRect, FillsItsRectAndRoundsItsCorners)
{
    // The rect spans 10..410 across and 10..78 down, with radius 22.
    const QRectF rect(10, 10, 400, 68);
    const QPainterPath path = ContinuousRoundedRect::path(rect, 22);
    // The continuous corner must stay inside the rect on all four sides, so the bounding box
    // equals the rect exactly.
    EXPECT_NEAR(path.boundingRect().left(), rect.left(), 1e-9);
    EXPECT_NEAR(path.boundingRect().right(), rect.right(), 1e-9);
    EXPECT_NEAR(path.boundingRect().top(), rect.top(), 1e-9);
    EXPECT_NEAR(path.boundingRect().bottom(), rect.bottom(), 1e-9);
    EXPECT_TRUE(path.contains(rect.center()));
    // Two pixels in from a corner lies outside the rounded outline at both the top-left and
    // bottom-right.
    EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(2, 2)));
    EXPECT_FALSE(path.contains(rect.bottomRight() - QPointF(2, 2)));
    // The straight part of the top edge starts 1.53 radii from the corner.
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 22 * 1.53 + 1, rect.top() + 0.5)));
    // Near the corner the outline passes 0.29 radii in from both edges on the diagonal.
    EXPECT_FALSE(path.contains(QPointF(rect.left() + 22 * 0.25, rect.top() + 22 * 0.25)));
    // At 0.35 radii, 7.7 px in on the diagonal, the point is inside, while 0.25 radii, 5.5 px in,
    // was outside.
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 22 * 0.35, rect.top() + 22 * 0.35)));
}

TEST(ContinuousRoundedRect, RadiusIsHeldToTheShape)
{
    const QRectF rect(0, 0, 120, 40);
    // No radius, or a broken one: a plain rectangle.
    for (const double radius : {0.0, -5.0, std::nan("")}) {
        // (0.5, 0.5) sits in the very corner, so it is filled only when no rounding happens; NaN
        // and negative radii must behave like zero.
        EXPECT_TRUE(ContinuousRoundedRect::path(rect, radius).contains(QPointF(0.5, 0.5))) << radius;
    }
    // Half the shorter side or more: a capsule, like a circular rounded rect of that radius.
    QPainterPath circular;
    // Half the 40 px height is 20, the largest radius the shape can take.
    circular.addRoundedRect(rect, 20, 20);
    const QPainterPath capsule = ContinuousRoundedRect::path(rect, 500);
    // Samples a 1.5 px grid over the whole rect and compares both paths point by point.
    for (double x = 0.5; x < 120; x += 1.5) {
        for (double y = 0.5; y < 40; y += 1.5) {
            const QPointF p(x, y);
            if (circular.contains(p) != capsule.contains(p)) {
                // Only points right on the edge may differ.
                const double dx = std::max({20.0 - x, x - 100.0, 0.0});
                const double dy = 20.0 - y;
                EXPECT_NEAR(std::hypot(dx, dy), 20.0, 0.6) << x << "," << y;
            }
        }
    }
    // A radius of 500 is held to 20, half the shorter side.
    EXPECT_DOUBLE_EQ(ContinuousRoundedRect::effectiveRadius(rect, 500), 20);
    EXPECT_DOUBLE_EQ(ContinuousRoundedRect::cornerExtent(rect, 22), 20);
    EXPECT_NEAR(ContinuousRoundedRect::cornerExtent(rect, 10), 15.2866483, 1e-6);
}

// --- Shadows ----------------------------------------------------------------------------------

TEST(BlurredShadow, BlurSpreadsSymmetricallyAndKeepsTheMass)
{
    // Alpha8 stores one byte per pixel, but rows may be padded, so every index uses bytesPerLine
    // rather than the width 61.
    QImage image(61, 61, QImage::Format_Alpha8);
    image.fill(0);
    image.bits()[30 * image.bytesPerLine() + 30] = 255;
    // A 5 by 5 block of full alpha centred on (30, 30), 25 times 255 = 6375 in total.
    for (int y = 28; y <= 32; ++y) {
        for (int x = 28; x <= 32; ++x) {
            image.bits()[y * image.bytesPerLine() + x] = 255;
        }
    }
    long before = 0;
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 61; ++x) {
            before += image.constBits()[y * image.bytesPerLine() + x];
        }
    }
    // Blurs in place; the block sits 28 px from every border, so little mass can fall off the
    // image and 5% covers rounding.
    BlurredShadow::blurAlpha(image, 4.0);
    const auto a = [&](int x, int y) { return int(image.constBits()[y * image.bytesPerLine() + x]); };
    long after = 0;
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 61; ++x) {
            after += a(x, y);
        }
    }
    EXPECT_NEAR(double(after), double(before), before * 0.05);
    EXPECT_LT(a(30, 30), 255);
    EXPECT_GT(a(30, 36), 0);
    // Points 6 px left and right, and above and below, of the centre must match exactly, so the
    // blur is the same in both directions.
    EXPECT_EQ(a(36, 30), a(24, 30));
    EXPECT_EQ(a(30, 36), a(30, 24));
    // The corner is 30 px from the block and must stay untouched.
    EXPECT_EQ(a(0, 0), 0);
}

TEST(BlurredShadow, WideShadowsAreUniformAlongTheirLengthAndLieBelowTheShape)
{
    // Cleared so that the count read below reflects only the shadows drawn in this test.
    BlurredShadow::clearCache();
    for (const double width : {120.0, 900.0}) {
        QImage image = canvas(1000, 140);
        {
            QPainter painter(&image);
            // Corner radius 22, blur 14, and the shadow offset 6 px down.
            BlurredShadow::drawRoundedRect(painter, QRectF(50, 30, width, 60), 22, Qt::black, 14,
                                           QPointF(0, 6));
        }
        const double middle = 50 + width / 2;
        // Rows 96 and 24 are each 6 px outside the plate's bottom (90) and top (30); the downward
        // offset makes the row below darker.
        EXPECT_GT(at(image, middle, 96).alpha(), at(image, middle, 24).alpha()) << "moved down";
        EXPECT_EQ(at(image, middle, 60).alpha(), 255);
        EXPECT_EQ(at(image, middle, 135).alpha(), 0) << "beyond three deviations";
        // The uniformity check runs only for the 900 px plate; x 200, 400 and 700 all lie far from
        // its corners at 50 and 950.
        if (width > 500) {
            for (const double x : {200.0, 400.0, 700.0}) {
                EXPECT_NEAR(at(image, x, 100).alpha(), at(image, middle, 100).alpha(), 1) << x;
            }
        }
    }
    // The count after the 120 and 900 px plates; a width of 850 was never drawn before.
    const int cached = BlurredShadow::cachedShadowCount();
    QImage again = canvas(1000, 140);
    QPainter painter(&again);
    BlurredShadow::drawRoundedRect(painter, QRectF(50, 30, 850, 60), 22, Qt::black, 14, QPointF(0, 6));
    EXPECT_EQ(BlurredShadow::cachedShadowCount(), cached)
        << "a wide plate of another width reuses its shadow";
}

TEST(BlurredShadow, AKeptEdgeIsDrawnOnlyWhereItWasMade)
{
    // Each shadow keeps the gradients of its stretched edges; one drawn again at the same place
    // reuses them, one drawn elsewhere must not.
    const auto draw = [](QPointF at, double width) {
        // Each call paints onto a fresh canvas, so results depend only on the cache state and the
        // arguments.
        QImage image = canvas(1000, 160);
        QPainter painter(&image);
        BlurredShadow::drawRoundedRect(painter, QRectF(at, QSizeF(width, 60)), 22, Qt::black, 14,
                                       QPointF(0, 6));
        return image;
    };
    BlurredShadow::clearCache();
    // Reference drawn with an empty cache.
    const QImage fresh = draw({50, 30}, 850);
    // A second cold reference at another place and width; the cache is cleared again so the
    // sequence below starts empty.
    const QImage freshElsewhere = [&] {
        BlurredShadow::clearCache();
        return draw({80, 50}, 700);
    }();
    BlurredShadow::clearCache();
    // First draw fills the cache, the second reuses the shadow at another place, the third comes
    // back; each must match its cold reference pixel for pixel.
    EXPECT_EQ(draw({50, 30}, 850), fresh);
    EXPECT_EQ(draw({80, 50}, 700), freshElsewhere) << "moved and narrower";
    EXPECT_EQ(draw({50, 30}, 850), fresh) << "back where it began";
    QImage clipped = canvas(1000, 160);
    {
        QPainter painter(&clipped);
        // A 60 px column inside the stretched middle, as when only part of the dock is repainted;
        // the pixels inside it must match the full draw.
        painter.setClipRect(QRect(400, 0, 60, 160));
        BlurredShadow::drawRoundedRect(painter, QRectF(50, 30, 850, 60), 22, Qt::black, 14, QPointF(0, 6));
    }
    EXPECT_EQ(clipped.copy(400, 0, 60, 160), fresh.copy(400, 0, 60, 160)) << "a part repainted";
}

TEST(BlurredShadow, SlicesMeetWithoutASeamWhereverThePlateLies)
{
    // Where a corner slice meets a stretched edge, a boundary between two pixels drew that
    // pixel twice (a dark line below the plate) or not at all.
    for (const double left : {50.0, 50.25, 50.5, 50.75}) {
        BlurredShadow::clearCache();
        QImage image = canvas(1000, 140);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            BlurredShadow::drawRoundedRect(painter, QRectF(left, 30.5, 850, 60), 22, Qt::black, 14,
                                           QPointF(0, 6));
        }
        // Row 20 lies above the plate, rows 94 to 106 below its bottom at 90.5, and x 60..939
        // spans the stretched middle away from the ends.
        for (const int y : {20, 94, 100, 106}) {
            for (int x = 60; x < 940; ++x) {
                const int here = at(image, x, y).alpha();
                // A seam shows as a one-pixel spike or dip; a smooth gradient stays within 2 of
                // its neighbours' mean. ASSERT stops at the first failure rather than reporting
                // thousands.
                const int between = (at(image, x - 1, y).alpha() + at(image, x + 1, y).alpha()) / 2;
                ASSERT_LE(std::abs(here - between), 2) << "left " << left << ", at " << x << ", " << y;
            }
        }
    }
}

TEST(ScaledPixmap, BandedDrawingMatchesOneDraw)
{
    // A gradient ellipse crossed by a 1 px white line every 7 rows, detail fine enough that any
    // misplaced or mismatched band would show.
    QImage source(176, 176, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    {
        QPainter p(&source);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 176, 176);
        g.setColorAt(0, Qt::red);
        g.setColorAt(1, Qt::blue);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(3, 3, 170, 170));
        for (int y = 0; y < 176; y += 7) {
            p.fillRect(0, y, 176, 1, Qt::white);
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(source);
    struct Case {
        QRectF target;
        double dpr;
        double worldScale;
    };
    // Fractional positions at 2x, a plain upscale, a 0.6 world scale at 2x, and a strong downscale
    // from 176 to 40.
    const Case cases[] = {{{10.3, 20.7, 83.4, 83.4}, 2.0, 1.0},
                          {{0, 0, 150, 150}, 1.0, 1.0},
                          {{5.5, 3.25, 120, 90}, 2.0, 0.6},
                          {{2, 2, 40, 40}, 1.0, 1.0}};
    for (const auto& c : cases) {
        // 420 physical pixels; at 2x this is 210 logical pixels, enough to hold every target.
        QImage one(420, 420, QImage::Format_ARGB32_Premultiplied);
        one.setDevicePixelRatio(c.dpr);
        one.fill(Qt::transparent);
        // QImage is implicitly shared; painting on either copy detaches it, so both start from the
        // same transparent pixels.
        QImage banded = one;
        {
            QPainter p(&one);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(c.worldScale, c.worldScale);
            // Reference: one drawPixmap of the whole source.
            p.drawPixmap(c.target, pixmap, QRectF(pixmap.rect()));
        }
        {
            QPainter p(&banded);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(c.worldScale, c.worldScale);
            // Same painter state, drawn through drawScaledPixmap.
            drawScaledPixmap(p, c.target, pixmap, QRectF(pixmap.rect()));
        }
        int worst = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = one.pixel(x, y);
                const QRgb b = banded.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // Every channel of every pixel must agree within 2.
        EXPECT_LE(worst, 2) << c.target.width() << " at " << c.dpr;
    }
}

// --- Plate ------------------------------------------------------------------------------------

class DockBackgroundTest : public ::testing::Test {
protected:
    // Tint blue, gradient end red and border green, so a pixel's colour tells which part painted
    // it; shadow and border start off.
    DockBackgroundTest()
    {
        settings.shadow = false;
        settings.tint = {0, 0, 1, 1};
        settings.gradientEnd = {1, 0, 0, 1};
        settings.borderColor = {0, 1, 0, 1};
        settings.borderWidth = 0;
        settings.cornerRadius = 10;
    }
    // The plate at 20..280 by 20..100 leaves a margin inside the default 300 by 120 canvas.
    QImage paint(bool vertical = false, QSize size = {300, 120})
    {
        QImage image = canvas(size.width(), size.height());
        QPainter painter(&image);
        DockBackground::paint(painter, plate, settings, vertical, false);
        return image;
    }
    DockSettings settings;
    QRectF plate{20, 20, 260, 80};
};

TEST_F(DockBackgroundTest, BorderIsDrawnInsideTheEdge)
{
    // A 4 px border covers x 20..24 on the left edge, so x 21 and 23 are border and x 25 is fill.
    settings.borderWidth = 4;
    const QImage image = paint();
    EXPECT_EQ(at(image, 21, 60), QColor(0, 255, 0)) << "border inside the left edge";
    EXPECT_EQ(at(image, 23, 60), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 25, 60), QColor(0, 0, 255)) << "fill inside the border";
    EXPECT_EQ(at(image, 18, 60).alpha(), 0) << "nothing outside the plate";

    // Reset to zero, the same pixel must then show the fill.
    settings.borderWidth = 0;
    EXPECT_EQ(at(paint(), 21, 60), QColor(0, 0, 255)) << "width 0 draws no border";
}

TEST_F(DockBackgroundTest, GradientRunsAlongTheDock)
{
    settings.backgroundStyle = BackgroundStyle::gradient;
    const QImage horizontal = paint(false);
    // At x 30 the gradient is near its start, the blue tint; at x 270 near its end, red.
    EXPECT_GT(at(horizontal, 30, 60).blue(), 200);
    EXPECT_GT(at(horizontal, 270, 60).red(), 200);
    // Rows 25 and 95 in the same column match, so the gradient has no vertical component on a
    // horizontal dock.
    EXPECT_EQ(at(horizontal, 150, 25), at(horizontal, 150, 95)) << "uniform across a horizontal dock";

    // A vertical plate at 20..100 by 20..280 on a 120 by 300 canvas, so the gradient must run top
    // to bottom.
    plate = QRectF(20, 20, 80, 260);
    const QImage vertical = paint(true, {120, 300});
    EXPECT_GT(at(vertical, 60, 30).blue(), 200) << "tint at the top";
    EXPECT_GT(at(vertical, 60, 270).red(), 200) << "gradient end at the bottom";
}

TEST_F(DockBackgroundTest, ShadowFallsBelowOnlyWhenOn)
{
    const QImage flat = paint();
    // Row 108 lies 8 px below the plate's bottom at 100.
    EXPECT_EQ(at(flat, 150, 108).alpha(), 0);
    settings.shadow = true;
    const QImage shadowed = paint();
    EXPECT_GT(at(shadowed, 150, 108).alpha(), 10);
    // 255 times 0.35 is 89.25, truncated to 89, plus 1 for rounding: the shadow never exceeds
    // about 35% opacity there.
    EXPECT_LE(at(shadowed, 150, 108).alpha(), int(255 * 0.35) + 1);
    // The shadow is painted only outside; the plate's inside pixel is the same with or without it.
    EXPECT_EQ(at(shadowed, 150, 60), at(flat, 150, 60)) << "the plate itself is unchanged";
}

TEST_F(DockBackgroundTest, GlassLaysTheTintOverTheMaterial)
{
    settings.backgroundStyle = BackgroundStyle::glass;
    // A white tint at 10% alpha.
    settings.tint = {1, 1, 1, 0.1};
    const QColor c = at(paint(), 150, 60);
    // The centre stays mostly opaque, and red below 110 shows the faint white tint does not wash
    // the colour toward white.
    EXPECT_GT(c.alpha(), 150);
    EXPECT_LT(c.red(), 110);
}

// A plate that moves changes no pixel outside the area it reports, with its shadow and border
// on, at 1x and 2x; a fill that runs the same along the dock reports only the ends.
TEST_F(DockBackgroundTest, ChangedAreaHoldsEveryPixelThatChanged)
{
    // Shadow and border are on, so the reported area must cover their reach as well as the fill.
    settings.shadow = true;
    settings.borderWidth = 1;
    settings.cornerRadius = 22;
    struct Case {
        const char* name;
        BackgroundStyle style;
        bool vertical;
        QRectF before;
        QRectF after;
        bool endsOnly;
    };
    // The first four keep the middle of the plate unchanged; a stretched gradient, a height change
    // and a plate too short to stretch must report the whole plate.
    const Case cases[] = {
        {"grows at both ends",
         BackgroundStyle::solid,
         false,
         {200, 60, 400, 70},
         {180.5, 60, 441.25, 70},
         true},
        {"shrinks at one end", BackgroundStyle::glass, false, {200, 60, 400, 70}, {200, 60, 361.7, 70}, true},
        {"slides along", BackgroundStyle::solid, false, {200, 60, 400, 70}, {212.3, 60, 400, 70}, true},
        {"side dock grows", BackgroundStyle::solid, true, {60, 200, 70, 400}, {60, 190.5, 70, 430}, true},
        {"gradient stretches",
         BackgroundStyle::gradient,
         false,
         {200, 60, 400, 70},
         {190, 60, 420, 70},
         false},
        {"grows across", BackgroundStyle::solid, false, {200, 60, 400, 70}, {200, 55, 400, 75}, false},
        {"too short to stretch", BackgroundStyle::solid, false, {200, 60, 90, 70}, {195, 60, 100, 70}, false},
    };
    for (const Case& c : cases) {
        settings.backgroundStyle = c.style;
        const QRegion area = DockBackground::changedArea(c.before, c.after, settings, c.vertical);
        // endsOnly means the new plate's centre lies outside the reported region.
        EXPECT_EQ(!area.contains(c.after.center().toPoint()), c.endsOnly) << c.name;
        for (const double dpr : {1.0, 2.0}) {
            // 800 by 800 logical pixels at each ratio, 1600 by 1600 physical at 2x.
            const QSize size(static_cast<int>(800 * dpr), static_cast<int>(800 * dpr));
            QImage before(size, QImage::Format_ARGB32_Premultiplied);
            before.setDevicePixelRatio(dpr);
            before.fill(Qt::transparent);
            QImage after = before;
            {
                QPainter painter(&before);
                DockBackground::paint(painter, c.before, settings, c.vertical, false);
            }
            {
                QPainter painter(&after);
                DockBackground::paint(painter, c.after, settings, c.vertical, false);
            }
            int outside = 0;
            for (int y = 0; y < size.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    // Physical pixels map to logical by dividing by dpr and truncating; at 2x,
                    // physical 401 is logical 200. Any changed pixel outside the area is counted.
                    if (a[x] != b[x] &&
                        !area.contains(QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr))))
                        ++outside;
                }
            }
            EXPECT_EQ(outside, 0) << c.name << " at " << dpr << "x";
        }
    }
}

// --- Decorations ------------------------------------------------------------------------------

// Colour rows keep what the user picked as sRGB components; what has no sRGB form is black.
TEST(CodableColorFromColor, TakesSrgbComponentsAndFallsBackToOpaqueBlack)
{
    const struct {
        QColor color;
        CodableColor expected;
    } cases[] = {
        {QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f), {0.25, 0.5, 0.75, 0.5}},
        {QColor::fromHsvF(0.0f, 1.0f, 1.0f), {1, 0, 0, 1}},
        {QColor::fromCmykF(0.0f, 0.0f, 0.0f, 1.0f), {0, 0, 0, 1}},
        {QColor(), {0, 0, 0, 1}},
        {QColor::fromRgbF(1.5f, 0.2f, 0.2f), {0, 0, 0, 1}}, // brighter than sRGB can be
        {QColor::fromRgbF(0.5f, 0.2f, 0.2f).toExtendedRgb(), {0.5, 0.2, 0.2, 1}},
    };
    for (const auto& c : cases) {
        const CodableColor made = codableColor(c.color);
        // 1e-3 absorbs float rounding; on failure the message prints the colour as #AARRGGBB.
        EXPECT_NEAR(made.r, c.expected.r, 1e-3) << qPrintable(c.color.name(QColor::HexArgb));
        EXPECT_NEAR(made.g, c.expected.g, 1e-3) << qPrintable(c.color.name(QColor::HexArgb));
        EXPECT_NEAR(made.b, c.expected.b, 1e-3) << qPrintable(c.color.name(QColor::HexArgb));
        EXPECT_NEAR(made.a, c.expected.a, 1e-3) << qPrintable(c.color.name(QColor::HexArgb));
    }
    // What is kept draws as the colour picked.
    EXPECT_EQ(toQColor(codableColor(QColor(10, 200, 30, 128))).rgba(), QColor(10, 200, 30, 128).rgba());
}

TEST(RunningIndicator, SizesAndPlaces)
{
    struct Case {
        IndicatorStyle style;
        QSizeF horizontal;
        QSizeF vertical;
    };
    // Line and glow swap their sides on a vertical dock; a dot stays square; none has no size.
    const Case cases[] = {{IndicatorStyle::dot, {4, 4}, {4, 4}},
                          {IndicatorStyle::line, {14, 3}, {3, 14}},
                          {IndicatorStyle::glow, {18, 3}, {3, 18}},
                          {IndicatorStyle::none, {0, 0}, {0, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(RunningIndicator::size(c.style, false), c.horizontal);
        EXPECT_EQ(RunningIndicator::size(c.style, true), c.vertical);
    }
    // Padding 8: pushed 6 towards the screen edge from the icon's edge.
    const QRectF icon(100, 10, 52, 52);
    // The icon spans 100..152 by 10..62. On the bottom the line's far edge sits 6 below the icon,
    // at 68, so its top is 65; it is centred at 126, so x = 126 − 7 = 119.
    EXPECT_EQ(RunningIndicator::frameFor(icon, IndicatorStyle::line, DockPosition::bottom, 8),
              QRectF(119, 65, 14, 3));
    // On the left the far edge is 100 − 6 = 94 and the line is centred at y 36, so y = 36 − 7 =
    // 29.
    EXPECT_EQ(RunningIndicator::frameFor(icon, IndicatorStyle::line, DockPosition::left, 8),
              QRectF(94, 29, 3, 14));
    // On the right the far edge is 152 + 6 = 158, so x = 158 − 3 = 155.
    EXPECT_EQ(RunningIndicator::frameFor(icon, IndicatorStyle::line, DockPosition::right, 8),
              QRectF(155, 29, 3, 14));
    EXPECT_TRUE(RunningIndicator::frameFor(icon, IndicatorStyle::none, DockPosition::bottom, 8).isEmpty());

    QImage image = canvas(40, 40);
    QPainter painter(&image);
    RunningIndicator::paint(painter, QRectF(10, 10, 18, 3), IndicatorStyle::none, Qt::white);
    painter.end();
    // Compared with a fresh transparent canvas, so not one pixel may change.
    EXPECT_EQ(image, canvas(40, 40)) << "none draws nothing";
}

TEST(RunningIndicator, GlowShinesAroundTheLine)
{
    QImage dot = canvas(60, 40);
    QImage glow = canvas(60, 40);
    {
        QPainter p1(&dot);
        // Both styles share the rect 21..39 by 18..21.
        RunningIndicator::paint(p1, QRectF(21, 18, 18, 3), IndicatorStyle::line, Qt::white);
        QPainter p2(&glow);
        RunningIndicator::paint(p2, QRectF(21, 18, 18, 3), IndicatorStyle::glow, Qt::white);
    }
    // Row 24 is 3 px below the line: a plain line leaves it clear, the glow reaches it.
    EXPECT_EQ(at(dot, 30, 24).alpha(), 0);
    EXPECT_GT(at(glow, 30, 24).alpha(), 20);
    // Inside the line the glow keeps the core opaque white.
    EXPECT_EQ(at(glow, 30, 19), QColor(Qt::white));
}

TEST(BadgeView, SizesFollowTheTile)
{
    // 48 gives 9.6, a fifth of the tile, while 40 gives 9.0 rather than a fifth's 8.
    EXPECT_DOUBLE_EQ(BadgeView::fontPixelSize(48), 9.6);
    EXPECT_DOUBLE_EQ(BadgeView::fontPixelSize(40), 9.0);
    const QSizeF one = BadgeView::size(QStringLiteral("1"), 48);
    // A one-digit badge is square; 16.32 equals 1.7 times the 9.6 px font size.
    EXPECT_NEAR(one.width(), 16.32, 1e-9);
    EXPECT_NEAR(one.height(), 16.32, 1e-9);
    const QSizeF many = BadgeView::size(QStringLiteral("1234"), 48);
    EXPECT_GT(many.width(), many.height());
    EXPECT_NEAR(many.height(), 16.32, 1e-9);
    const QImage probe = canvas(1, 1);
    // Converts the font's point size to pixels through the probe's logical DPI, px = pt × dpi /
    // 72, which must give the 9.6 px above.
    EXPECT_NEAR(BadgeView::font(48, &probe).pointSizeF() * probe.logicalDpiY() / 72.0, 9.6, 1e-6);

    // Top-trailing corner, moved (0.1 s, −0.06 s).
    const QRectF frame = BadgeView::frameFor(QRectF(100, 20, 50, 50), QStringLiteral("1"), 50);
    // For a 50 px tile at 100..150 by 20..70: right = 150 + 0.1 × 50 = 155, top = 20 − 0.06 × 50 =
    // 17.
    EXPECT_NEAR(frame.right(), 155, 1e-9);
    EXPECT_NEAR(frame.top(), 17, 1e-9);

    // The longest count a launcher can announce is no wider than two tiles, its end elided.
    const QString longest = QString::number(std::numeric_limits<qint64>::max());
    // At a 40 px tile the width is held to 80, two tiles.
    EXPECT_EQ(BadgeView::size(longest, 40).width(), 80);
    // U+2026 is the horizontal ellipsis.
    EXPECT_TRUE(BadgeView::shownText(longest, 40, 80).endsWith(QChar(0x2026)));
    // Given exactly its own width, a four-digit count is not elided.
    EXPECT_EQ(BadgeView::shownText(QStringLiteral("1234"), 48, many.width()), QStringLiteral("1234"));
}

TEST(DockLabel, StandsAboveOrBesideItsTile)
{
    const QRectF tile(100, 100, 60, 60);
    const QSizeF size = DockLabel::size(QStringLiteral("Files"));
    EXPECT_GT(size.width(), 20 + 10);
    const QRectF bottom = DockLabel::frameFor(tile, QStringLiteral("Files"), DockPosition::bottom);
    // For the tile at 100..160 the bottom label's top is 66 and it is centred on the tile's x of
    // 130.
    EXPECT_DOUBLE_EQ(bottom.top(), 66);
    EXPECT_DOUBLE_EQ(bottom.center().x(), 130);
    const QRectF left = DockLabel::frameFor(tile, QStringLiteral("Files"), DockPosition::left);
    // On a left dock the label starts at 172 and is centred on the tile's y of 130.
    EXPECT_DOUBLE_EQ(left.left(), 172) << "72 to the right of the tile's leading edge";
    EXPECT_DOUBLE_EQ(left.center().y(), 130);
    const QRectF right = DockLabel::frameFor(tile, QStringLiteral("Files"), DockPosition::right);
    // On a right dock it ends at 88, 12 before the tile.
    EXPECT_DOUBLE_EQ(right.right(), 88);
}

// A label keeps its ideal size while its place holds it, and is elided to its place otherwise:
// a launcher's name of any length never makes a label wider than the view it stands in.
TEST(DockLabel, ALabelWiderThanItsPlaceIsElidedToIt)
{
    // 1024 capital A's make a label more than 2000 px wide, checked next, so both bounds below
    // force elision.
    const QString longName(1024, QLatin1Char('A'));
    const QSizeF natural = DockLabel::size(longName);
    ASSERT_GT(natural.width(), 2000);
    const struct {
        const char* name;
        QString title;
        double room;
        bool elided;
    } cases[] = {
        {"a normal name in a wide place", QStringLiteral("Files"), 1200, false},
        {"a normal name with no bound", QStringLiteral("Files"), DockLabel::unbounded, false},
        {"a long name on a bottom dock", longName, 1200, true},
        {"a long name beside a side dock's tile", longName, 178, true},
        {"a name exactly as wide as its place", QStringLiteral("Files"),
         DockLabel::size(QStringLiteral("Files")).width(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF ideal = DockLabel::size(c.title);
        const QRectF frame =
            DockLabel::frameFor(QRectF(100, 100, 60, 60), c.title, DockPosition::bottom, nullptr, c.room);
        EXPECT_EQ(frame.height(), ideal.height());
        const QString shown = DockLabel::shownText(c.title, frame.width());
        if (c.elided) {
            // An elided frame is exactly the room rounded down, 1200 or 178, while the height
            // stays the ideal one.
            EXPECT_EQ(frame.width(), std::floor(c.room));
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.size();
            // The elided text, ellipsis included, fits inside the frame it is drawn in.
            EXPECT_LE(DockLabel::size(shown).width(), frame.width());
        } else {
            EXPECT_EQ(frame.size(), ideal);
            EXPECT_EQ(shown, c.title);
        }
    }
}

// A decoration larger than the screen it is drawn for is drawn, but never kept as a picture.
TEST(DecorationCache, NoPictureIsLargerThanTheScreen)
{
    // Cleared so that count() reflects only this test's pictures.
    DecorationCache::clear();
    QImage image = canvas(400, 60);
    QPainter painter(&image);
    // The primary screen's size in logical pixels; the frames below exceed it by 1 px in one
    // direction each.
    const QSizeF screen = QGuiApplication::primaryScreen()->size();
    int drawn = 0;
    // Counts how often the decoration is rasterised; it paints at (0, 0) in its own coordinates.
    const auto paint = [&](QPainter& p) {
        ++drawn;
        p.fillRect(QRectF(0, 0, 40, 20), Qt::red);
    };
    DecorationCache::draw(painter, QRectF(10, 10, screen.width() + 1, 20), 0, QStringLiteral("wide"), paint);
    DecorationCache::draw(painter, QRectF(10, 10, 20, screen.height() + 1), 0, QStringLiteral("tall"), paint);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(DecorationCache::count(), 0);
    // The callback filled (0, 0, 40, 20), yet red appears at (15, 15) inside the frame starting at
    // (10, 10), so painting is translated to the frame.
    EXPECT_EQ(at(image, 15, 15), QColor(Qt::red)) << "drawn straight onto the painter, where its frame is";
    // A 40 by 20 frame fits the screen and is kept.
    DecorationCache::draw(painter, QRectF(10, 10, 40, 20), 0, QStringLiteral("small"), paint);
    EXPECT_EQ(DecorationCache::count(), 1);
}

TEST(DecorationCache, LabelsAndBadgesAreRasterisedOnce)
{
    DecorationCache::clear();
    QImage first = canvas(200, 80);
    QImage second = canvas(200, 80);
    const QRectF frame =
        DockLabel::frameFor(QRectF(60, 50, 52, 52), QStringLiteral("Files"), DockPosition::bottom);
    // Both images draw the same label and badge; the second pass must reuse the pictures made by
    // the first.
    for (QImage* image : {&first, &second}) {
        QPainter painter(image);
        DockLabel::paint(painter, frame, QStringLiteral("Files"));
        BadgeView::paint(painter, BadgeView::frameFor(QRectF(60, 50, 52, 52), QStringLiteral("7"), 52),
                         QStringLiteral("7"), 52);
    }
    // One picture for the label and one for the badge, not four.
    EXPECT_EQ(DecorationCache::count(), 2);
    EXPECT_EQ(first, second);
    // A pixel 3 px in from the label's left edge at its vertical centre is dark and mostly opaque.
    EXPECT_LT(at(first, frame.left() + 3, frame.center().y()).lightness(), 60);
    EXPECT_GT(at(first, frame.left() + 3, frame.center().y()).alpha(), 150);

    // A fading label is drawn from the same pixels at its opacity.
    QImage faded = canvas(200, 80);
    QPainter painter(&faded);
    // Opacity 0.5 adds no cache entry; the kept picture is drawn at half opacity, so alpha is
    // about half, within 3.
    DockLabel::paint(painter, frame, QStringLiteral("Files"), 0.5);
    painter.end();
    EXPECT_EQ(DecorationCache::count(), 2);
    EXPECT_NEAR(at(faded, frame.left() + 3, frame.center().y()).alpha(),
                at(first, frame.left() + 3, frame.center().y()).alpha() / 2.0, 3);
}

TEST(DockSeparator, IsAThinLineInAFourteenPointSlot)
{
    DockSettings settings;
    settings.iconSize = 48;
    // With a 1.5 scale the slot is 21 = 14 × 1.5 across the dock and as long as the 48 px icon
    // along it.
    EXPECT_EQ(DockSeparator::frameSize(settings, false, 1.5), QSizeF(21, 48));
    EXPECT_EQ(DockSeparator::frameSize(settings, true, 1.5), QSizeF(48, 21));
    const QRectF line = DockSeparator::lineRect(QRectF(0, 0, 21, 48), settings, false);
    EXPECT_NEAR(line.width(), 1, 1e-9);
    // The line is 1 px wide and 33.6 = 0.7 × 48 long, centred at 10.5 in the 21 px slot.
    EXPECT_NEAR(line.height(), 33.6, 1e-9);
    EXPECT_NEAR(line.center().x(), 10.5, 1e-9);
    const QRectF across = DockSeparator::lineRect(QRectF(0, 0, 48, 21), settings, true);
    EXPECT_NEAR(across.width(), 33.6, 1e-9);

    settings.indicatorColor = {1, 1, 1, 1};
    QImage image = canvas(21, 48);
    QPainter painter(&image);
    DockSeparator::paint(painter, QRectF(0, 0, 21, 48), settings, false);
    painter.end();
    // A white indicator colour is drawn at 35% opacity, about 89 alpha; x 5 is off the line and
    // stays clear.
    EXPECT_NEAR(at(image, 10, 24).alpha(), 0.35 * 255, 2);
    EXPECT_EQ(at(image, 5, 24).alpha(), 0);
}

TEST(DockColors, ClampsStoredComponents)
{
    // Stored components outside 0..1 are clamped: 2 becomes 1, −1 becomes 0.
    EXPECT_EQ(toQColor({2, -1, 0.5, 1}).rgba(), QColor::fromRgbF(1, 0, 0.5, 1).rgba());
    // A NaN component becomes 0.
    EXPECT_EQ(toQColor({std::nan(""), 0, 0, 1}).red(), 0);
    // withOpacity multiplies the existing alpha: 0.85 × 0.35 = 0.2975.
    EXPECT_NEAR(withOpacity(QColor::fromRgbF(1, 1, 1, 0.85f), 0.35).alphaF(), 0.2975, 1e-3);
}

} // namespace
} // namespace orvik
