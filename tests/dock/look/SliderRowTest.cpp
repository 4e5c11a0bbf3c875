/*
 * These tests cover SliderRow's static helpers that turn values into label text, and the helpers
 * that map values to and from slider positions within a Range. They also cover the widget built
 * from a getter and setter pair, and the colour values UIPalette returns. The formatting cases fix
 * each rounding rule with exact strings. The widget fixture keeps the model value and counts
 * setter calls, so a test can tell a write made by the slider from a redraw made by refresh.
 */
#include "dock/look/SliderRow.h"
#include "painting/UIPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvik {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

// Halves round away from zero in both directions: 2.5 gives "3" and -2.5 gives "-3". 1e20 must
// print every digit with no exponent, and NaN and infinity both show a dash.
TEST(SliderRowFormat, DefaultRoundsHalvesAwayFromZero)
{
    const FormatCase cases[] = {
        {48.2, "48"}, {2.5, "3"},  {-2.5, "-3"}, {27.5, "28"},           {27.4, "27"},
        {0.5, "1"},   {-0.4, "0"}, {0.0, "0"},   {1234567.0, "1234567"}, {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SliderRow::defaultFormat(c.value).toStdString(), c.text) << c.value;
    }
    EXPECT_EQ(SliderRow::defaultFormat(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("—"));
    EXPECT_EQ(SliderRow::defaultFormat(std::numeric_limits<double>::infinity()), QStringLiteral("—"));
}

TEST(SliderRowFormat, MultiplierRoundsLikeCsOneDecimalFormat)
{
    // C's "%.1f" rounds the exact binary value; exact ties go to even. Qt's formatting would
    // give 1.3 for 1.25.
    const FormatCase cases[] = {
        {1.25, "1.2×"}, {2.25, "2.2×"}, {0.25, "0.2×"}, {1.5, "1.5×"},
        {1.35, "1.4×"}, {1.15, "1.1×"}, {2.5, "2.5×"},  {0.96, "1.0×"},
    };
    // 1.35 is stored slightly above 1.35, so it gives 1.4. 1.15 is stored slightly below 1.15, so
    // it gives 1.1. 0.96 carries over to "1.0×".
    for (const auto& c : cases) {
        EXPECT_EQ(SliderRow::multiplierFormat(c.value), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST(SliderRowFormat, FixedDecimalsRoundAsC)
{
    // 0.25 is an exact binary tie, so one decimal goes to the even digit, 0.2. The long literal at
    // two decimals still reads 0.35.
    EXPECT_EQ(SliderRow::fixedFormat(0.25, 1), QStringLiteral("0.2"));
    EXPECT_EQ(SliderRow::fixedFormat(4.0, 1), QStringLiteral("4.0"));
    EXPECT_EQ(SliderRow::fixedFormat(0.15, 2), QStringLiteral("0.15"));
    EXPECT_EQ(SliderRow::fixedFormat(1.5, 2), QStringLiteral("1.50"));
    EXPECT_EQ(SliderRow::fixedFormat(0.35000000000000003, 2), QStringLiteral("0.35"));
}

// pointsFormat cuts off the fraction rather than rounding, so even 159.99 shows as "159 pt".
TEST(SliderRowFormat, PointsTruncate)
{
    EXPECT_EQ(SliderRow::pointsFormat(27.9), QStringLiteral("27 pt"));
    EXPECT_EQ(SliderRow::pointsFormat(4.0), QStringLiteral("4 pt"));
    EXPECT_EQ(SliderRow::pointsFormat(159.99), QStringLiteral("159 pt"));
}

TEST(SliderRowPositions, ContinuousAndStepped)
{
    const SliderRow::Range scale{0.5, 2.5};
    // With no step the slider has a fixed number of positions. Position 5000 is expected to land
    // on 1.5, the middle of the range from 0.5 to 2.5.
    EXPECT_EQ(SliderRow::positionCount(scale, std::nullopt), SliderRow::continuousPositions);
    EXPECT_DOUBLE_EQ(SliderRow::valueAt(5000, scale, std::nullopt), 1.5);
    EXPECT_EQ(SliderRow::positionFor(1.5, scale, std::nullopt), 5000);

    // Step 0.05 from the lower bound.
    EXPECT_EQ(SliderRow::positionCount(scale, 0.05), 40);
    // (2.5 − 0.5) / 0.05 gives 40 positions counted from the lower bound. Position 3 is 0.5 + 3 ×
    // 0.05 = 0.65, and 0.66 snaps back to 3.
    EXPECT_NEAR(SliderRow::valueAt(3, scale, 0.05), 0.65, 1e-12);
    EXPECT_EQ(SliderRow::positionFor(0.66, scale, 0.05), 3);
    EXPECT_DOUBLE_EQ(SliderRow::valueAt(40, scale, 0.05), 2.5);

    // A range that is not a whole number of steps ends on its upper bound.
    const SliderRow::Range width{4, 160};
    // (160 − 4) / 5 = 31.2 is rounded up to 32 positions. Position 31 is 4 + 31 × 5 = 159, and the
    // extra last position lands exactly on 160.
    EXPECT_EQ(SliderRow::positionCount(width, 5.0), 32);
    EXPECT_DOUBLE_EQ(SliderRow::valueAt(31, width, 5.0), 159);
    EXPECT_DOUBLE_EQ(SliderRow::valueAt(32, width, 5.0), 160);

    // Out of range and non-finite values are held to the slider's ends.
    EXPECT_EQ(SliderRow::positionFor(-10, scale, std::nullopt), 0);
    EXPECT_EQ(SliderRow::positionFor(99, scale, 0.05), 40);
    // NaN goes to position 0. A zero-width range such as {3, 3} has no positions at all.
    EXPECT_EQ(SliderRow::positionFor(std::nan(""), scale, 0.05), 0);
    EXPECT_EQ(SliderRow::positionCount({3, 3}, std::nullopt), 0);
}

// The lambdas capture this, so every row built in a test reads and writes the fixture's own value
// and writes fields.
class SliderRowWidget : public ::testing::Test {
protected:
    double value = 52;
    int writes = 0;
    SliderRow::Getter get = [this] { return value; };
    SliderRow::Setter set = [this](double v) {
        ++writes;
        value = v;
    };
};

TEST_F(SliderRowWidget, SliderWritesTheBindingAndThePillFollows)
{
    // The range 32 to 96 with step 1 puts 52 at position 52 − 32 = 20. Moving the slider to 30
    // must call the setter exactly once, with 32 + 30 = 62.
    SliderRow row(QStringLiteral("Icon size"), QStringLiteral("square"), get, set, {32, 96}, 1.0);
    EXPECT_EQ(row.valueText(), QStringLiteral("52"));
    EXPECT_EQ(row.slider()->value(), 20);

    row.slider()->setValue(30);
    EXPECT_EQ(writes, 1);
    EXPECT_DOUBLE_EQ(value, 62);
    EXPECT_EQ(row.valueText(), QStringLiteral("62"));
}

TEST_F(SliderRowWidget, RefreshShowsTheModelWithoutWritingBack)
{
    SliderRow row(QStringLiteral("Width"), QStringLiteral("arrow.left.and.right"), get, set, {0.5, 2.5},
                  std::nullopt, SliderRow::multiplierFormat);
    // The value changes behind the row's back. refresh must read it through the getter and move
    // the slider without calling the setter. 1.25 lies 0.75 into the span of 2.0 above 0.5, which
    // the test expects as position 3750.
    value = 1.25;
    row.refresh();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(row.valueText(), QString::fromUtf8("1.2×"));
    EXPECT_EQ(row.slider()->value(), 3750);
}

TEST_F(SliderRowWidget, SlidersLineUpWhateverTheTitleLength)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* shortRow = new SliderRow(QStringLiteral("Size"), QStringLiteral("square"), get, set, {0, 100});
    auto* longRow = new SliderRow(QStringLiteral("A very long title that cannot fit in its column"),
                                  QStringLiteral("square"), get, set, {0, 100});
    column->addWidget(shortRow);
    column->addWidget(longRow);
    host.resize(480, 100);
    host.show();
    // Every layout is activated so the slider x positions are settled before they are compared.
    column->activate();
    shortRow->layout()->activate();
    longRow->layout()->activate();
    EXPECT_EQ(shortRow->slider()->x(), longRow->slider()->x());
    // The title column has a fixed width, so a long title cannot push the slider right. The slider
    // starts after the symbol column, the title column and two gaps.
    EXPECT_EQ(shortRow->slider()->x(), SliderRow::symbolColumnWidth + SliderRow::spacing +
                                           SliderRow::titleColumnWidth + SliderRow::spacing);
}

TEST_F(SliderRowWidget, PillIsAtLeast46WideAndGrowsWithItsText)
{
    value = 3;
    SliderRow narrow(QStringLiteral("Delay"), QStringLiteral("timer"), get, set, {0, 10});
    EXPECT_EQ(narrow.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr, true);
    const auto pillOf = [](const SliderRow& row) {
        // The pill is the fourth item in the row's layout.
        QWidget* pill = row.layout()->itemAt(3)->widget();
        return pill->sizeHint();
    };
    // The text "3" is short, so the pill's size hint falls to its minimum width of 46.
    EXPECT_EQ(pillOf(narrow).width(), 46);

    SliderRow wide(QStringLiteral("Delay"), QStringLiteral("timer"), get, set, {0, 10}, std::nullopt,
                   [](double) { return QStringLiteral("a rather long value text"); });
    EXPECT_GT(pillOf(wide).width(), 46);
}

TEST(UIPalette, ColoursAreExactlyTheGivenComponents)
{
    struct Case {
        QColor color;
        double r, g, b, a;
    };
    const Case cases[] = {
        {UIPalette::windowBackground(), 0.071, 0.071, 0.078, 1},
        {UIPalette::sidebarBackground(), 0.055, 0.055, 0.063, 1},
        {UIPalette::cardBackground(), 0.11, 0.11, 0.122, 1},
        {UIPalette::cardStroke(), 1, 1, 1, 0.07},
        {UIPalette::accent(), 0.25, 0.78, 0.37, 1},
    };
    for (const auto& c : cases) {
        // Each component is compared within 1e-4 of the value given in the case.
        EXPECT_NEAR(c.color.redF(), c.r, 1e-4);
        EXPECT_NEAR(c.color.greenF(), c.g, 1e-4);
        EXPECT_NEAR(c.color.blueF(), c.b, 1e-4);
        EXPECT_NEAR(c.color.alphaF(), c.a, 1e-4);
    }
    EXPECT_EQ(UIPalette::rgb(0.11, 0.11, 0.122), UIPalette::cardBackground());
    // accent hands back the same object on every call, so the two addresses match.
    EXPECT_EQ(&UIPalette::accent(), &UIPalette::accent());
}

} // namespace
} // namespace orvik
