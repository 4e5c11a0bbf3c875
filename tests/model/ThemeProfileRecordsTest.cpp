/*
 * Tests the JSON record form of dock themes and profiles. It checks that writing and reading back
 * gives an equal value with an equal hash, that each key written is required on read, that unknown
 * keys are ignored, and that values of the wrong kind or range are refused. The helpers build one
 * sample theme and one sample profile, and without() drops one key from a copy. Profiles read
 * differently from themes in one way: a settings object missing a key still reads, and it keeps
 * the settings it does hold.
 */
#include "model/DockProfile.h"
#include "model/DockTheme.h"
#include "model/UuidText.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace orvik;

namespace {

// Each call gives a fresh random id. The name holds a slash and curly quotes, so the round trip
// must carry non-ASCII text and a path separator unchanged.
DockTheme sampleTheme() {
    DockTheme theme;
    theme.id = QUuid::createUuid();
    theme.name = QStringLiteral("Dusk / “night”");
    theme.iconSize = 61;
    theme.customIconShape = false;
    theme.backgroundStyle = BackgroundStyle::gradient;
    theme.gradientEnd = {0.2, 0.3, 0.4, 0.5};
    theme.indicatorStyle = IndicatorStyle::glow;
    theme.shadow = false;
    return theme;
}

// The profile has two items, one of them with a changed width scale, and one changed setting. Its
// space ids include a negative value and the largest qint64.
DockProfile sampleProfile() {
    DockProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Work");
    profile.symbol = QStringLiteral("briefcase");
    profile.items = {DockItem::make(DockItem::Kind::widget(WidgetKind::clock)),
                     DockItem::make(DockItem::Kind::trash())};
    profile.items[0].widthScale = 1.5;
    profile.settings.iconSize = 44;
    // A double cannot hold 2^63-1 exactly, so the equality check after reading passes only if this
    // id stays a 64-bit integer the whole way.
    profile.spaceIDs = {3, std::numeric_limits<qint64>::max(), -7};
    return profile;
}

// The object is taken by value, so the caller's object is untouched and each call removes one key
// from a fresh copy.
QJsonObject without(QJsonObject object, const char* key) {
    object.remove(QString::fromUtf8(key));
    return object;
}

} // namespace

// The written object must have exactly fieldCount keys, with the id in uuidText form and no key
// for the bottom offset or the running-indicator switch.
TEST(DockTheme, WritesNineteenKeysAndReadsBackEqual) {
    const DockTheme theme = sampleTheme();
    const QJsonObject json = theme.toJson();
    EXPECT_EQ(json.size(), DockTheme::fieldCount);
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), uuidText(theme.id));
    EXPECT_FALSE(json.contains(QStringLiteral("bottomOffset")));
    EXPECT_FALSE(json.contains(QStringLiteral("showRunningIndicator")));
    const auto read = DockTheme::fromJson(json);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(*read, theme);
    // Equal values must also hash equal, or a read-back theme would not be found in a hash-based
    // container.
    EXPECT_EQ(qHash(*read), qHash(theme));
}

TEST(DockTheme, EveryKeyIsRequiredAndExtraKeysAreIgnored) {
    const QJsonObject json = sampleTheme().toJson();
    // Removing any one key that toJson wrote must fail the read. The failure message names the
    // key. The qPrintable buffer lives until the end of the full expression, which covers the call
    // to without().
    for (auto it = json.begin(); it != json.end(); ++it)
        EXPECT_FALSE(DockTheme::fromJson(without(json, qPrintable(it.key()))).ok()) << it.key().toStdString();
    QJsonObject extra = json;
    // An unknown key is ignored rather than refused.
    extra.insert(QStringLiteral("bottomOffset"), 4);
    EXPECT_TRUE(DockTheme::fromJson(extra).ok());
    QJsonObject badId = json;
    // An id that does not parse as a uuid fails the whole read.
    badId.insert(QStringLiteral("id"), QStringLiteral("1234"));
    EXPECT_FALSE(DockTheme::fromJson(badId).ok());

    // One bad element fails the whole list. The coding path gives the element's index and the
    // missing key, here "[1].shadow" for the second element.
    const auto list = DockTheme::listFromJson(QJsonArray{json, without(json, "shadow")});
    EXPECT_FALSE(list.ok());
    EXPECT_EQ(list.decodeError().codingPath, QStringLiteral("[1].shadow"));
}

TEST(DockProfile, RoundTripsWithItsItemsSettingsAndSpaces) {
    const DockProfile profile = sampleProfile();
    const QJsonObject json = profile.toJson();
    // QJsonObject::keys returns keys in sorted order, so this compares the exact set of six keys
    // and not their written order.
    EXPECT_EQ(json.keys(), (QStringList{"id", "items", "name", "settings", "spaceIDs", "symbol"}));
    const auto read = DockProfile::fromJson(json);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(*read, profile);
    EXPECT_EQ(qHash(*read), qHash(profile));

    DockProfile bare = profile;
    // An empty space list is written as an empty array, not left out. If the read failed,
    // valueOr({}) would give a default profile with a different id, and the comparison would fail.
    bare.spaceIDs.clear();
    EXPECT_EQ(bare.toJson().value(QStringLiteral("spaceIDs")), QJsonArray());
    EXPECT_EQ(DockProfile::fromJson(bare.toJson()).valueOr({}), bare);

    DockProfile renamed = profile;
    // Names compare case-sensitively, so "work" and "Work" are different profiles, and all three
    // profiles land in the QSet as separate entries.
    renamed.name = QStringLiteral("work");
    EXPECT_NE(renamed, profile);
    EXPECT_EQ((QSet<DockProfile>{profile, renamed, bare}).size(), 3);
}

TEST(DockProfile, ReadingRequiresEveryKeyButMergesItsSettings) {
    const QJsonObject json = sampleProfile().toJson();
    // The keys are named here rather than taken from the written object, so exactly these six are
    // held to be required.
    for (const char* key : {"id", "name", "symbol", "items", "settings", "spaceIDs"}) {
        QJsonObject without = json;
        without.remove(QString::fromUtf8(key));
        EXPECT_FALSE(DockProfile::fromJson(without).ok()) << key;
    }

    // A profile saved before a setting existed keeps its other settings.
    QJsonObject olderSettings = json.value(QStringLiteral("settings")).toObject();
    // Removing one setting from the nested object must still read. The removed setting comes back
    // as true, and iconSize keeps the saved 44.
    olderSettings.remove(QStringLiteral("shelfRemoveAfterDrag"));
    QJsonObject older = json;
    older.insert(QStringLiteral("settings"), olderSettings);
    const auto read = DockProfile::fromJson(older);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->settings.iconSize, 44);
    EXPECT_TRUE(read->settings.shelfRemoveAfterDrag);

    // Each row swaps one key for a bad value and must fail the read. The bad values are a
    // malformed id, a fractional space id, a space id above the qint64 maximum (1e19 is more than
    // about 9.22e18), a space id given as text, an object where an array belongs, a setting of the
    // wrong type, settings given as an array, an item lacking its fields, and a number given as
    // the name.
    const struct {
        const char* key;
        QJsonValue value;
    } bad[] = {
        {"id", QStringLiteral("not-a-uuid")},
        {"id", QStringLiteral("{00000000-0000-0000-0000-000000000000}")},
        {"spaceIDs", QJsonArray{1.5}},
        {"spaceIDs", QJsonArray{1e19}},
        {"spaceIDs", QJsonArray{"3"}},
        {"spaceIDs", QJsonObject{}},
        {"settings", QJsonObject{{"iconSize", "big"}}},
        {"settings", QJsonArray{}},
        {"items", QJsonArray{QJsonObject{{"id", "x"}}}},
        {"name", 3},
    };
    for (const auto& row : bad) {
        QJsonObject changed = json;
        changed.insert(QString::fromUtf8(row.key), row.value);
        EXPECT_FALSE(DockProfile::fromJson(changed).ok()) << row.key;
    }
    // Whole-number doubles such as 4.0 are accepted as ids. -9007199254740993 is one past 2^53 in
    // size, which a double cannot hold exactly, so the expected list matches only if that integer
    // is read without passing through a double.
    QJsonObject wholeFloat = json;
    wholeFloat.insert(QStringLiteral("spaceIDs"), QJsonArray{4.0, -9007199254740993LL});
    const auto whole = DockProfile::fromJson(wholeFloat);
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    EXPECT_EQ(whole->spaceIDs, (QList<qint64>{4, -9007199254740993LL}));
}
