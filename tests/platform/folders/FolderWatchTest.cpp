// The kernel's reports of changed folders, on real folders: which changes are reported, what is
// watched in place of a missing folder, arrivals by name, folders no longer watched, and mounts.
#include "platform/folders/FolderWatch.h"

#include "StallingFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

using Coverage = FolderWatch::Coverage;

class FolderWatchTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_root.path() + u'/' + name; }
    static void write(const QString& file, const QByteArray& contents = "x")
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    // Waits for the next report of `folder`, passing over reports of others.
    bool reported(QSignalSpy& spy, const QString& folder)
    {
        return QTest::qWaitFor(
            [&] {
                while (!spy.isEmpty()) {
                    if (spy.takeFirst().value(0).toString() == folder)
                        return true;
                }
                return false;
            },
            5000);
    }

    QTemporaryDir m_root;
    FolderWatch m_watch;
};

TEST_F(FolderWatchTest, EveryKindOfChangeOfAnEntryIsReported)
{
    const QString folder = path(QStringLiteral("watched"));
    ASSERT_TRUE(QDir().mkpath(folder));
    write(folder + QStringLiteral("/existing"));
    write(path(QStringLiteral("outside")));
    const FolderWatch::Added added = m_watch.registrar().add(folder);
    EXPECT_EQ(added.coverage, Coverage::full);
    EXPECT_EQ(added.watched, folder);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"made", [&] { write(folder + QStringLiteral("/new")); }},
        {"written again", [&] { write(folder + QStringLiteral("/existing"), "longer"); }},
        {"attributes changed",
         [&] { ::chmod(QFile::encodeName(folder + QStringLiteral("/existing")).constData(), 0600); }},
        {"moved in", [&] { QFile::rename(path(QStringLiteral("outside")), folder + QStringLiteral("/inside")); }},
        {"moved out", [&] { QFile::rename(folder + QStringLiteral("/inside"), path(QStringLiteral("outside"))); }},
        {"removed", [&] { QFile::remove(folder + QStringLiteral("/new")); }},
        {"a folder made", [&] { QDir().mkdir(folder + QStringLiteral("/sub")); }},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(&m_watch, &FolderWatch::changed);
        c.change();
        EXPECT_TRUE(reported(spy, folder)) << c.name;
    }
}

// A stack of a folder not made yet, or a Trash before anything was ever trashed: the nearest
// folder above is watched, so that the folder's arrival is seen.
TEST_F(FolderWatchTest, AMissingFolderIsWatchedFromTheNearestFolderAbove)
{
    const QString wanted = path(QStringLiteral("a/b/files"));
    const FolderWatch::Added added = m_watch.registrar().add(wanted);
    EXPECT_EQ(added.coverage, Coverage::ancestor);
    EXPECT_EQ(added.watched, m_root.path());

    QSignalSpy spy(&m_watch, &FolderWatch::changed);
    ASSERT_TRUE(QDir().mkpath(wanted));
    EXPECT_TRUE(reported(spy, m_root.path()));

    EXPECT_EQ(m_watch.registrar().add(wanted).coverage, Coverage::full);

    // Something other than a folder in the way: watched from above, but what is read through
    // it is not reported.
    write(path(QStringLiteral("plain")));
    const FolderWatch::Added blocked = m_watch.registrar().add(path(QStringLiteral("plain")));
    EXPECT_EQ(blocked.coverage, Coverage::partial);
    EXPECT_EQ(blocked.watched, m_root.path());
}

TEST_F(FolderWatchTest, AFolderWatchedForNamesReportsOnlyTheirArrival)
{
    const QString root = path(QStringLiteral("mount"));
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(root) && QDir().mkpath(other));
    EXPECT_EQ(m_watch.registrar().addForNames(root, {QStringLiteral(".Trash-1000")}).coverage, Coverage::full);
    m_watch.registrar().add(other);

    QSignalSpy spy(&m_watch, &FolderWatch::changed);
    write(root + QStringLiteral("/unrelated"));
    QDir().mkdir(root + QStringLiteral("/.Trash"));
    // Reports keep their order: once the other folder's is in, any of the root's would be too.
    write(other + QStringLiteral("/sentinel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    for (const QList<QVariant>& report : std::as_const(spy))
        EXPECT_EQ(report.value(0).toString(), other);

    spy.clear();
    QDir().mkdir(root + QStringLiteral("/.Trash-1000"));
    EXPECT_TRUE(reported(spy, root));
}

TEST_F(FolderWatchTest, FoldersLeftOutAreNoLongerReported)
{
    const QString dropped = path(QStringLiteral("dropped"));
    const QString kept = path(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(dropped) && QDir().mkpath(kept));
    m_watch.registrar().add(dropped);
    m_watch.registrar().add(kept);
    EXPECT_EQ(m_watch.watched().size(), 2);

    m_watch.keepOnly({kept});
    EXPECT_EQ(m_watch.watched(), QStringList{kept});
    QSignalSpy spy(&m_watch, &FolderWatch::changed);
    write(dropped + QStringLiteral("/file"));
    write(kept + QStringLiteral("/file"));
    const auto reports = [&] {
        QStringList folders;
        for (const QList<QVariant>& report : std::as_const(spy))
            folders.append(report.value(0).toString());
        return folders;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports().contains(kept); }, 5000));
    EXPECT_FALSE(reports().contains(dropped));
}

// A mount coming or going is a change of the folders it lands on, lies above or is an entry of,
// however their paths are spelled; one anywhere else (another program's file system, an AppImage
// started) is a change of none of them, though it is still told of as a mount.
TEST_F(FolderWatchTest, AMountIsAChangeOfTheFoldersItTouchesAlone)
{
    if (const QString why = test::ScriptedFileSystem::unavailable(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const QString point = path(QStringLiteral("parent/point"));
    const QString beside = path(QStringLiteral("beside"));
    const QString throughLink = path(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(point) && QDir().mkpath(beside));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("parent")), throughLink));
    for (const QString& folder : {point, beside, throughLink})
        m_watch.registrar().add(folder);

    QSignalSpy spy(&m_watch, &FolderWatch::changed);
    QSignalSpy mounts(&m_watch, &FolderWatch::mountsChanged);
    const auto reports = [&] {
        QStringList folders;
        for (const QList<QVariant>& report : std::as_const(spy))
            folders.append(report.value(0).toString());
        return folders;
    };
    const auto expectTouchedAlone = [&](const char* what) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return reports().contains(point) && reports().contains(throughLink); }, 5000))
            << what << ": " << qPrintable(reports().join(u' '));
        EXPECT_FALSE(reports().contains(beside)) << what;
        EXPECT_GE(mounts.count(), 1) << what;
        spy.clear();
        mounts.clear();
    };
    {
        test::StallingFileSystem mount(point);
        ASSERT_TRUE(mount.mount());
        expectTouchedAlone("mounted");
    }
    expectTouchedAlone("unmounted");
}

// A worker stuck on a stalled mount may finish after the watch has gone.
TEST_F(FolderWatchTest, ARegistrarOutlivingItsWatchAddsHarmlessly)
{
    std::optional<FolderWatch::Registrar> registrar;
    {
        FolderWatch watch;
        registrar = watch.registrar();
    }
    const FolderWatch::Added added = registrar->add(m_root.path());
    EXPECT_EQ(added.watched, m_root.path());
}

// Watches taken together keep every folder they watch, an ancestor included, and are partial as
// soon as one of them is, whether or not it watches a folder.
TEST(FolderWatchWatches, KeepWhatIsWatchedAndTellWhetherAnyMayMissAChange)
{
    const FolderWatch::Added home{Coverage::full, QStringLiteral("/home/a")};
    const FolderWatch::Added above{Coverage::ancestor, QStringLiteral("/media")};
    const FolderWatch::Added network{Coverage::partial, QStringLiteral("/net/share")};
    const FolderWatch::Added none;
    const struct {
        const char* name;
        QList<FolderWatch::Added> added;
        QStringList folders;
        bool partial;
    } cases[] = {
        {"no watch", {}, {}, false},
        {"full and ancestor", {home, above}, {home.watched, above.watched}, false},
        {"a partial watch keeps its folder", {home, network}, {home.watched, network.watched}, true},
        {"a watch of no use", {none}, {}, true},
        {"partial stays once seen", {none, home, above}, {home.watched, above.watched}, true},
    };
    for (const auto& c : cases) {
        FolderWatch::Watches watches;
        for (const FolderWatch::Added& added : c.added)
            watches.add(added);
        EXPECT_EQ(watches.folders, c.folders) << c.name;
        EXPECT_EQ(watches.partial, c.partial) << c.name;
    }
}

} // namespace
} // namespace orvik::platform
