#include "widgets/ShelfStore.h"
#include "FakeFileWork.h"
#include "FakeSounds.h"
#include "TempHomeTest.h"
#include "platform/files/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace orvik::test {
namespace {

class ShelfStoreTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        a = writeFile(QStringLiteral("files/a.txt"));
        b = writeFile(QStringLiteral("files/b.txt"));
        c = writeFile(QStringLiteral("files/c.txt"));
        folder = writeFile(QStringLiteral("files/folder/inner")).section(u'/', 0, -2);
        gone = homePath() + QStringLiteral("/files/gone.txt");
    }
    // The store and the defaults go before the home does: the defaults write what they hold
    // when they go, which would otherwise make the home again after it was removed.
    void TearDown() override {
        m_store.reset();
        m_defaults.reset();
        TempHomeTest::TearDown();
    }

    ShelfStore& store() {
        if (!m_store)
            m_store = std::make_unique<ShelfStore>(*m_defaults, m_sounds);
        return *m_store;
    }
    // Whether the files are there is asked on workers; the answers arrive through the event loop.
    ShelfStore& settled() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store().isChecking(); }, 10000));
        return store();
    }
    QStringList storedPaths() const {
        QStringList paths;
        for (const QVariant& path : m_defaults->array(QStringLiteral("shelf.items.v1")))
            paths.append(path.toString());
        return paths;
    }
    void seed(const QVariant& stored) { m_defaults->set(QStringLiteral("shelf.items.v1"), stored); }
    static QList<QUrl> urls(const QStringList& paths) {
        QList<QUrl> list;
        for (const QString& path : paths)
            list.append(QUrl::fromLocalFile(path));
        return list;
    }
    QString a, b, c, folder, gone;
    FakeSounds m_sounds;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<ShelfStore> m_store;
};

TEST_F(ShelfStoreTest, NewFilesGoToTheFrontInTheGivenOrderAndAreKept) {
    QSignalSpy changes(&store(), &ShelfStore::itemsChanged);
    store().add(urls({a, b}));
    EXPECT_EQ(store().items(), urls({a, b}));
    store().add(urls({c}));
    EXPECT_EQ(store().items(), urls({c, a, b}));
    EXPECT_EQ(storedPaths(), (QStringList{c, a, b}));
    EXPECT_EQ(m_sounds.played(), (QStringList{QStringLiteral("Pop"), QStringLiteral("Pop")}));
    EXPECT_EQ(changes.count(), 2);

    // A new run reads them back from the defaults file.
    m_defaults->flush();
    platform::Defaults reread(configHome() + QStringLiteral("/orvik"));
    ShelfStore reloaded(reread, m_sounds);
    EXPECT_EQ(reloaded.items(), urls({c, a, b}));
}

TEST_F(ShelfStoreTest, FilesAlreadyThereAreNotAddedAgain) {
    seed(QVariantList{a, gone});
    const QString dir = QDir(a).absolutePath().section(u'/', 0, -2);
    const QList<QUrl> drops[] = {
        urls({a}),
        urls({dir + QStringLiteral("/./a.txt")}),
        urls({dir + QStringLiteral("/../files/a.txt")}),
        {},
        {QUrl(QStringLiteral("https://example.org/a.txt"))},
    };
    QSignalSpy changes(&settled(), &ShelfStore::itemsChanged);
    for (const QList<QUrl>& drop : drops)
        store().add(drop);
    EXPECT_EQ(store().items(), urls({a}));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(m_sounds.played().isEmpty());
    // Nothing saved: the stale entry of the last run is still in the defaults.
    EXPECT_EQ(storedPaths(), (QStringList{a, gone}));

    store().add(urls({a, b}));
    EXPECT_EQ(store().items(), urls({b, a}));
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("Pop")});
}

// A file named twice in one drop (also under another spelling) goes on the shelf once.
TEST_F(ShelfStoreTest, RepeatsWithinOneDropAreAddedOnce) {
    store().add(urls({a}));
    const QString dir = QDir(b).absolutePath().section(u'/', 0, -2);
    store().add(urls({b, b, dir + QStringLiteral("/./b.txt"), c, dir + QStringLiteral("/x/../c.txt")}));
    EXPECT_EQ(store().items(), urls({b, c, a}));
    EXPECT_EQ(storedPaths(), (QStringList{b, c, a}));

    store().remove(QUrl::fromLocalFile(b));
    EXPECT_EQ(store().items(), urls({c, a}));
}

TEST_F(ShelfStoreTest, RemovingAndClearingAlwaysSave) {
    struct Case {
        const char* name;
        std::function<void(ShelfStore&)> act;
        QStringList items;
    };
    const QString dir = QDir(a).absolutePath().section(u'/', 0, -2);
    const Case cases[] = {
        {"remove a file not on the shelf", [&](ShelfStore& s) { s.remove(QUrl::fromLocalFile(c)); }, {a, b}},
        {"remove under another spelling",
         [&](ShelfStore& s) { s.remove(QUrl::fromLocalFile(dir + QStringLiteral("/./a.txt"))); },
         {b}},
        {"remove several",
         [&](ShelfStore& s) {
             s.removeItems(urls({b, c, a}));
         },
         {}},
        {"remove none", [&](ShelfStore& s) { s.removeItems({}); }, {a, b}},
        {"clear", [&](ShelfStore& s) { s.clear(); }, {}},
    };
    for (const Case& c : cases) {
        seed(QVariantList{a, gone, b});
        m_store.reset();
        ASSERT_EQ(settled().items(), urls({a, b})) << c.name;
        c.act(store());
        EXPECT_EQ(store().items(), urls(c.items)) << c.name;
        EXPECT_EQ(storedPaths(), c.items) << c.name;
    }

    // An empty shelf is stored as an empty array, never as a missing key.
    m_store.reset();
    m_defaults->remove(QStringLiteral("shelf.items.v1"));
    store().clear();
    const QVariant stored = m_defaults->object(QStringLiteral("shelf.items.v1"));
    EXPECT_EQ(stored.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(stored.toList().isEmpty());
}

TEST_F(ShelfStoreTest, LoadingKeepsExistingPathsAndWritesNothing) {
    struct Case {
        const char* name;
        QVariant stored;
        QStringList items;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), {}},
        {"not an array", QVariant(a), {}},
        {"not all paths", QVariantList{a, 7}, {}},
        {"files, a folder and a deleted file", QVariantList{gone, folder, a}, {folder, a}},
    };
    for (const Case& c : cases) {
        seed(c.stored);
        m_store.reset();
        EXPECT_EQ(settled().items(), urls(c.items)) << c.name;
        EXPECT_EQ(m_defaults->object(QStringLiteral("shelf.items.v1")), c.stored) << c.name;
    }
}

TEST_F(ShelfStoreTest, PruningSavesOnlyWhenSomethingWasGone) {
    seed(QVariantList{a, gone, b});
    QSignalSpy changes(&settled(), &ShelfStore::itemsChanged);
    store().pruneMissing();
    settled();
    EXPECT_EQ(storedPaths(), (QStringList{a, gone, b}));
    EXPECT_EQ(changes.count(), 0);

    QFile::remove(a);
    store().pruneMissing();
    EXPECT_EQ(settled().items(), urls({b}));
    EXPECT_EQ(storedPaths(), QStringList{b});
    EXPECT_EQ(changes.count(), 1);
}

// A shelf file on a mount that does not answer never holds the store up: the stored list is
// shown at once, a file found gone goes when the answer comes, and one that gets no answer is
// kept and said to be unreachable until it does.
TEST_F(ShelfStoreTest, FilesAreCheckedOffTheGuiThreadAndOneWithoutAnswerIsKeptAsUnreachable) {
    using Availability = ShelfStore::Availability;
    using Presence = platform::FileWork::Presence;
    FakeFileWork work;
    const QString dead = QStringLiteral("/mnt/dead/report.pdf");
    seed(QVariantList{a, dead, gone, b});
    ShelfStore shelf(*m_defaults, m_sounds, work);
    QSignalSpy availability(&shelf, &ShelfStore::availabilityChanged);
    EXPECT_EQ(shelf.items(), urls({a, dead, gone, b}));
    EXPECT_EQ(shelf.availability(QUrl::fromLocalFile(dead)), Availability::checking);

    const auto answer = [&](const QString& path) -> std::optional<Presence> {
        if (path == dead)
            return std::nullopt;
        if (path == gone)
            return Presence{false, false};
        return Presence{true, path == b};
    };
    work.answerPresence(answer);
    EXPECT_EQ(shelf.items(), urls({a, dead, b}));
    EXPECT_EQ(storedPaths(), (QStringList{a, dead, gone, b})) << "loading writes nothing back";
    EXPECT_EQ(shelf.availability(QUrl::fromLocalFile(a)), Availability::present);
    EXPECT_EQ(shelf.availability(QUrl::fromLocalFile(b)), Availability::presentOnStallingMount);
    EXPECT_EQ(shelf.availability(QUrl::fromLocalFile(dead)), Availability::checking);

    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shelf.availability(QUrl::fromLocalFile(dead)) == Availability::unreachable; }, 10000));
    EXPECT_GE(waited.elapsed(), ShelfStore::unreachableAfterMs - 100);
    EXPECT_GE(availability.count(), 2);

    // Pruned again while the answer is still out: it is not asked twice, and its drop is saved
    // once it is known to be gone.
    shelf.pruneMissing();
    EXPECT_EQ(work.presenceAsked().count(dead), 1);
    work.answerPresence([&](const QString& path) {
        return path == dead ? std::optional<Presence>(Presence{false, true}) : answer(path);
    });
    EXPECT_EQ(shelf.items(), urls({a, b}));
    EXPECT_EQ(storedPaths(), (QStringList{a, b}));
    EXPECT_FALSE(shelf.isChecking());
}

} // namespace
} // namespace orvik::test
