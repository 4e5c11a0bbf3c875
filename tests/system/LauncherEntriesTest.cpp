/*
 * Tests a table of badge entries keyed by sender and app URI. The table is fed partial property
 * maps through update and shares a fake clock that drives a per-sender rate window. Each
 * announcement merges into what that sender last said for that app. A label shows only when the
 * merged count is a visible, positive integer. The tests also cover the desktop-id parser, the
 * order of entries, the removal of a departing sender's entries, the per-sender and total size
 * limits, and drops by predicate.
 */
#include "system/LauncherEntries.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

namespace orvik {
namespace {

const QString kSender = QStringLiteral(":1.42");
const QString kFoo = QStringLiteral("application://foo.desktop");

// The table shares m_clock, so advance() both releases announcements held by the rate window and
// spaces later announcements apart.
class LauncherEntriesTest : public ::testing::Test {
protected:
    // The badge text of each entry, as "<sender> <uri> <label>".
    QStringList labels() const {
        QStringList result;
        // The order follows entries(), which puts the sender and app announced most recently last.
        for (const LauncherEntries::Entry& entry : m_entries.entries())
            result << entry.sender + u' ' + entry.appUri + u' ' + entry.badgeLabel();
        return result;
    }
    QString labelOf(const QString& sender, const QString& uri) const {
        for (const LauncherEntries::Entry& entry : m_entries.entries()) {
            if (entry.sender == sender && entry.appUri == uri)
                return entry.badgeLabel();
        }
        return QStringLiteral("<none>");
    }

    test::FakeClock m_clock;
    LauncherEntries m_entries{m_clock};
};

TEST(LauncherEntriesDesktopId, TakesOnlyPlainDesktopIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"application://foo.desktop", "foo.desktop"},
        {"application://org.gnome.Nautilus.desktop", "org.gnome.Nautilus.desktop"},
        {"application://foo", "foo.desktop"},
        {"application://", ""},
        {"application://.desktop", ""},
        {"application://../x.desktop", ""},
        {"application://a/b.desktop", ""},
        {"file:///usr/share/applications/foo.desktop", ""},
        {"foo.desktop", ""},
    };
    for (const auto& [uri, id] : cases)
        EXPECT_EQ(LauncherEntries::desktopIdOf(QString::fromUtf8(uri)), QString::fromUtf8(id)) << uri;
}

TEST_F(LauncherEntriesTest, AnnouncementsArePartialAndMergeIntoWhatTheSenderSaid) {
    // A count alone creates the entry, but its label stays empty until a later announcement makes
    // the count visible; the two merge.
    m_entries.update(kSender, kFoo, {{"count", qint64(3)}});
    EXPECT_EQ(labelOf(kSender, kFoo), QString()); // not shown yet
    m_entries.update(kSender, kFoo, {{"count-visible", true}, {"progress", 0.5}});
    EXPECT_EQ(labelOf(kSender, kFoo), QStringLiteral("3"));
    // A second apart, each announcement is taken at once instead of being held by the per-sender
    // window.
    m_clock.advance(1000);
    m_entries.update(kSender, kFoo, {{"count", qint64(12)}});
    EXPECT_EQ(labelOf(kSender, kFoo), QStringLiteral("12"));
    m_entries.update(kSender, kFoo, {{"count", qint64(0)}});
    EXPECT_EQ(labelOf(kSender, kFoo), QString()); // zero shows nothing
    m_clock.advance(1000);
    m_entries.update(kSender, kFoo, {{"count", qint64(-4)}});
    EXPECT_EQ(labelOf(kSender, kFoo), QString());
    // Visibility set to false hides even a positive count in the same announcement.
    m_entries.update(kSender, kFoo, {{"count", qint64(7)}, {"count-visible", false}});
    EXPECT_EQ(labelOf(kSender, kFoo), QString());
    // Announcements with nothing a badge shows create no entry.
    m_entries.update(kSender, QStringLiteral("application://bar.desktop"), {{"urgent", true}});
    // An announcement with neither a count nor a visibility, such as urgent alone, adds no entry.
    EXPECT_EQ(m_entries.entries().size(), 1);
}

TEST_F(LauncherEntriesTest, OnlyIntegerCountsAreTaken) {
    // Each case starts from a visible count of 4. Integers of every width are taken. A double, a
    // string, a Boolean and a quint64 too large for qint64 are each ignored, so the label stays
    // "4".
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(qint64(5)), "5"},
        {QVariant(int(6)), "6"},
        {QVariant(uint(7)), "7"},
        {QVariant(quint64(8)), "8"},
        {QVariant::fromValue(short(9)), "9"},
        {QVariant::fromValue(uchar(10)), "10"},
        {QVariant(11.0), "4"},
        {QVariant(QStringLiteral("99+")), "4"},
        {QVariant(true), "4"},
        {QVariant(std::numeric_limits<quint64>::max()), "4"},
    };
    for (const auto& [count, expected] : cases) {
        // Clearing the table and advancing the clock start each case fresh, so the replacing
        // announcement is never held by the window.
        m_entries.clear();
        m_entries.update(kSender, kFoo, {{"count", qint64(4)}, {"count-visible", true}});
        m_clock.advance(1000);
        m_entries.update(kSender, kFoo, {{"count", count}});
        EXPECT_EQ(labelOf(kSender, kFoo), QString::fromUtf8(expected)) << count.typeName();
    }
    m_entries.update(kSender, kFoo, {{"count-visible", QStringLiteral("yes")}});
    m_entries.update(kSender, kFoo, {{"count-visible", 0}});
    EXPECT_EQ(labelOf(kSender, kFoo), QStringLiteral("4")); // a visibility that is no Boolean is ignored
}

TEST_F(LauncherEntriesTest, ASenderThatLeavesTakesItsEntriesAlong) {
    const QString other = QStringLiteral(":1.77");
    m_entries.update(kSender, kFoo, {{"count", 1}, {"count-visible", true}});
    m_entries.update(kSender, QStringLiteral("application://bar.desktop"),
                     {{"count", 2}, {"count-visible", true}});
    m_entries.update(other, kFoo, {{"count", 3}, {"count-visible", true}});

    // Both of kSender's entries go, while the other sender's entry for the same app stays.
    m_entries.senderLeft(kSender);
    EXPECT_EQ(labels(), QStringList({":1.77 application://foo.desktop 3"}));
}

TEST_F(LauncherEntriesTest, TheLatestAnnouncementComesLast) {
    const QString other = QStringLiteral(":1.77");
    m_entries.update(kSender, kFoo, {{"count", 1}, {"count-visible", true}});
    m_entries.update(other, kFoo, {{"count", 2}, {"count-visible", true}});
    // kSender announcing again after the other sender moves kSender's entry last, even though the
    // other sender's entry was added after it.
    m_clock.advance(500);
    m_entries.update(kSender, kFoo, {{"count", 5}});
    EXPECT_EQ(labels(),
              QStringList({":1.77 application://foo.desktop 2", ":1.42 application://foo.desktop 5"}));
}

TEST_F(LauncherEntriesTest, AFloodFromOneSenderIsMergedAndTakenAtTheEndOfItsWindow) {
    // The visibility announcement uses one of the window's slots, so the label shows
    // updatesPerWindow - 1 while later counts wait.
    m_entries.update(kSender, kFoo, {{"count-visible", true}});
    for (int count = 1; count <= 20; ++count)
        m_entries.update(kSender, kFoo, {{"count", count}});
    // The first few within 100 ms are taken; the rest wait.
    EXPECT_EQ(labelOf(kSender, kFoo), QString::number(LauncherEntries::updatesPerWindow - 1));
    // Another app of the same sender is not held back.
    m_entries.update(kSender, QStringLiteral("application://bar.desktop"),
                     {{"count", 1}, {"count-visible", true}});
    // The window is kept per sender and app, so another app of the same sender shows its count at
    // once.
    EXPECT_EQ(labelOf(kSender, QStringLiteral("application://bar.desktop")), QStringLiteral("1"));

    // Held announcements are merged and released only when windowMs has fully passed, so the last
    // count, 20, wins.
    m_clock.advance(LauncherEntries::windowMs - 1);
    EXPECT_EQ(labelOf(kSender, kFoo), QString::number(LauncherEntries::updatesPerWindow - 1));
    m_clock.advance(1);
    EXPECT_EQ(labelOf(kSender, kFoo), QStringLiteral("20"));

    // A later, calm announcement is taken at once.
    m_clock.advance(1000);
    m_entries.update(kSender, kFoo, {{"count", 21}});
    EXPECT_EQ(labelOf(kSender, kFoo), QStringLiteral("21"));

    // What waits is dropped when the sender leaves.
    for (int count = 30; count <= 40; ++count)
        m_entries.update(kSender, kFoo, {{"count", count}});
    // When the sender leaves, its held announcements are dropped, so they cannot bring the entry
    // back when the window ends.
    m_entries.senderLeft(kSender);
    m_clock.advance(LauncherEntries::windowMs);
    EXPECT_TRUE(m_entries.entries().isEmpty());
}

// One peer announcing for thousands of made-up apps: it keeps its latest few, every other
// sender still gets its entries in, and the table never grows without end.
TEST_F(LauncherEntriesTest, OneSenderNeverTakesTheRoomOfTheOthers) {
    const auto app = [](int i) { return QStringLiteral("application://app%1.desktop").arg(i); };
    const auto sender = [](int i) { return QStringLiteral(":1.%1").arg(100 + i); };
    const auto countOf = [&](const QString& who) {
        int count = 0;
        for (const LauncherEntries::Entry& entry : m_entries.entries())
            count += entry.sender == who ? 1 : 0;
        return count;
    };

    for (int i = 0; i < 2000; ++i)
        m_entries.update(kSender, app(i), {{"count", 1}, {"count-visible", true}});
    m_clock.advance(LauncherEntries::windowMs);
    // After 2000 announcements from one sender, only its latest maxEntriesPerSender apps remain,
    // so the kept apps are app(2000 - max) to app(1999).
    EXPECT_EQ(countOf(kSender), LauncherEntries::maxEntriesPerSender);
    // Its oldest went first.
    EXPECT_EQ(labelOf(kSender, app(1999)), QStringLiteral("1"));
    EXPECT_EQ(labelOf(kSender, app(1999 - LauncherEntries::maxEntriesPerSender)), QStringLiteral("<none>"));
    // Announcing an app it holds again keeps that one when the next new one comes.
    const QString kept = app(2000 - LauncherEntries::maxEntriesPerSender);
    // kept is the oldest entry held; announcing it again makes it the newest, so app(5000) pushes
    // out the next oldest entry instead.
    m_entries.update(kSender, kept, {{"count", 2}});
    m_entries.update(kSender, app(5000), {{"count", 1}, {"count-visible", true}});
    EXPECT_EQ(labelOf(kSender, kept), QStringLiteral("2"));

    // Another sender still gets an entry in after kSender's flood.
    m_entries.update(sender(0), kFoo, {{"count", 7}, {"count-visible", true}});
    EXPECT_EQ(labelOf(sender(0), kFoo), QStringLiteral("7"));

    // Many senders at their limit fill the whole table; a newcomer still gets in, in place of
    // the oldest entry of a sender that holds the most.
    for (int s = 1; s <= 20; ++s) {
        for (int i = 0; i < LauncherEntries::maxEntriesPerSender; ++i)
            m_entries.update(sender(s), app(i), {{"count", 1}, {"count-visible", true}});
    }
    m_clock.advance(LauncherEntries::windowMs);
    // The 20 senders at their limit, together with kSender's entries and sender(0)'s entry, fill
    // the table to maxEntries.
    EXPECT_EQ(m_entries.entries().size(), LauncherEntries::maxEntries);
    const QString newcomer = QStringLiteral(":1.999");
    // The newcomer replaces the oldest entry of a sender holding the most entries, so the total
    // stays at maxEntries.
    m_entries.update(newcomer, kFoo, {{"count", 3}, {"count-visible", true}});
    EXPECT_EQ(labelOf(newcomer, kFoo), QStringLiteral("3"));
    EXPECT_EQ(labelOf(sender(0), kFoo), QStringLiteral("7")) << "a sender holding one entry keeps it";
    EXPECT_EQ(m_entries.entries().size(), LauncherEntries::maxEntries);
}

TEST_F(LauncherEntriesTest, EntriesCanBeDroppedByWhatTheyAreFor) {
    m_entries.update(kSender, kFoo, {{"count", 1}, {"count-visible", true}});
    m_entries.update(kSender, QStringLiteral("application://bar.desktop"), {{"count", 2}});
    // The entry for bar remains, with an empty label because its count was never made visible;
    // that is why the expected line ends in a space.
    m_entries.dropIf([](const LauncherEntries::Entry& entry) { return entry.appUri == kFoo; });
    EXPECT_EQ(labels(), QStringList{kSender + QStringLiteral(" application://bar.desktop ")});
    // A dropped app announced again starts afresh.
    m_entries.update(kSender, kFoo, {{"count", 5}});
    // The earlier visibility was dropped along with the entry, so a new count of 5 shows nothing.
    EXPECT_EQ(labelOf(kSender, kFoo), QString());
}

} // namespace
} // namespace orvik
