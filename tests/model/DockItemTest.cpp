/*
 * Tests for the dock item model: UUID text form, the stored JSON form of each item kind and of
 * whole items, equality and hashing, fresh items from make, and how a pinned item becomes a
 * display entry with a label. Items are written with toJson and read back with fromJson or
 * listFromJson; each read returns a result whose ok(), error() and value show success or the
 * reason for failure. The label test works in a temporary home, because app names come from
 * launcher files and are resolved on a worker.
 */
#include "model/DockItem.h"
#include "model/DockEntry.h"
#include "model/JsonCodec.h"
#include "model/UuidText.h"

#include "TempHomeTest.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <QTest>

using namespace orvik;

namespace {

const QString invalidKeyCount = QStringLiteral("Invalid number of keys found, expected one.");

// Parses text that the test itself wrote, so a parse failure is reported as a test failure right
// away. On failure an empty JSON value is returned, so the later fromJson check also fails instead
// of reading garbage.
QJsonValue parse(const char* text) {
    auto value = parseJson(QByteArray(text));
    EXPECT_TRUE(value.ok()) << text << ": " << value.error().toStdString();
    return value.valueOr({});
}

// Compact output has no whitespace, so tests can compare the stored form byte for byte against
// literal JSON.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const QUuid sampleId = QUuid::fromString(QStringLiteral("0f8e3c2a-1b4d-4e6f-8a9b-0c1d2e3f4a5b"));

} // namespace

// uuidText writes upper case, and reading accepts either case. The bad inputs cover braces,
// missing dashes, one digit short, one digit too many, an underscore for a dash, a non-hex digit,
// a leading space, empty text and free text.
TEST(UuidText, WritesUpperCaseAndReadsOnlyTheCanonicalForm) {
    EXPECT_EQ(uuidText(sampleId), QStringLiteral("0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B"));
    EXPECT_EQ(parseUuidText(u"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B"), sampleId);
    EXPECT_EQ(parseUuidText(u"0f8e3c2a-1b4d-4e6f-8a9b-0c1d2e3f4a5b"), sampleId);
    EXPECT_EQ(parseUuidText(u"00000000-0000-0000-0000-000000000000"), QUuid());
    for (const char* bad : {"{0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B}", "0F8E3C2A1B4D4E6F8A9B0C1D2E3F4A5B",
                            "0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5", "0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5BB",
                            "0F8E3C2A_1B4D-4E6F-8A9B-0C1D2E3F4A5B", "0G8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B",
                            " 0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5", "", "not a uuid"})
        EXPECT_FALSE(parseUuidText(QString::fromUtf8(bad)).has_value()) << bad;
}

// Rows are listed in the enum's order, so a row's index must equal which(). Each row checks both
// directions: writing gives exactly the literal, and reading the literal gives back an equal Kind.
TEST(DockItemKind, EveryCaseHasItsStoredFormAndReadsBack) {
    using Kind = DockItem::Kind;
    const struct {
        Kind kind;
        const char* json;
    } rows[] = {
        {Kind::app(QStringLiteral("/usr/share/applications/firefox.desktop")),
         R"({"app":{"path":"/usr/share/applications/firefox.desktop"}})"},
        {Kind::spacer(31.2), R"({"spacer":{"width":31.2}})"},
        {Kind::separator(), R"({"separator":{}})"},
        {Kind::widget(WidgetKind::nowPlaying), R"({"widget":{"_0":"nowPlaying"}})"},
        {Kind::folder(QStringLiteral("/home/u/Downloads"), StackSort::name),
         R"({"folder":{"path":"/home/u/Downloads","sort":"name"}})"},
        {Kind::trash(), R"({"trash":{}})"},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].json);
        EXPECT_EQ(int(rows[i].kind.which()), i);
        EXPECT_EQ(compact(rows[i].kind.toJson()), QByteArray(rows[i].json));
        const auto read = Kind::fromJson(parse(rows[i].json));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(*read, rows[i].kind);
    }
}

// Reading counts only the known case keys, and they must match exactly, with case. One known key
// is needed: two, none, an unknown key or a wrongly cased key all give the key-count error.
// Unknown keys beside a single known key are ignored. A payload must be an object, and extra
// fields in it are ignored. Fields must have the right JSON type: the spacer width must be a
// number, so "12" and true fail while 12 reads. A folder needs a known sort.
TEST(DockItemKind, ReadingFollowsTheOneCaseKeyRule) {
    using Kind = DockItem::Kind;
    const struct {
        const char* json;
        // An empty optional marks a row that must fail to read.
        std::optional<Kind> expected; // none: fails
        // When null, the row checks only that some error text is given.
        const char* error = nullptr;  // exact text when given
    } rows[] = {
        {R"({"app":{"path":"/a.desktop"},"trash":{}})", std::nullopt,
         "Invalid number of keys found, expected one."},
        {R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"bogus":{}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"App":{"path":"/a.desktop"}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"trash":{},"extra":1})", Kind::trash()},
        {R"({"trash":{"whatever":[1,2]}})", Kind::trash()},
        {R"({"separator":true})", std::nullopt},
        {R"({"separator":null})", std::nullopt},
        {R"({"trash":[]})", std::nullopt},
        {R"({"app":{"path":"/a.desktop","more":3}})", Kind::app(QStringLiteral("/a.desktop"))},
        {R"({"app":{}})", std::nullopt},
        {R"({"app":{"path":7}})", std::nullopt},
        {R"({"spacer":{"width":"12"}})", std::nullopt},
        {R"({"spacer":{"width":true}})", std::nullopt},
        {R"({"spacer":{"width":12}})", Kind::spacer(12)},
        {R"({"widget":{"_0":"sundial"}})", std::nullopt,
         "Cannot initialize WidgetKind from invalid String value sundial"},
        {R"({"widget":{"_0":"Clock"}})", std::nullopt},
        {R"({"widget":{"kind":"clock"}})", std::nullopt},
        {R"({"folder":{"path":"/d","sort":"size"}})", std::nullopt},
        {R"({"folder":{"path":"/d"}})", std::nullopt},
        {R"({"folder":{"path":"/d","sort":"kind"}})", Kind::folder(QStringLiteral("/d"), StackSort::kind)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto read = Kind::fromJson(parse(row.json));
        if (row.expected) {
            ASSERT_TRUE(read.ok()) << read.error().toStdString();
            EXPECT_EQ(*read, *row.expected);
        } else {
            ASSERT_FALSE(read.ok());
            // Every failure must carry a non-empty message, even where the row gives no exact
            // text.
            EXPECT_FALSE(read.error().isEmpty());
            if (row.error) {
                EXPECT_EQ(read.error(), QString::fromUtf8(row.error));
            }
        }
    }
}

// Absent scales are left out of the output, not written as null. The id is written in upper case,
// yet the lower-case id in the last object still reads to the same UUID. A JSON null reads the
// same as a missing key.
TEST(DockItem, ScalesAreWrittenOnlyWhenPresentAndNullReadsAsAbsent) {
    DockItem item{sampleId, DockItem::Kind::trash(), std::nullopt, std::nullopt};
    EXPECT_EQ(compact(item.toJson()),
              QByteArray(R"({"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"trash":{}}})"));

    item.widthScale = 1.5;
    const QJsonObject withWidth = item.toJson();
    EXPECT_TRUE(withWidth.contains(QStringLiteral("widthScale")));
    EXPECT_FALSE(withWidth.contains(QStringLiteral("heightScale")));
    // This round trip shows that one present scale alone survives writing and reading.
    EXPECT_EQ(DockItem::fromJson(withWidth).valueOr({}), item);

    const auto nulls = DockItem::fromJson(parse(
        R"({"id":"0f8e3c2a-1b4d-4e6f-8a9b-0c1d2e3f4a5b","kind":{"trash":{}},"widthScale":null,"heightScale":2})"));
    ASSERT_TRUE(nulls.ok()) << nulls.error().toStdString();
    EXPECT_EQ(nulls->id, sampleId);
    EXPECT_FALSE(nulls->widthScale.has_value());
    EXPECT_EQ(nulls->heightScale, 2.0);
}

// listFromJson fails as a whole if any element fails. The failure keeps a coding path to the bad
// value, here the second element's widget payload. An id in braced form fails, and a JSON object
// given where an array belongs fails.
TEST(DockItem, AListFailsAsAWholeWhenOneElementFails) {
    const auto good = DockItem::listFromJson(parse(R"([
        {"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"widget":{"_0":"clock"}}},
        {"id":"1F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"trash":{}}}])"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->size(), 2);

    const auto bad = DockItem::listFromJson(parse(R"([
        {"id":"0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"widget":{"_0":"clock"}}},
        {"id":"1F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B","kind":{"widget":{"_0":"hologram"}}}])"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.decodeError().codingPath, QStringLiteral("[1].kind.widget._0"));

    const auto badId = DockItem::listFromJson(
        parse(R"([{"id":"{0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B}","kind":{"trash":{}}}])"));
    EXPECT_FALSE(badId.ok());
    EXPECT_FALSE(DockItem::listFromJson(parse(R"({"id":"x"})")).ok());
}

// Each variant changes exactly one field of base. All six must land in separate QSet buckets,
// which needs both operator== and qHash to take that field into account.
TEST(DockItem, EqualityAndHashingCoverIdKindAndBothScales) {
    const DockItem base{sampleId, DockItem::Kind::app(QStringLiteral("/a.desktop")), std::nullopt, 1.2};
    DockItem otherId = base;
    otherId.id = QUuid::createUuid();
    DockItem otherWidth = base;
    // Width 1.0 present must differ from width absent, even though both mean normal size once
    // resolved.
    otherWidth.widthScale = 1.0; // present 1 differs from absent
    DockItem otherHeight = base;
    otherHeight.heightScale.reset();
    DockItem otherPath = base;
    otherPath.kind = DockItem::Kind::app(QStringLiteral("/b.desktop"));
    DockItem otherCase = base;
    // Same path, other case: the case itself must count, not only its payload.
    otherCase.kind = DockItem::Kind::folder(QStringLiteral("/a.desktop"), StackSort::dateAdded);

    EXPECT_EQ(base, DockItem(base));
    EXPECT_EQ(qHash(base), qHash(DockItem(base)));
    const QSet<DockItem> distinct{base, otherId, otherWidth, otherHeight, otherPath, otherCase};
    EXPECT_EQ(distinct.size(), 6);
    for (const DockItem& other : {otherId, otherWidth, otherHeight, otherPath, otherCase})
        EXPECT_NE(base, other);

    // Spacers compare their widths as numbers; separators and the Trash carry nothing.
    EXPECT_EQ(DockItem::Kind::spacer(0.0), DockItem::Kind::spacer(-0.0));
    // Equal values need equal hashes, so the hash must treat 0.0 and -0.0 the same.
    EXPECT_EQ(qHash(DockItem::Kind::spacer(0.0)), qHash(DockItem::Kind::spacer(-0.0)));
    EXPECT_NE(DockItem::Kind::separator(), DockItem::Kind::trash());
    // Both cases carry an empty payload, so the hash must include which case it is to tell them
    // apart.
    EXPECT_NE(qHash(DockItem::Kind::separator()), qHash(DockItem::Kind::trash()));
}

// make creates a random non-null id on each call and leaves both scales absent.
TEST(DockItem, MakeGivesAFreshIdAndNoScales) {
    const DockItem a = DockItem::make(DockItem::Kind::trash());
    const DockItem b = DockItem::make(DockItem::Kind::trash());
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.widthScale || a.heightScale);
}

// The entry id is the item's UUID in upper-case text, and itemID keeps the UUID itself. An app
// item becomes a pinned app entry, a present scale is copied, and an absent scale resolves to 1.0.
// The folder keeps its path and sort, and a widget keeps its case.
TEST(DockEntry, PinnedItemBecomesTheSameCaseWithResolvedScales) {
    DockItem item{sampleId, DockItem::Kind::app(QStringLiteral("/a.desktop")), 2.0, std::nullopt};
    const DockEntry entry = DockEntry::fromItem(item);
    EXPECT_EQ(entry.id, QStringLiteral("0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B"));
    EXPECT_EQ(entry.itemID, sampleId);
    EXPECT_EQ(entry.content, DockEntry::Content::app(QStringLiteral("/a.desktop"), true));
    EXPECT_EQ(entry.widthScale, 2.0);
    EXPECT_EQ(entry.heightScale, 1.0);

    item.kind = DockItem::Kind::folder(QStringLiteral("/d"), StackSort::kind);
    EXPECT_EQ(DockEntry::fromItem(item).content,
              DockEntry::Content::folder(QStringLiteral("/d"), StackSort::kind));
    item.kind = DockItem::Kind::widget(WidgetKind::shelf);
    EXPECT_EQ(DockEntry::fromItem(item).content.which(), DockEntry::Content::Case::widget);
}

// The pinned flag inside the app content counts for equality and hashing just like the outer
// fields. Five values that each differ in one way must all stay in the set, and a copy of pinned
// must be found.
TEST(DockEntry, EqualityAndHashingCoverAllFiveFieldsAndPinned) {
    const DockEntry pinned{QStringLiteral("x"), sampleId,
                           DockEntry::Content::app(QStringLiteral("/a.desktop"), true), 1, 1};
    DockEntry unpinned = pinned;
    unpinned.content = DockEntry::Content::app(QStringLiteral("/a.desktop"), false);
    DockEntry noItem = pinned;
    noItem.itemID.reset();
    DockEntry wider = pinned;
    wider.widthScale = 1.5;
    DockEntry otherId = pinned;
    otherId.id = QStringLiteral("y");
    EXPECT_NE(pinned, unpinned);
    EXPECT_NE(qHash(pinned.content), qHash(unpinned.content));
    const QSet<DockEntry> distinct{pinned, unpinned, noItem, wider, otherId};
    EXPECT_EQ(distinct.size(), 5);
    EXPECT_TRUE(distinct.contains(DockEntry(pinned)));
}

class DockEntryLabelTest : public test::TempHomeTest {};

TEST_F(DockEntryLabelTest, LabelsFollowTheCaseRules) {
    // Writes a minimal launcher under the temporary home's applications folder and returns its
    // full path.
    auto desktopFile = [this](const char* file, const char* name) {
        return writeFile(QStringLiteral(".local/share/applications/%1").arg(QString::fromUtf8(file)),
                         QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n");
    };
    const QString safari = desktopFile("safari.desktop", "Safari.app");
    const QString shouting = desktopFile("shout.desktop", "Shout.APP");
    const QString plain = desktopFile("org.example.Notes.desktop", "Notes");
    const QString folder = homePath() + QStringLiteral("/Tools.app");
    QDir().mkpath(folder);

    // An app's label is the launcher's Name with a trailing lower-case ".app" removed. "Shout.APP"
    // keeps its suffix, and so does a folder named Tools.app, whose label is its last path part
    // even with a trailing slash. Widgets and the Trash have fixed names, and spacers and
    // separators have no label.
    const struct {
        DockEntry::Content content;
        std::optional<QString> label;
    } rows[] = {
        {DockEntry::Content::app(safari, true), QStringLiteral("Safari")},
        {DockEntry::Content::app(shouting, false), QStringLiteral("Shout.APP")},
        {DockEntry::Content::app(plain, true), QStringLiteral("Notes")},
        {DockEntry::Content::folder(folder, StackSort::name), QStringLiteral("Tools.app")},
        {DockEntry::Content::folder(homePath() + QStringLiteral("/Tools.app/"), StackSort::name),
         QStringLiteral("Tools.app")},
        {DockEntry::Content::widget(WidgetKind::nowPlaying), QStringLiteral("Now Playing")},
        {DockEntry::Content::trash(), QStringLiteral("Trash")},
        {DockEntry::Content::spacer(20), std::nullopt},
        {DockEntry::Content::separator(), std::nullopt},
    };
    for (const auto& row : rows) {
        DockEntry entry;
        entry.content = row.content;
        // An app's name comes from its launcher, read on a worker when first asked for.
        (void)QTest::qWaitFor([&] { return entry.label() == row.label; }, 5000);
        EXPECT_EQ(entry.label(), row.label) << row.label.value_or(QStringLiteral("<none>")).toStdString();
    }
}
