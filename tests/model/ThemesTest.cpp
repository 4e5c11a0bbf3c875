/*
 * Tests how dock settings get their look. Fixed presets overwrite a set group of appearance fields
 * and nothing else. The random look draws from a random source in a fixed order and builds colours
 * from hue, saturation and brightness. A saved theme copies appearance but not placement. Theme
 * files are written as sorted, indented JSON and read back with out-of-range numbers clamped and
 * malformed input refused. The random tests use a scripted source that returns given values and
 * records each call, so they can check both the order of draws and the values built from them.
 */
#include "FakeRandomSource.h"
#include "model/DockSettings.h"
#include "model/DockThemePreset.h"
#include "model/RandomLook.h"
#include "model/ThemeFile.h"
#include "model/ThemeLook.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace orvik;

namespace {

// Channels are compared within 1e-12 because HSB conversion is done in floating point, and results
// such as 0.4 may differ from the literal in the last bits.
void expectColorNear(const CodableColor& actual, const CodableColor& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-12);
    EXPECT_NEAR(actual.g, expected.g, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
}

// Settings in which every field a preset may touch differs from every preset's value.
DockSettings unusualSettings() {
    // iconSize and cornerRadius are changed as well, so the "nothing else moves" check would
    // notice a preset that writes them.
    DockSettings settings;
    settings.backgroundStyle = BackgroundStyle::glass;
    settings.tint = {0.5, 0.5, 0.5, 0.5};
    settings.gradientEnd = {0.25, 0.1, 0.35, 0.6};
    settings.borderColor = {0.5, 0.5, 0.5, 0.5};
    settings.borderWidth = 3;
    settings.indicatorColor = {0.5, 0.5, 0.5, 0.5};
    settings.widgetTileColor = {0.5, 0.5, 0.5, 0.5};
    settings.cornerRadius = 33;
    settings.iconSize = 70;
    return settings;
}

} // namespace

// Each row holds the values one preset must write. gradientEnd is nullopt for a preset that leaves
// the gradient end alone, and the test then expects the value from before.
struct PresetCase {
    DockThemePreset preset;
    BackgroundStyle style;
    CodableColor tint;
    std::optional<CodableColor> gradientEnd;
    CodableColor border;
    double borderWidth;
    CodableColor indicator;
    CodableColor widgetTile;
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetTest, SetsExactlyItsFields) {
    const PresetCase& expected = GetParam();
    const DockSettings before = unusualSettings();
    DockSettings settings = before;
    applyPreset(expected.preset, settings);

    EXPECT_EQ(settings.backgroundStyle, expected.style);
    EXPECT_EQ(settings.tint, expected.tint);
    EXPECT_EQ(settings.gradientEnd, expected.gradientEnd.value_or(before.gradientEnd));
    EXPECT_EQ(settings.borderColor, expected.border);
    EXPECT_EQ(settings.borderWidth, expected.borderWidth);
    EXPECT_EQ(settings.indicatorColor, expected.indicator);
    EXPECT_EQ(settings.widgetTileColor, expected.widgetTile);

    // Nothing else moves.
    DockSettings others = settings;
    // Putting the before values back into just these seven fields and comparing the whole settings
    // catches a write to any other field.
    others.backgroundStyle = before.backgroundStyle;
    others.tint = before.tint;
    others.gradientEnd = before.gradientEnd;
    others.borderColor = before.borderColor;
    others.borderWidth = before.borderWidth;
    others.indicatorColor = before.indicatorColor;
    others.widgetTileColor = before.widgetTileColor;
    EXPECT_EQ(others, before);
}

// Each case is named by its preset's raw value. gtest needs parameter names that are unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllPresets, PresetTest,
                         ::testing::Values(PresetCase{DockThemePreset::graphite,
                                                      BackgroundStyle::solid,
                                                      {0.11, 0.11, 0.122, 0.94},
                                                      std::nullopt,
                                                      {1, 1, 1, 0.08},
                                                      1,
                                                      {1, 1, 1, 0.85},
                                                      {0.17, 0.17, 0.185, 1}},
                                           PresetCase{DockThemePreset::glass,
                                                      BackgroundStyle::glass,
                                                      {0.08, 0.08, 0.1, 0.35},
                                                      std::nullopt,
                                                      {1, 1, 1, 0.18},
                                                      1,
                                                      {1, 1, 1, 0.85},
                                                      {0, 0, 0, 0.55}},
                                           PresetCase{DockThemePreset::midnight,
                                                      BackgroundStyle::solid,
                                                      {0.05, 0.06, 0.1, 0.92},
                                                      std::nullopt,
                                                      {0.4, 0.45, 0.9, 0.35},
                                                      1,
                                                      {0.55, 0.6, 1, 1},
                                                      {0.12, 0.13, 0.2, 1}},
                                           PresetCase{DockThemePreset::sunset,
                                                      BackgroundStyle::gradient,
                                                      {0.98, 0.45, 0.35, 0.75},
                                                      CodableColor{0.55, 0.2, 0.6, 0.75},
                                                      {1, 1, 1, 0.25},
                                                      1,
                                                      {1, 1, 1, 0.95},
                                                      {0, 0, 0, 0.3}},
                                           PresetCase{DockThemePreset::ocean,
                                                      BackgroundStyle::gradient,
                                                      {0.05, 0.35, 0.55, 0.7},
                                                      CodableColor{0.1, 0.7, 0.7, 0.6},
                                                      {1, 1, 1, 0.2},
                                                      1,
                                                      {1, 1, 1, 0.9},
                                                      {0, 0, 0, 0.35}},
                                           PresetCase{DockThemePreset::paper,
                                                      BackgroundStyle::solid,
                                                      {0.96, 0.94, 0.9, 0.95},
                                                      std::nullopt,
                                                      {0, 0, 0, 0.08},
                                                      1,
                                                      {0, 0, 0, 0.6},
                                                      {0.2, 0.2, 0.22, 1}},
                                           PresetCase{DockThemePreset::neon,
                                                      BackgroundStyle::solid,
                                                      {0, 0, 0, 0.85},
                                                      std::nullopt,
                                                      {1, 0.2, 0.8, 0.9},
                                                      2,
                                                      {0.2, 1, 0.9, 1},
                                                      {0.1, 0.05, 0.12, 1}}),
                         [](const auto& info) { return rawValue(info.param.preset).toStdString(); });

// The result must equal default settings apart from the two fields set by hand. So graphite writes
// default values into every field that neon changed, and neither preset touches the corner radius
// or, here, the gradient end.
TEST(PresetTest, GraphiteAfterNeonRestoresDefaultsOfItsFieldsOnly) {
    DockSettings settings;
    settings.cornerRadius = 30;
    settings.gradientEnd = {0.3, 0.3, 0.3, 0.3};
    applyPreset(DockThemePreset::neon, settings);
    applyPreset(DockThemePreset::graphite, settings);

    DockSettings expected;
    expected.cornerRadius = 30;
    expected.gradientEnd = {0.3, 0.3, 0.3, 0.3};
    EXPECT_EQ(settings, expected);
}

TEST(RandomLookTest, DrawsInTheFixedOrderAndBuildsTheLook) {
    test::FakeRandomSource random;
    // h, d, s1, b1, s2, b2, a1, a2
    random.scriptUniform({0.95, 0.10, 0.6, 0.7, 0.8, 0.5, 0.2, 0.4});
    // style -> solid, border width -> 1.5, corner radius -> 26
    random.scriptPicks({2, 3, 3});

    DockSettings settings;
    settings.iconSize = 64;
    settings.shadow = false;
    settings.indicatorStyle = IndicatorStyle::glow;
    const DockSettings before = settings;
    randomizeColors(settings, random);

    // The style pick comes third, after the hue and hue offset. The border-width and radius picks
    // come after the border alpha, and the tile alpha is drawn last. So the scripted uniforms give
    // 0.2 as the border alpha and 0.4 as the tile alpha.
    EXPECT_EQ(random.calls(), QStringList({"uniform(0,1)", "uniform(0.08,0.3)", "pick(4)", "uniform(0.5,0.9)",
                                           "uniform(0.45,0.9)", "uniform(0.5,0.9)", "uniform(0.35,0.85)",
                                           "uniform(0.12,0.35)", "pick(4)", "pick(5)", "uniform(0.25,0.5)"}));
    EXPECT_EQ(settings.backgroundStyle, BackgroundStyle::solid);
    // The alpha of both gradient colours is fixed at 0.78. Only hue, saturation and brightness
    // come from the source: here the tint uses the first, third and fourth uniforms.
    expectColorNear(settings.tint, colorFromHSB(0.95, 0.6, 0.7, 0.78));
    // The end hue wraps around: 0.95 + 0.10 is hue 0.05.
    expectColorNear(settings.gradientEnd, colorFromHSB(0.05, 0.8, 0.5, 0.78));
    // The border is white with the drawn alpha 0.2, the indicator is white with a fixed alpha of
    // 0.92, and the tile is black with the drawn alpha 0.4.
    EXPECT_EQ(settings.borderColor, (CodableColor{1, 1, 1, 0.2}));
    // Pick index 3 of 4 gives a border width of 1.5, and pick index 3 of 5 gives a corner radius
    // of 26.
    EXPECT_EQ(settings.borderWidth, 1.5);
    EXPECT_EQ(settings.cornerRadius, 26);
    EXPECT_EQ(settings.indicatorColor, (CodableColor{1, 1, 1, 0.92}));
    EXPECT_EQ(settings.widgetTileColor, (CodableColor{0, 0, 0, 0.4}));

    // Fields outside the look keep their values from before.
    EXPECT_EQ(settings.iconSize, before.iconSize);
    EXPECT_EQ(settings.shadow, before.shadow);
    EXPECT_EQ(settings.indicatorStyle, before.indicatorStyle);
    EXPECT_EQ(settings.spacing, before.spacing);
    EXPECT_EQ(settings.padding, before.padding);
}

// Uses the real source over 200 rounds. For any drawn hue, the channels must stay inside 0..1, and
// the border and tile alphas must stay inside the ranges they are drawn from. The same settings
// carry over from round to round.
TEST(RandomLookTest, SystemSourceStaysInsideTheRanges) {
    DockSettings settings;
    for (int i = 0; i < 200; ++i) {
        randomizeColors(settings, platform::RandomSource::system());
        for (const CodableColor& color : {settings.tint, settings.gradientEnd}) {
            EXPECT_GE(std::min({color.r, color.g, color.b}), 0.0);
            EXPECT_LE(std::max({color.r, color.g, color.b}), 1.0);
            EXPECT_EQ(color.a, 0.78);
        }
        EXPECT_GE(settings.borderColor.a, 0.12);
        EXPECT_LE(settings.borderColor.a, 0.35);
        EXPECT_GE(settings.widgetTileColor.a, 0.25);
        EXPECT_LE(settings.widgetTileColor.a, 0.5);
    }
}

// Hue is a fraction of the full circle, so 1/3 is green, 2/3 is blue and 1 wraps back to red like
// 0. For h 0.5, s 0.5, b 0.8, the top channel is 0.8 and the lowest is 0.8 × (1 − 0.5) = 0.4, and
// cyan puts red at the lowest, giving {0.4, 0.8, 0.8}. Zero saturation gives grey at the
// brightness, whatever the hue.
TEST(RandomLookTest, HsbConversion) {
    struct Case {
        double h, s, b;
        CodableColor rgb;
    };
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0, 1}}, {1.0 / 3, 1, 1, {0, 1, 0, 1}},       {2.0 / 3, 1, 1, {0, 0, 1, 1}},
        {1, 1, 1, {1, 0, 0, 1}}, {0.5, 0.5, 0.8, {0.4, 0.8, 0.8, 1}}, {0.25, 0, 0.3, {0.3, 0.3, 0.3, 1}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the inputs of its row.
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.b);
        expectColorNear(colorFromHSB(c.h, c.s, c.b, 1), c.rgb);
    }
}

TEST(ThemeLookTest, ApplyingASavedLookCopiesTheAppearanceOnly) {
    DockSettings source;
    source.iconSize = 40;
    source.magnificationScale = 2;
    source.indicatorStyle = IndicatorStyle::line;
    source.tint = {0.1, 0.2, 0.3, 0.4};
    // The bottom offset and the running-indicator switch are moved off their defaults, so a theme
    // that carried them would show in the target.
    source.bottomOffset = 20;
    source.showRunningIndicator = false;
    const DockTheme theme = themeFromSettings(QUuid::createUuid(), QStringLiteral("Mine"), source);

    DockSettings target;
    // Position is set before the theme is applied, to show that applying a theme leaves it alone.
    target.position = DockPosition::left;
    applyTheme(theme, target);
    EXPECT_EQ(target.iconSize, 40);
    EXPECT_EQ(target.magnificationScale, 2);
    EXPECT_EQ(target.indicatorStyle, IndicatorStyle::line);
    EXPECT_EQ(target.tint, source.tint);
    // A theme holds neither the distance from the edge nor the running-indicator switch.
    EXPECT_EQ(target.bottomOffset, DockSettings().bottomOffset);
    EXPECT_TRUE(target.showRunningIndicator);
    EXPECT_EQ(target.position, DockPosition::left);
}

TEST(ThemeFileTest, ExportIsSortedPrettyJsonThatReadsBackEqual) {
    DockSettings settings;
    // The sunset preset is used so the gradient fields hold values set by a preset.
    applyPreset(DockThemePreset::sunset, settings);
    const DockTheme theme = themeFromSettings(QUuid::createUuid(), QStringLiteral("Sunset copy"), settings);
    const QByteArray data = ThemeFile::encode(theme);

    const QString text = QString::fromUtf8(data);
    // A newline shows the indented form. The index checks below show keys in alphabetical order,
    // both at the top level and inside a colour object.
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));
    EXPECT_LT(text.indexOf(QLatin1String("\"backgroundStyle\"")),
              text.indexOf(QLatin1String("\"borderColor\"")));
    EXPECT_LT(text.indexOf(QLatin1String("\"indicatorStyle\"")),
              text.indexOf(QLatin1String("\"widgetTileColor\"")));
    // Searching from the tint key finds the tint's own "a" and "r", not those of an earlier colour
    // object.
    const qsizetype tint = text.indexOf(QLatin1String("\"tint\""));
    EXPECT_LT(text.indexOf(QLatin1String("\"a\""), tint), text.indexOf(QLatin1String("\"r\""), tint));

    const std::optional<DockTheme> read = ThemeFile::decode(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, theme);
}

// Out-of-range numbers are clamped, not refused.
TEST(ThemeFileTest, HostileNumbersAreClampedToTheSettingsRanges) {
    QJsonObject json = themeFromSettings(QUuid::createUuid(), QStringLiteral("x"), DockSettings()).toJson();
    json[QStringLiteral("iconSize")] = 1e6;
    json[QStringLiteral("spacing")] = -5;
    json[QStringLiteral("padding")] = 0;
    json[QStringLiteral("cornerRadius")] = -1;
    json[QStringLiteral("iconCornerFraction")] = 3;
    json[QStringLiteral("magnificationScale")] = 0;
    json[QStringLiteral("borderWidth")] = 1e4;
    json[QStringLiteral("tint")] = QJsonObject{{"r", -1}, {"g", 2}, {"b", 0.5}, {"a", 7}};

    const std::optional<DockTheme> theme = ThemeFile::decode(QJsonDocument(json).toJson());
    ASSERT_TRUE(theme);
    // Each value is pulled to the nearest bound: iconSize 1e6 to 96, spacing −5 to 0, padding 0 to
    // 2, radius −1 to 0, fraction 3 to 0.5, magnification 0 to 1.1, border width 1e4 to 4, and the
    // tint channels −1, 2 and 7 to 0, 1 and 1.
    EXPECT_EQ(theme->iconSize, 96);
    EXPECT_EQ(theme->spacing, 0);
    EXPECT_EQ(theme->padding, 2);
    EXPECT_EQ(theme->cornerRadius, 0);
    EXPECT_EQ(theme->iconCornerFraction, 0.5);
    EXPECT_EQ(theme->magnificationScale, 1.1);
    EXPECT_EQ(theme->borderWidth, 4);
    EXPECT_EQ(theme->tint, (CodableColor{0, 1, 0.5, 1}));
}

TEST(ThemeFileTest, RejectsWhatIsNoTheme) {
    const QJsonObject good =
        themeFromSettings(QUuid::createUuid(), QStringLiteral("x"), DockSettings()).toJson();
    QJsonObject noShadow = good;
    noShadow.remove(QStringLiteral("shadow"));
    QJsonObject textSize = good;
    textSize[QStringLiteral("iconSize")] = QStringLiteral("52");

    // Refused input: empty data, text that is not JSON, a top-level array, a missing key, a number
    // given as text, and a number beyond double range. The last case replaces text only if default
    // settings write iconSize 52 with the indented ": " spacing. Otherwise the data is left
    // unchanged, decodes fine, and this check fails.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not json"),
        QByteArray("[1, 2]"),
        QJsonDocument(noShadow).toJson(),
        QJsonDocument(textSize).toJson(),
        // Numbers too large for a double are no finite size.
        QJsonDocument(good).toJson().replace("\"iconSize\": 52", "\"iconSize\": 1e999"),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.left(60).toStdString());
        EXPECT_FALSE(ThemeFile::decode(data));
    }

    // Apart from the single non-finite field, each theme is default-built, so infinity in a width
    // or NaN in a colour channel is enough to make isFinite false.
    DockTheme infinite;
    infinite.borderWidth = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ThemeFile::isFinite(infinite));
    DockTheme notANumber;
    notANumber.tint.a = std::nan("");
    EXPECT_FALSE(ThemeFile::isFinite(notANumber));
}

// Slashes and NUL characters become "-", every leading dot becomes "-", and later dots and spaces
// stay. An empty name becomes "Theme", and ".orviktheme" is added at the end. For example,
// "../../x" gives "---..-x": both leading dots and both slashes are replaced, and the dots in the
// middle stay.
TEST(ThemeFileTest, ProposedNameIsOneSafeFileName) {
    const std::pair<QString, QString> cases[] = {
        {"Sunset", "Sunset.orviktheme"},
        {"a/b", "a-b.orviktheme"},
        {"../../x", "---..-x.orviktheme"},
        {".hidden", "-hidden.orviktheme"},
        {QStringLiteral("nul") + QChar(u'\0') + "x", "nul-x.orviktheme"},
        {"", "Theme.orviktheme"},
        {"My Theme 2.0", "My Theme 2.0.orviktheme"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ThemeFile::proposedFileName(name), expected) << name.toStdString();
}
