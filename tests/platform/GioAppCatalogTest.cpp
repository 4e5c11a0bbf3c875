#include "DesktopFixtures.h"
#include "QtGTestPrinters.h"

#include "platform/GioAppCatalog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using orvik::platform::GioAppCatalog;
using orvik::test::DesktopFixtures;

namespace {

class GioAppCatalogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DesktopFixtures::instance(); }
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

// A first start pins a few apps by id before anything needs the whole index; those lookups read
// only the files they name, and answer exactly what the index would.
TEST_F(GioAppCatalogTest, AnIdLookedUpBeforeTheIndexIsTheEntryTheIndexHolds) {
    const auto apps = catalog.applications();
    ASSERT_FALSE(apps.isEmpty());
    for (const auto& app : apps) {
        GioAppCatalog fresh;
        EXPECT_EQ(fresh.entryForDesktopId(app.desktopId), app) << app.desktopId.toStdString();
        EXPECT_EQ(fresh.parsedFileCount(), 0);
    }
    GioAppCatalog fresh;
    for (const char* id : {"masked.desktop", "tryexec.desktop", "link.desktop", "missing.desktop", ""})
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
    EXPECT_EQ(afterIndex, apps.size());

    // Looking entries up again, by id and by path, reads nothing more.
    for (const auto& app : apps) {
        EXPECT_EQ(catalog.entryForPath(app.path), app);
        EXPECT_EQ(catalog.entryForDesktopId(app.desktopId), app);
        EXPECT_EQ(catalog.winningPath(app.path), app.path);
    }
    EXPECT_EQ(catalog.parsedFileCount(), afterIndex);

    // A file outside the folders is read once, on first request.
    const QString dropped = fixtures.elsewhere() + "/dropped.desktop";
    const auto first = catalog.entryForPath(dropped);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Dropped");
    EXPECT_EQ(first->desktopId, "dropped.desktop");
    EXPECT_EQ(catalog.entryForPath(dropped), first);
    EXPECT_FALSE(catalog.entryForPath(fixtures.elsewhere() + "/missing.desktop"));
    EXPECT_FALSE(catalog.entryForPath(fixtures.elsewhere() + "/missing.desktop"));
    EXPECT_EQ(catalog.parsedFileCount(), afterIndex + 1);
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
