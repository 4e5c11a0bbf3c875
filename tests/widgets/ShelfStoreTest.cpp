#include "widgets/ShelfStore.h"
#include "FakeSounds.h"
#include "TempHomeTest.h"
#include "platform/files/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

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
    QSignalSpy changes(&store(), &ShelfStore::itemsChanged);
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
        ASSERT_EQ(store().items(), urls({a, b})) << c.name;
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
        EXPECT_EQ(store().items(), urls(c.items)) << c.name;
        EXPECT_EQ(m_defaults->object(QStringLiteral("shelf.items.v1")), c.stored) << c.name;
    }
}

TEST_F(ShelfStoreTest, PruningSavesOnlyWhenSomethingWasGone) {
    seed(QVariantList{a, gone, b});
    QSignalSpy changes(&store(), &ShelfStore::itemsChanged);
    store().pruneMissing();
    EXPECT_EQ(storedPaths(), (QStringList{a, gone, b}));
    EXPECT_EQ(changes.count(), 0);

    QFile::remove(a);
    store().pruneMissing();
    EXPECT_EQ(store().items(), urls({b}));
    EXPECT_EQ(storedPaths(), QStringList{b});
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
} // namespace orvik::test
