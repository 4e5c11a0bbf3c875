#include "platform/DesktopFixtures.h"
#include "QtGTestPrinters.h"

#include "platform/OutsideText.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GioAppCatalog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using orvik::platform::GioAppCatalog;
using orvik::test::DesktopFixtures;

namespace {

class GioAppCatalogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DesktopFixtures::instance(); }
    void SetUp() override { ASSERT_TRUE(catalog.waitForIndex(20000)); }
    DesktopFixtures& fixtures = DesktopFixtures::instance();
    GioAppCatalog catalog;
};

TEST_F(GioAppCatalogTest, ResolvesDesktopIdsByXdgPrecedence) {
    const auto override = catalog.entryForDesktopId("override.desktop");
    ASSERT_TRUE(override);
    EXPECT_EQ(override->path, fixtures.userApps() + "/override.desktop");
    EXPECT_EQ(override->name, "Override User");

    // Hidden=true in a more important folder removes the id altogether.
    EXPECT_FALSE(catalog.entryForDesktopId("masked.desktop"));
    // A TryExec program that is missing means the app isn't installed.
    EXPECT_FALSE(catalog.entryForDesktopId("tryexec.desktop"));
    // Entries that are no application are not apps.
    EXPECT_FALSE(catalog.entryForDesktopId("link.desktop"));
    // Ids of files in subfolders join the folder names with "-".
    const auto konsole = catalog.entryForDesktopId("kde4-konsole.desktop");
    ASSERT_TRUE(konsole);
    EXPECT_EQ(konsole->path, fixtures.systemAApps() + "/kde4/konsole.desktop");
}

// The folders are read on a worker: until the index has arrived, questions are answered from
// nothing, without waiting, and changed() tells when it has. The named pipe and the link to a
// device among the user's launchers are passed over.
TEST_F(GioAppCatalogTest, AnswersFromWhatItKnowsUntilTheIndexArrives) {
    GioAppCatalog fresh;
    QSignalSpy changed(&fresh, &orvik::platform::AppCatalog::changed);
    EXPECT_FALSE(fresh.isIndexed());
    EXPECT_FALSE(fresh.entryForDesktopId("term.desktop"));
    EXPECT_FALSE(fresh.entryForPath(fixtures.systemAApps() + "/term.desktop"));
    EXPECT_TRUE(fresh.applications().isEmpty());
    EXPECT_EQ(fresh.winningPath(fixtures.systemBApps() + "/override.desktop"),
              fixtures.systemBApps() + "/override.desktop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.isIndexed(); }, 20000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fresh.applications(), catalog.applications());
    EXPECT_TRUE(fresh.entryForPath(fixtures.systemAApps() + "/term.desktop"));
    for (const char* id : {"stalled.desktop", "endless.desktop"})
        EXPECT_FALSE(fresh.entryForDesktopId(QString::fromLatin1(id))) << id;
}

TEST_F(GioAppCatalogTest, ReadsTheFieldsMatchingAndLaunchingNeed) {
    const auto term = catalog.entryForDesktopId("term.desktop");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->name, "Terminal");
    EXPECT_EQ(term->iconName, "utilities-terminal");
    EXPECT_EQ(term->startupWMClass, "XTerm");
    EXPECT_EQ(term->execArguments, QStringList{"xterm"});
    EXPECT_FALSE(term->noDisplay);

    const auto helper = catalog.entryForDesktopId("helper.desktop");
    ASSERT_TRUE(helper);
    EXPECT_TRUE(helper->noDisplay);

    const auto env = catalog.entryForDesktopId("env-app.desktop");
    ASSERT_TRUE(env);
    EXPECT_EQ(env->execArguments, (QStringList{"env", "FOO=1", "envapp-bin", "%f"}));
}

TEST_F(GioAppCatalogTest, ListsEachInstalledIdOnceSortedById) {
    const auto apps = catalog.applications();
    QStringList ids;
    for (const auto& app : apps)
        ids.append(app.desktopId);
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(ids, sorted);
    EXPECT_EQ(ids.count("override.desktop"), 1);
    EXPECT_FALSE(ids.contains("masked.desktop"));
    EXPECT_TRUE(ids.contains("xterm.desktop"));
}

TEST_F(GioAppCatalogTest, NormalisesDroppedPathsToTheWinningFile) {
    const struct {
        QString dropped;
        QString expected;
    } cases[] = {
        // A shadowed copy stands for the file that wins.
        {fixtures.systemBApps() + "/override.desktop", fixtures.userApps() + "/override.desktop"},
        {fixtures.systemAApps() + "/override.desktop", fixtures.userApps() + "/override.desktop"},
        // Already the winner, written untidily.
        {fixtures.systemAApps() + "/./kde4//konsole.desktop",
         fixtures.systemAApps() + "/kde4/konsole.desktop"},
        {fixtures.systemAApps() + "/kde4/../term.desktop", fixtures.systemAApps() + "/term.desktop"},
        // Outside the applications folders, or an id that is hidden: the path itself, cleaned.
        {fixtures.elsewhere() + "/dropped.desktop", fixtures.elsewhere() + "/dropped.desktop"},
        {fixtures.elsewhere() + "/sub/../dropped.desktop", fixtures.elsewhere() + "/dropped.desktop"},
        {fixtures.systemAApps() + "/masked.desktop", fixtures.systemAApps() + "/masked.desktop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalog.winningPath(c.dropped), c.expected) << c.dropped.toStdString();
}

TEST_F(GioAppCatalogTest, ParsesEveryFileOnlyOnce) {
    const auto apps = catalog.applications();
    const int afterIndex = catalog.parsedFileCount();
    EXPECT_GE(afterIndex, apps.size());

    // Looking entries up again, by id and by path, reads nothing more.
    for (const auto& app : apps) {
        EXPECT_EQ(catalog.entryForPath(app.path), app);
        EXPECT_EQ(catalog.entryForDesktopId(app.desktopId), app);
        EXPECT_EQ(catalog.winningPath(app.path), app.path);
    }
    EXPECT_EQ(catalog.parsedFileCount(), afterIndex);

    // A file outside the folders is read once, on a worker, when first asked for; changed()
    // tells when it is known.
    QSignalSpy changed(&catalog, &orvik::platform::AppCatalog::changed);
    const QString dropped = fixtures.elsewhere() + "/dropped.desktop";
    EXPECT_FALSE(catalog.entryForPath(dropped));
    EXPECT_FALSE(catalog.entryForPath(fixtures.elsewhere() + "/missing.desktop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 20000));
    const auto first = catalog.entryForPath(dropped);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Dropped");
    EXPECT_EQ(first->desktopId, "dropped.desktop");
    EXPECT_EQ(catalog.entryForPath(dropped), first);
    EXPECT_FALSE(catalog.entryForPath(fixtures.elsewhere() + "/missing.desktop"));
    QTest::qWait(50);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(catalog.parsedFileCount(), afterIndex + 1);
}

// A launcher is being read until it has been, and only then does the catalog say what it is; a
// name of a million characters is read as the bound of every text from outside.
TEST_F(GioAppCatalogTest, ALauncherIsBeingReadUntilItHasBeenAndItsNameIsCut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString launcher = DesktopFixtures::write(
        folder.filePath("long.desktop"),
        "[Desktop Entry]\nType=Application\nName=" + QByteArray(1000000, 'A') + "\nExec=true\n");
    const QString missing = folder.filePath("missing.desktop");
    for (const QString& path : {launcher, missing}) {
        EXPECT_TRUE(catalog.isReading(path));
        EXPECT_FALSE(catalog.entryForPath(path));
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !catalog.isReading(launcher) && !catalog.isReading(missing); }, 20000));
    const auto entry = catalog.entryForPath(launcher);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QString(orvik::platform::outsideTextLimit, QLatin1Char('A')));
    EXPECT_FALSE(catalog.entryForPath(missing));
    EXPECT_FALSE(catalog.isReading(catalog.entryForDesktopId("term.desktop")->path)) << "installed, so read";
}

// Folder stacks ask for the entry of any "*.desktop" among their files, and an unpacked archive
// can hold a named pipe of that name: opening it for reading waits for a writer that never
// comes (here the test would hang until its time-out).
TEST_F(GioAppCatalogTest, ANamedPipeIsNoEntryAndIsNeverOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pipe = folder.filePath("stalled.desktop");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(catalog.entryForPath(pipe));
    EXPECT_EQ(catalog.appInfoForPath(pipe), nullptr);
    // Read for a launch: the answer comes, and it is none.
    bool answered = false;
    catalog.readAppInfo(pipe, [&](GDesktopAppInfo* info) {
        answered = true;
        EXPECT_EQ(info, nullptr);
    });
    EXPECT_FALSE(answered) << "never from within the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    EXPECT_FALSE(catalog.entryForPath(pipe));
}

// An app installed while the dock runs, and one removed: the catalog reads its folders again
// and says so, once for a burst of changes.
TEST_F(GioAppCatalogTest, AppsInstalledOrRemovedMeanwhileAreReadAgain) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.watchedFolders().contains(fixtures.userApps()); }, 20000));
    QSignalSpy changed(&catalog, &orvik::platform::AppCatalog::changed);
    const QString added = fixtures.userApps() + "/added.desktop";
    for (int i = 0; i < 5; ++i)
        DesktopFixtures::write(added, DesktopFixtures::entry("Name=Added " + QByteArray::number(i) + "\nExec=xterm\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.entryForDesktopId("added.desktop").has_value(); }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(catalog.entryForDesktopId("added.desktop")->name, "Added 4");

    QFile::remove(added);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catalog.entryForDesktopId("added.desktop"); }, 20000));
}

TEST_F(GioAppCatalogTest, FindsTheDefaultAppOfAMimeType) {
    EXPECT_EQ(catalog.defaultAppPathForMimeType("audio/mpeg"), fixtures.systemBApps() + "/mpv.desktop");
    EXPECT_EQ(catalog.defaultAppPathForMimeType("application/x-orvik-nothing"), QString());
    EXPECT_EQ(catalog.defaultAppPathForMimeType(QString()), QString());
}

TEST_F(GioAppCatalogTest, ListsTheApplicationFoldersUserFirst) {
    EXPECT_EQ(catalog.applicationFolders(),
              (QStringList{fixtures.userApps(), fixtures.systemAApps(), fixtures.systemBApps()}));
}

} // namespace
