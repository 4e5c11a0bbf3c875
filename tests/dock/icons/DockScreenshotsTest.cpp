/*
 * Paints a sample dock onto a gradient backdrop for every background style and indicator style,
 * and saves each as a PNG beside the test binary. The fixture adds six apps to a fake catalog that
 * feeds the icon cache. paintDock lays the tiles out along a plate, decorating some with running
 * indicators, badges and a label, and returns the label's frame. The test checks that each file is
 * saved, is not tiny, and that the label darkens the backdrop.
 */
#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"
#include "dock/icons/TrashIcon.h"
#include "dock/look/BadgeView.h"
#include "dock/look/DockBackground.h"
#include "dock/look/DockLabel.h"
#include "dock/look/DockSeparator.h"
#include "dock/look/RunningIndicator.h"
#include "painting/DockColors.h"

#include "FakeAppCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// A sample dock painted with every decoration, written as PNG files next to the test binary
// (screenshots/dock-<background>-<indicator>[-left].png) so a person can look at them.
class DockScreenshots : public ::testing::Test {
protected:
    // The catalog is the cache's only source, so each icon comes from the app entry's icon name.
    DockScreenshots()
        : cache(IconCache::Sources{{}, {}, &catalog})
    {
        // Each name serves as the desktop file's base name, the display name and the icon name.
        const char* icons[] = {"xterm", "mpv", "gvim", "computer", "input-gaming", "audio-headphones"};
        for (const char* icon : icons) {
            auto& entry = catalog.add(QString::fromLatin1(icon) + ".desktop", QString::fromLatin1(icon));
            entry.iconName = QString::fromLatin1(icon);
            apps << entry.path;
        }
    }

    // Paints the dock; returns the label's frame.
    QRectF paintDock(QPainter& painter, const DockSettings& settings, bool vertical)
    {
        // The icon size is also the tile's extent across the dock.
        const double s = settings.iconSize;
        const double gap = settings.spacing;
        const int tiles = apps.size() + 2; // apps, separator, trash
        // Six app tiles of s, a separator 14 long, a trash tile of s, one gap between each of the
        // eight tiles, and padding at both ends; with s = 48, gap = 4 and padding = 6 this is 288
        // + 14 + 48 + 28 + 12 = 390.
        const double length = apps.size() * s + 14 + s + (tiles - 1) * gap + 2 * settings.padding;
        const double thickness = s + 2 * settings.padding;
        const QPointF origin(40, 70);
        const QRectF plate =
            vertical ? QRectF(origin, QSizeF(thickness, length)) : QRectF(origin, QSizeF(length, thickness));
        DockBackground::paint(painter, plate, settings, vertical, false);
        const DockPosition position = vertical ? DockPosition::left : DockPosition::bottom;
        // Offset from the plate's start along its length; every tile moves it on by its extent
        // plus one gap.
        double along = settings.padding;
        QRectF labelFrame;
        // Captures `along` by reference, so each call places the tile at the current offset, inset
        // by the padding across the dock.
        const auto tileRect = [&](double extent) {
            return vertical ? QRectF(plate.left() + settings.padding, plate.top() + along, s, extent)
                            : QRectF(plate.left() + along, plate.top() + settings.padding, extent, s);
        };
        // Five badges for six apps: the size check below skips the sixth app, and empty strings
        // skip a tile.
        const QStringList badges{QStringLiteral("3"), QString(), QStringLiteral("12"), QString(),
                                 QStringLiteral("1234")};
        for (int i = 0; i < apps.size(); ++i) {
            const QRectF tile = tileRect(s);
            AppIconView::paint(painter, tile, apps[i], settings, cache);
            // Only apps 0, 2 and 4 get a running indicator.
            if (i % 2 == 0) {
                const QColor color = toQColor(settings.indicatorColor);
                RunningIndicator::paint(
                    painter,
                    RunningIndicator::frameFor(tile, settings.indicatorStyle, position, settings.padding),
                    settings.indicatorStyle, color);
            }
            if (i < badges.size() && !badges[i].isEmpty()) {
                BadgeView::paint(painter, BadgeView::frameFor(tile, badges[i], s), badges[i], s);
            }
            // The label goes over the third app only, so its frame is the one returned.
            if (i == 2) {
                labelFrame = DockLabel::frameFor(tile, QStringLiteral("Text Editor"), position);
                DockLabel::paint(painter, labelFrame, QStringLiteral("Text Editor"));
            }
            along += s + gap;
        }
        const QRectF separator = tileRect(14);
        DockSeparator::paint(painter, separator, settings, vertical);
        // Moves past the separator so the trash tile follows it.
        along += 14 + gap;
        TrashIcon::paint(painter, tileRect(s), true, s, cache);
        return labelFrame;
    }

    // Declared before the cache, so it already exists when the cache's initializer takes its
    // address.
    test::FakeAppCatalog catalog;
    IconCache cache;
    QStringList apps;
};

TEST_F(DockScreenshots, EveryBackgroundAndIndicatorStyle)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<BackgroundStyle, const char*> backgrounds[] = {{BackgroundStyle::glass, "glass"},
                                                                   {BackgroundStyle::solid, "solid"},
                                                                   {BackgroundStyle::gradient, "gradient"}};
    const std::pair<IndicatorStyle, const char*> indicators[] = {{IndicatorStyle::dot, "dot"},
                                                                 {IndicatorStyle::line, "line"},
                                                                 {IndicatorStyle::glow, "glow"},
                                                                 {IndicatorStyle::none, "none"}};
    for (const bool vertical : {false, true}) {
        for (const auto& [background, backgroundName] : backgrounds) {
            for (const auto& [indicator, indicatorName] : indicators) {
                // Vertical docks are painted only with the line indicator: twelve horizontal
                // images plus three vertical ones.
                if (vertical && indicator != IndicatorStyle::line) {
                    continue;
                }
                DockSettings settings;
                settings.backgroundStyle = background;
                settings.indicatorStyle = indicator;
                const QSize size = vertical ? QSize(320, 620) : QSize(640, 170);
                // Pixels at twice the logical size with a device pixel ratio of 2, so the painter
                // works in logical units and pixel reads below double their coordinates.
                QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2.0);
                // A wallpaper-like backdrop so translucent plates show.
                QPainter painter(&image);
                QLinearGradient wallpaper(0, 0, size.width(), size.height());
                wallpaper.setColorAt(0, QColor(70, 110, 160));
                wallpaper.setColorAt(1, QColor(190, 140, 110));
                painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), wallpaper);
                const QRectF label = paintDock(painter, settings, vertical);
                painter.end();

                const QString name =
                    QStringLiteral("%1/dock-%2-%3%4.png")
                        .arg(folder, QLatin1String(backgroundName), QLatin1String(indicatorName),
                             vertical ? QStringLiteral("-left") : QString());
                ASSERT_TRUE(image.save(name)) << name.toStdString();
                // A sanity bound showing that more than an empty image was written.
                EXPECT_GT(QFileInfo(name).size(), 10000);
                // The label's capsule darkens the backdrop where it stands.
                const QColor inLabel =
                    image.pixelColor(int(label.left() + 4) * 2, int(label.center().y()) * 2);
                EXPECT_LT(inLabel.lightness(), 90) << name.toStdString();
            }
        }
    }
}

} // namespace
} // namespace orvik
