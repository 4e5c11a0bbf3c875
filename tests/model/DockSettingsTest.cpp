/*
 * Tests for the dock settings record and its colour type. Defaults are written with toJson and
 * must fill every one of fieldCount keys. fromJson is strict and needs each key, while
 * fromJsonMergedOverDefaults fills missing keys from the defaults. Both reject values of the wrong
 * type. The last tests check that each field changes equality and the hash, and that a colour
 * needs all four of its numbers.
 */
#include "model/DockSettings.h"
#include "model/CodableColor.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;

// The count must equal fieldCount, so adding a field without writing it fails here. The spot
// checks pin the default enum texts, empty size tables, the default world clock zones, the tint
// colour and the delays.
TEST(DockSettings, DefaultsEncodeToAllFortyTwoKeys) {
    const QJsonObject json = DockSettings().toJson();
    EXPECT_EQ(json.size(), DockSettings::fieldCount);
    EXPECT_EQ(json.value(QStringLiteral("position")).toString(), QStringLiteral("bottom"));
    EXPECT_EQ(json.value(QStringLiteral("screenMode")).toString(), QStringLiteral("followMouse"));
    EXPECT_EQ(json.value(QStringLiteral("indicatorStyle")).toString(), QStringLiteral("dot"));
    EXPECT_EQ(json.value(QStringLiteral("backgroundStyle")).toString(), QStringLiteral("solid"));
    EXPECT_EQ(json.value(QStringLiteral("widgetWidths")).toObject(), QJsonObject());
    EXPECT_EQ(json.value(QStringLiteral("widgetHeights")).toObject(), QJsonObject());
    EXPECT_EQ(json.value(QStringLiteral("worldClockZones")).toArray(),
              (QJsonArray{"Europe/Istanbul", "Europe/London", "America/New_York", "Asia/Tokyo"}));
    EXPECT_EQ(json.value(QStringLiteral("tint")).toObject(),
              (QJsonObject{{"r", 0.11}, {"g", 0.11}, {"b", 0.122}, {"a", 0.94}}));
    EXPECT_EQ(json.value(QStringLiteral("autoHideDelay")).toDouble(), 0.15);
    EXPECT_EQ(json.value(QStringLiteral("screenSwitchDelay")).toDouble(), 0.35);
    EXPECT_EQ(json.value(QStringLiteral("screenName")).toString(), QString());
    // The fallback given to toBool is the opposite of the expected value, so a missing or non-bool
    // key fails the check.
    EXPECT_FALSE(json.value(QStringLiteral("hideSystemDock")).toBool(true));
    EXPECT_TRUE(json.value(QStringLiteral("shelfRemoveAfterDrag")).toBool(false));
}

// Changes at least one value of most kinds: doubles, tables, enums, non-ASCII text, a list and a
// colour. Reading them back must give an equal value with an equal hash.
TEST(DockSettings, ChangedValuesRoundTrip) {
    DockSettings s;
    s.iconSize = 64.5;
    s.widgetWidths[QStringLiteral("network")] = 2.25;
    s.widgetHeights[QStringLiteral("nowPlaying")] = 1.5;
    s.backgroundStyle = BackgroundStyle::gradient;
    s.indicatorStyle = IndicatorStyle::none;
    s.position = DockPosition::right;
    s.screenMode = DockScreenMode::specific;
    s.screenName = QStringLiteral("HDMI-1 “Büro”");
    s.worldClockZones = {QStringLiteral("Asia/Kolkata")};
    // Negative and above-one channels pass through unchanged.
    s.borderColor = {0.5, -0.25, 2, 0.3}; // no ranges are imposed
    s.useFahrenheit = true;
    const auto read = DockSettings::fromJson(s.toJson());
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(*read, s);
    EXPECT_EQ(qHash(*read), qHash(s));
}

// Each row edits the default JSON, then reads it both ways. Strict reading needs every key but
// ignores extra ones. Tolerant reading fills only missing keys from the defaults. Both still
// reject a wrong type, a null, an unknown enum text or a malformed colour.
TEST(DockSettings, StrictAndTolerantReadingDiffer) {
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool strictOk;
        bool tolerantOk;
        std::function<void(const DockSettings&)> check;
    } rows[] = {
        {"missing key", [](QJsonObject& o) { o.remove(QStringLiteral("shelfRemoveAfterDrag")); }, false, true,
         [](const DockSettings& s) { EXPECT_TRUE(s.shelfRemoveAfterDrag); }},
        {"older version with a handful of keys",
         [](QJsonObject& o) {
             // Replaces the whole object with just two keys. The tolerant read must keep those two
             // and take the default for the rest, such as magnificationScale 1.6.
             o = QJsonObject{{"iconSize", 40}, {"position", "left"}};
         },
         false, true,
         [](const DockSettings& s) {
             EXPECT_EQ(s.iconSize, 40);
             EXPECT_EQ(s.position, DockPosition::left);
             EXPECT_EQ(s.magnificationScale, 1.6);
         }},
        {"extra key",
         [](QJsonObject& o) {
             o.insert(QStringLiteral("futureSetting"), QJsonArray{1, 2});
         },
         true, true, [](const DockSettings& s) { EXPECT_EQ(s, DockSettings()); }},
        {"unknown position",
         [](QJsonObject& o) { o.insert(QStringLiteral("position"), QStringLiteral("top")); }, false, false,
         nullptr},
        {"number as text", [](QJsonObject& o) { o.insert(QStringLiteral("iconSize"), QStringLiteral("52")); },
         false, false, nullptr},
        {"bool as number", [](QJsonObject& o) { o.insert(QStringLiteral("shadow"), 1); }, false, false,
         nullptr},
        {"null value", [](QJsonObject& o) { o.insert(QStringLiteral("spacing"), QJsonValue::Null); }, false,
         false, nullptr},
        {"colour lacking alpha is replaced whole, not merged",
         [](QJsonObject& o) {
             // A colour object is one value: a tint with no alpha is not completed from the
             // default tint, so both reads fail.
             o.insert(QStringLiteral("tint"), QJsonObject{{"r", 1}, {"g", 1}, {"b", 1}});
         },
         false, false, nullptr},
        {"zone that is not text",
         [](QJsonObject& o) { o.insert(QStringLiteral("worldClockZones"), QJsonArray{1}); }, false, false,
         nullptr},
        {"width table with a text value",
         [](QJsonObject& o) {
             o.insert(QStringLiteral("widgetWidths"), QJsonObject{{"network", "wide"}});
         },
         false, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject json = DockSettings().toJson();
        row.change(json);
        const auto strict = DockSettings::fromJson(json);
        EXPECT_EQ(strict.ok(), row.strictOk) << strict.error().toStdString();
        const auto tolerant = DockSettings::fromJsonMergedOverDefaults(json);
        // ASSERT here stops the row before check runs on a result that does not hold a value.
        ASSERT_EQ(tolerant.ok(), row.tolerantOk) << tolerant.error().toStdString();
        if (tolerant.ok() && row.check)
            row.check(*tolerant);
    }
}

// Walks every key of the default output and changes just that key, picking a new value by JSON
// type. The result must read strictly, differ from the defaults and give a hash not seen before.
// With all keys distinct, the set ends with fieldCount + 1 hashes, counting the defaults' own
// hash.
TEST(DockSettings, EveryFieldTakesPartInEqualityAndHashing) {
    // Changing any one key of the stored form must give an unequal value with another hash.
    const QJsonObject defaults = DockSettings().toJson();
    const DockSettings base;
    QSet<size_t> hashes{qHash(base)};
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        QJsonObject changed = defaults;
        QJsonValue value = it.value();
        switch (value.type()) {
        case QJsonValue::Double:
            // For example, iconSize moves by half a unit, and a delay of 0.15 becomes 0.65.
            value = value.toDouble() + 0.5;
            break;
        case QJsonValue::Bool:
            value = !value.toBool();
            break;
        case QJsonValue::String:
            // Enum keys need another valid text or the strict read would fail; any other string
            // key, such as screenName, takes "x".
            value = it.key() == QStringLiteral("position")          ? QStringLiteral("left")
                    : it.key() == QStringLiteral("screenMode")      ? QStringLiteral("primary")
                    : it.key() == QStringLiteral("indicatorStyle")  ? QStringLiteral("glow")
                    : it.key() == QStringLiteral("backgroundStyle") ? QStringLiteral("glass")
                                                                    : QStringLiteral("x");
            break;
        case QJsonValue::Array:
            value = QJsonArray{"UTC"};
            break;
        case QJsonValue::Object: {
            QJsonObject object = value.toObject();
            // A colour has an "a" key: halving it turns the tint's 0.94 into 0.47. Other objects
            // are the size tables, which gain a network entry of 2.0.
            if (object.contains(QStringLiteral("a")))
                object.insert(QStringLiteral("a"), object.value(QStringLiteral("a")).toDouble() / 2);
            else
                object.insert(QStringLiteral("network"), 2.0);
            value = object;
            break;
        }
        default:
            // Any other JSON type in the defaults means the stored form changed and this loop
            // needs a new branch.
            FAIL() << it.key().toStdString();
        }
        changed.insert(it.key(), value);
        const auto read = DockSettings::fromJson(changed);
        ASSERT_TRUE(read.ok()) << it.key().toStdString() << ": " << read.error().toStdString();
        EXPECT_NE(*read, base) << it.key().toStdString();
        EXPECT_FALSE(hashes.contains(qHash(*read))) << it.key().toStdString();
        hashes.insert(qHash(*read));
    }
    EXPECT_EQ(hashes.size(), DockSettings::fieldCount + 1);
}

// Extra keys are ignored, but a missing channel, a channel written as text, or an array in place
// of an object all fail. Channels compare exactly, so 0.08 and 0.09 alpha differ.
TEST(CodableColor, NeedsAllFourNumbers) {
    const auto ok =
        CodableColor::fromJson(QJsonObject{{"r", 0.1}, {"g", 0.2}, {"b", 0.3}, {"a", 0.4}, {"x", "y"}});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, (CodableColor{0.1, 0.2, 0.3, 0.4}));
    EXPECT_FALSE(CodableColor::fromJson(QJsonObject{{"r", 0.1}, {"g", 0.2}, {"b", 0.3}}).ok());
    EXPECT_FALSE(CodableColor::fromJson(QJsonObject{{"r", 0.1}, {"g", 0.2}, {"b", 0.3}, {"a", "0.4"}}).ok());
    EXPECT_FALSE(CodableColor::fromJson(QJsonArray{0.1, 0.2, 0.3, 0.4}).ok());
    EXPECT_NE((CodableColor{1, 1, 1, 0.08}), (CodableColor{1, 1, 1, 0.09}));
}
