// Apps and icons installed while the dock runs: the catalog reads the new launcher, the icon
// cache looks the tile's stand-in icon up again, and the tile shows the icon, without a restart.
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/view/DockEntryView.h"
#include "model/DockGeometry.h"
#include "platform/Clock.h"
#include "platform/folders/FileKinds.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/themes/IconThemeSetup.h"

#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace orvik {
namespace {

class InstalledAppsTest : public test::TempHomeTest {
protected:
    // The colour in the middle of the app's tile as the dock draws it.
    QColor tileColour(DockEntryView& tiles)
    {
        DockEntry entry;
        entry.id = QStringLiteral("late");
        entry.content = DockEntry::Content::app(appPath(), true);
        const DockSettings settings;
        const QSizeF size = DockGeometry::entrySize(entry, settings, false);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        TileState state;
        tiles.paint(painter, entry, QRectF(QPointF(), size), state, settings);
        painter.end();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool isRed(const QColor& colour)
    {
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    }

    QString appPath() const { return dataHome() + QStringLiteral("/applications/orvik-late.desktop"); }
};

TEST_F(InstalledAppsTest, ALauncherAndItsIconInstalledWhileTheDockRunsShowOnItsTile)
{
    // A FIFO among the launchers is passed over, never opened: the catalog still arrives.
    QDir().mkpath(dataHome() + QStringLiteral("/applications"));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dataHome() + QStringLiteral("/applications/stalled.desktop")).constData(),
                 0600),
        0);

    platform::ensureIconThemeFallbacks();
    platform::GioAppCatalog catalog;
    platform::FileKinds kinds;
    IconCache icons(IconCache::Sources{{}, {}, &catalog, &kinds});
    AnimationDriver driver(platform::Clock::system());
    DockEntryView::Sources sources;
    sources.icons = &icons;
    DockEntryView tiles(sources, driver);
    QSignalSpy repaints(&tiles, &TilePainter::repaintNeeded);

    ASSERT_TRUE(catalog.waitForIndex(20000));
    EXPECT_FALSE(catalog.entryForDesktopId(QStringLiteral("stalled.desktop")).has_value());
    EXPECT_FALSE(isRed(tileColour(tiles))) << "not installed yet: a generic icon";
    EXPECT_EQ(icons.standInCount(), 1);
    // Let the catalog's watches of the data folders be set up before anything is installed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catalog.watchedFolders().isEmpty(); }, 20000));

    // Installed as a package would: the icon into the hicolor theme, then the launcher.
    const QString theme = dataHome() + QStringLiteral("/icons/hicolor");
    QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
    {
        QFile index(theme + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nContext=Applications\nType=Fixed\n");
    }
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(theme + QStringLiteral("/48x48/apps/orvik-late.png")));
    {
        QFile launcher(appPath() + QStringLiteral(".part"));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write("[Desktop Entry]\nType=Application\nName=Late\nExec=true\nIcon=orvik-late\n");
    }
    ASSERT_TRUE(QFile::rename(appPath() + QStringLiteral(".part"), appPath()));

    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.entryForPath(appPath()).has_value(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRed(tileColour(tiles)); }, 20000));
    EXPECT_GT(repaints.count(), 0) << "the dock is told to draw the tile again";
    EXPECT_EQ(catalog.entryForPath(appPath())->name, QStringLiteral("Late"));
}

} // namespace
} // namespace orvik
