/*
 * Tests an inbox that gathers badge announcements from senders and hands them over in batches
 * through take(), which empties it. announce, senderLeft and launcherOwnerChanged return true only
 * when the inbox goes from holding nothing to holding something, so the taker is woken once per
 * batch. Announcements wait merged by sender and app, ordered by their latest arrival. The inbox
 * is bounded by LauncherEntries' limits, and it can be filled on one thread while it is taken on
 * another.
 */
#include "system/LauncherEntryInbox.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <thread>

namespace orvik {
namespace {

const QString kA = QStringLiteral(":1.7");
const QString kB = QStringLiteral(":1.8");
const QString kFoo = QStringLiteral("application://foo.desktop");
const QString kBar = QStringLiteral("application://bar.desktop");

using Change = LauncherEntries::Change;
using Announcement = LauncherEntryInbox::Announcement;

TEST(LauncherEntryInboxTest, WakesOnlyWhenItStopsBeingEmpty) {
    LauncherEntryInbox inbox;
    // A progress value alone carries nothing a badge shows, so the call keeps nothing and returns
    // false.
    EXPECT_FALSE(inbox.announce(kA, kFoo, {{"progress", 0.5}})) << "nothing a badge shows: not kept";
    EXPECT_FALSE(inbox.announce(kA, QStringLiteral("file:///foo.desktop"), {{"count", 1}}));
    // An empty sender name is refused as well, so after these three calls take() finds nothing.
    EXPECT_FALSE(inbox.announce(QString(), kFoo, {{"count", 1}}));
    EXPECT_TRUE(inbox.take().announcements.isEmpty());

    // The first kept announcement makes the inbox non-empty, which is the only case that returns
    // true.
    EXPECT_TRUE(inbox.announce(kA, kFoo, {{"count", 1}}));
    // While news already waits, nothing wakes, not even news from a different sender.
    EXPECT_FALSE(inbox.announce(kB, kFoo, {{"count", 2}}));
    // The inbox still holds the two announcements, so this departure adds no wake-up, whoever the
    // sender is.
    EXPECT_FALSE(inbox.senderLeft(QStringLiteral(":1.99")));
    EXPECT_FALSE(inbox.launcherOwnerChanged(kA));
    inbox.take();
    // After take() the inbox was empty, so a departure alone is news and wakes the taker.
    EXPECT_TRUE(inbox.senderLeft(kA));
    inbox.take();
    // The owner is optional, so an empty name is a value of its own, and reporting it wakes the
    // taker.
    EXPECT_TRUE(inbox.launcherOwnerChanged(QString()));
    const LauncherEntryInbox::Batch batch = inbox.take();
    EXPECT_EQ(batch.launcherOwner, QString());
    // The owner change is handed over once; the next batch holds no owner at all.
    EXPECT_FALSE(inbox.take().launcherOwner) << "told once";
}

TEST(LauncherEntryInboxTest, MergesWhatWaitsAndKeepsTheOrderOfTheLatestAnnouncements) {
    LauncherEntryInbox inbox;
    inbox.announce(kA, kFoo, {{"count", qint64(3)}});
    inbox.announce(kB, kFoo, {{"count", qint64(9)}, {"count-visible", true}});
    inbox.announce(kA, kBar, {{"count-visible", true}});
    // Later parts on top of earlier ones; a value of the wrong type takes nothing away.
    inbox.announce(kA, kFoo, {{"count-visible", true}});
    inbox.announce(kA, kFoo, {{"count", QStringLiteral("999")}, {"count-visible", QStringLiteral("no")}});
    const LauncherEntryInbox::Batch batch = inbox.take();
    // Announcements are keyed by sender and app, so kB's kFoo stays apart. kA/kFoo merges count 3
    // with visible true and moves behind kA/kBar because it arrived last. The string-typed values
    // change nothing.
    EXPECT_EQ(batch.announcements, (QList<Announcement>{
                                       {kB, kFoo, Change{qint64(9), true}},
                                       {kA, kBar, Change{std::nullopt, true}},
                                       {kA, kFoo, Change{qint64(3), true}},
                                   }));
    EXPECT_TRUE(batch.departedSenders.isEmpty());
    // take() empties the inbox, so a second call right after finds nothing.
    EXPECT_TRUE(inbox.take().announcements.isEmpty());
}

TEST(LauncherEntryInboxTest, ADepartedSenderLeavesNothingWaiting) {
    LauncherEntryInbox inbox;
    inbox.announce(kA, kFoo, {{"count", qint64(3)}, {"count-visible", true}});
    inbox.announce(kB, kBar, {{"count", qint64(4)}, {"count-visible", true}});
    // The departure drops kA's waiting news and is reported once in departedSenders.
    inbox.senderLeft(kA);
    const LauncherEntryInbox::Batch batch = inbox.take();
    EXPECT_EQ(batch.departedSenders, QStringList{kA});
    EXPECT_EQ(batch.announcements, (QList<Announcement>{{kB, kBar, Change{qint64(4), true}}}));
}

// The inbox gives room as the table does: a flood of one sender keeps its latest few, and a
// full inbox takes a newcomer's news in place of the oldest news of a sender holding the most.
TEST(LauncherEntryInboxTest, HoldsNoMoreThanTheTableAndLetsEverySenderIn) {
    // Fills the inbox first from one sender and then from many senders, each time beyond the
    // table's limits.
    LauncherEntryInbox inbox;
    const QString flooder = QStringLiteral(":1.77");
    for (int i = 0; i < 2000; ++i)
        inbox.announce(flooder, QStringLiteral("application://app%1.desktop").arg(i), {{"count", i}});
    inbox.announce(kA, kFoo, {{"count", 1}});
    LauncherEntryInbox::Batch batch = inbox.take();
    // The flooder keeps only maxEntriesPerSender announcements, so kA's single one is added on top
    // of that number.
    ASSERT_EQ(batch.announcements.size(), LauncherEntries::maxEntriesPerSender + 1);
    // The kept ones are the latest: app indices 2000 - maxEntriesPerSender through 1999.
    EXPECT_EQ(batch.announcements.first().appUri,
              QStringLiteral("application://app%1.desktop").arg(2000 - LauncherEntries::maxEntriesPerSender));
    // count-visible was never announced, so it stays nullopt rather than false.
    EXPECT_EQ(batch.announcements.last(), (Announcement{kA, kFoo, Change{1, std::nullopt}}));

    // There are maxEntries + 10 senders with one entry each, so every sender ties for holding the
    // most.
    for (int i = 0; i < LauncherEntries::maxEntries + 10; ++i)
        inbox.announce(QStringLiteral(":1.%1").arg(1000 + i), kFoo, {{"count", i}});
    // One already waiting still takes news.
    inbox.announce(QStringLiteral(":1.1500"), kFoo, {{"count-visible", true}});
    batch = inbox.take();
    // The inbox is capped at maxEntries, so ten announcements had to give way.
    ASSERT_EQ(batch.announcements.size(), LauncherEntries::maxEntries);
    // The ten oldest, :1.1000 to :1.1009, went first, so :1.1010 now leads the batch.
    EXPECT_EQ(batch.announcements.first().sender, QStringLiteral(":1.1010")) << "the oldest gave way";
    // :1.1500 is i = 500, so its count 500 merges with visible true, and it moves to the end.
    EXPECT_EQ(batch.announcements.last(), (Announcement{QStringLiteral(":1.1500"), kFoo, Change{500, true}}));
}

// A sender on another thread and a taker on this one: every announcement is taken exactly once,
// and whatever the interleaving, the last batch that holds the app has the latest count.
TEST(LauncherEntryInboxTest, NothingIsLostBetweenTheThreads) {
    LauncherEntryInbox inbox;
    constexpr int announcements = 20000;
    // The sender thread announces counts 1 to 20000 for one key, then marks its end with a
    // departure. kB never announced anything, yet its departure is still reported.
    std::thread sender([&] {
        for (int i = 1; i <= announcements; ++i)
            inbox.announce(kA, kFoo, {{"count", i}});
        inbox.senderLeft(kB);
    });
    qint64 latest = 0;
    bool departed = false;
    // The loop takes batches until one reports the departure. The departure is queued after the
    // last announcement on the same thread, so every count has been taken by then.
    while (!departed) {
        const LauncherEntryInbox::Batch batch = inbox.take();
        for (const Announcement& announcement : batch.announcements) {
            ASSERT_TRUE(announcement.change.count);
            // Merging keeps only the latest count for the key. Batches may therefore skip values,
            // but counts only grow and never repeat.
            EXPECT_GT(*announcement.change.count, latest);
            latest = *announcement.change.count;
        }
        departed = !batch.departedSenders.isEmpty();
    }
    sender.join();
    EXPECT_EQ(latest, announcements);
}

} // namespace
} // namespace orvik
