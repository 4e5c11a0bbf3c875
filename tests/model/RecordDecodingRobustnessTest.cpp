// Stored values come from files that other versions, other programs or damage may have
// written. Every decoder must turn any bytes into a value or an error, never a crash.
#include "model/CodableColor.h"
#include "model/DockItem.h"
#include "model/DockProfile.h"
#include "model/DockSettings.h"
#include "model/DockTheme.h"
#include "model/JsonCodec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvik;

namespace {

enum Decoder : unsigned {
    Items = 1 << 0,
    Themes = 1 << 1,
    Profiles = 1 << 2,
    SettingsStrict = 1 << 3,
    SettingsMerged = 1 << 4,
    Kind = 1 << 5,
    Color = 1 << 6,
};

struct NamedDecoder {
    Decoder which;
    const char* name;
    std::function<bool(const QJsonValue&, QString&)> decode;
};

template <typename T> bool run(const Decoded<T>& result, QString& error) {
    error = result.error();
    return result.ok();
}

const std::vector<NamedDecoder>& decoders() {
    static const std::vector<NamedDecoder> all{
        {Items, "items", [](const QJsonValue& v, QString& e) { return run(DockItem::listFromJson(v), e); }},
        {Themes, "themes",
         [](const QJsonValue& v, QString& e) { return run(DockTheme::listFromJson(v), e); }},
        {Profiles, "profiles",
         [](const QJsonValue& v, QString& e) { return run(DockProfile::listFromJson(v), e); }},
        {SettingsStrict, "settings",
         [](const QJsonValue& v, QString& e) { return run(DockSettings::fromJson(v), e); }},
        {SettingsMerged, "merged settings",
         [](const QJsonValue& v, QString& e) { return run(DockSettings::fromJsonMergedOverDefaults(v), e); }},
        {Kind, "kind", [](const QJsonValue& v, QString& e) { return run(DockItem::Kind::fromJson(v), e); }},
        {Color, "colour", [](const QJsonValue& v, QString& e) { return run(CodableColor::fromJson(v), e); }},
    };
    return all;
}

QByteArray nested(int depth, const char* open, const char* close, const char* inner = "") {
    return QByteArray(open).repeated(depth) + inner + QByteArray(close).repeated(depth);
}

const char* goodItem = R"({"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"trash":{}}})";

} // namespace

TEST(RecordDecodingRobustness, AnyBytesGiveAValueOrAnError) {
    const struct {
        const char* name;
        QByteArray bytes;
        unsigned ok; // decoders that succeed; every other must fail with a message
    } rows[] = {
        {"no bytes", QByteArray(), 0},
        {"whitespace", QByteArray(" \n\t "), 0},
        {"null", QByteArray("null"), 0},
        {"true", QByteArray("true"), 0},
        {"number", QByteArray("3"), 0},
        {"string", QByteArray("\"dock\""), 0},
        {"empty array", QByteArray("[]"), Items | Themes | Profiles},
        {"empty object", QByteArray("{}"), SettingsMerged},
        {"truncated", QByteArray(R"([{"id":"0F8E3C2A-1B4D)"), 0},
        {"trailing garbage", QByteArray("[] x"), 0},
        {"invalid UTF-8 in a string", QByteArray("[{\"id\":\"\xff\xfe\",\"kind\":{\"trash\":{}}}]"), 0},
        {"invalid UTF-8 in a key", QByteArray("{\"\xc3\x28\":1}"), 0},
        {"NUL byte", QByteArray("[\0]", 3), 0},
        {"number too large", QByteArray(R"({"spacer":{"width":1e400}})"), 0},
        {"negative number too large",
         QByteArray(
             R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"trash":{}},"widthScale":-1e400}])"),
         0},
        {"NaN literal", QByteArray(R"({"spacer":{"width":NaN}})"), 0},
        {"Infinity literal", QByteArray(R"({"r":Infinity,"g":0,"b":0,"a":1})"), 0},
        {"very large but finite", QByteArray(R"({"r":1e308,"g":-1e308,"b":5e-324,"a":1})"),
         Color | SettingsMerged},
        {"nesting beyond the parser's limit", nested(100000, "[", "]"), 0},
        {"deep nesting the parser accepts", nested(500, "[", "]"), 0},
        {"deep objects", nested(500, "{\"a\":", "}", "1"), SettingsMerged},
        {"deep nesting inside an unknown settings key", "{\"future\":" + nested(900, "[", "]") + "}",
         SettingsMerged},
        {"array of nulls", QByteArray("[null,null]"), 0},
        {"array of arrays", QByteArray("[[],[]]"), 0},
        {"item with numeric id", QByteArray(R"([{"id":12,"kind":{"trash":{}}}])"), 0},
        {"item with id object", QByteArray(R"([{"id":{},"kind":{"trash":{}}}])"), 0},
        {"item with kind array", QByteArray(R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":[]}])"),
         0},
        {"item with scale text",
         QByteArray(
             R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"trash":{}},"heightScale":"2"}])"),
         0},
        {"good item then null", "[" + QByteArray(goodItem) + ",null]", 0},
        {"many good items", "[" + (QByteArray(goodItem) + ",").repeated(2000) + goodItem + "]", Items},
        {"duplicate case key", QByteArray(R"({"trash":{},"trash":{}})"), Kind | SettingsMerged},
        {"kind with every case key",
         QByteArray(R"({"app":{},"spacer":{},"separator":{},"widget":{},"folder":{},"trash":{}})"),
         SettingsMerged},
        {"settings with a list where an object belongs", QByteArray(R"({"tint":[0,0,0,1]})"), 0},
        {"settings with a huge zone list",
         "{\"worldClockZones\":[" + QByteArray("\"UTC\",").repeated(5000) + "\"UTC\"]}", SettingsMerged},
        {"profile with items that are not a list",
         QByteArray(
             R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","name":"a","symbol":"b","items":{},"settings":{},"spaceIDs":[]}])"),
         0},
        {"profile with huge space id",
         QByteArray(
             R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","name":"a","symbol":"b","items":[],"settings":{},"spaceIDs":[18446744073709551615]}])"),
         0},
        {"profile that reads",
         QByteArray(
             R"([{"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","name":"a","symbol":"b","items":[],"settings":{},"spaceIDs":[9223372036854775807,-9223372036854775808]}])"),
         Profiles},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = parseJson(row.bytes);
        const QJsonValue value = parsed.ok() ? parsed.value() : QJsonValue();
        if (!parsed.ok()) {
            EXPECT_FALSE(parsed.error().isEmpty());
        }
        for (const NamedDecoder& decoder : decoders()) {
            QString error;
            const bool ok = parsed.ok() && decoder.decode(value, error);
            EXPECT_EQ(ok, (row.ok & decoder.which) != 0) << decoder.name << ": " << error.toStdString();
            if (parsed.ok() && !ok) {
                EXPECT_FALSE(error.isEmpty()) << decoder.name;
            }
        }
    }
}

TEST(RecordDecodingRobustness, NumbersThatJsonCannotHoldAreRejectedBothWays) {
    const double notFinite[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (const double number : notFinite) {
        SCOPED_TRACE(number);
        DockSettings settings;
        settings.iconSize = number;
        EXPECT_FALSE(DockSettings::fromJson(settings.toJson()).ok());
        EXPECT_FALSE(serializeJson(settings.toJson()).has_value());

        DockItem item = DockItem::make(DockItem::Kind::spacer(10));
        item.widthScale = number;
        EXPECT_FALSE(DockItem::fromJson(item.toJson()).ok());
        EXPECT_FALSE(serializeJson(DockItem::listToJson({item})).has_value());

        EXPECT_FALSE(CodableColor::fromJson(CodableColor{0, number, 0, 1}.toJson()).ok());
    }
    const auto bytes = serializeJson(DockItem::listToJson({DockItem::make(DockItem::Kind::trash())}));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(DockItem::listFromJson(parseJson(*bytes).value()).ok());
    EXPECT_FALSE(serializeJson(QJsonValue(3)).has_value());
}
