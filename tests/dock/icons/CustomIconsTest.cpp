// The one rule for a chosen custom icon: the open panel offers a format exactly when the dock
// draws it, a chosen file is taken exactly when the icon cache then draws it, and anything else
// is refused with a beep.
#include "dock/icons/CustomIcons.h"
#include "dock/icons/IconCache.h"

#include "LargePictures.h"
#include "PngBytes.h"
#include "StoreFixture.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

class CustomIconsTest : public StoreFixture {};

TEST_F(CustomIconsTest, APictureIsTakenExactlyWhenTheDockDrawsIt)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                           "<rect width='16' height='16' fill='#ff0000'/></svg>";
    const struct {
        const char* name;
        QByteArray bytes;
        bool offered; // by the open panel's filter
        bool drawn;
    } cases[] = {
        {"icon.png", pngOf(Qt::red, 16), true, true},
        {"icon.svg", svg, true, true},
        {"icon.svgz", gzipped(svg), true, true},
        {"broken.png", "not a picture at all", true, false},
        {"broken.svgz", gzipped("<svg xmlns='http://www.w3.org/2000/svg'><unclosed></svg>"), true, false},
        // Within the bounds of its size and elements, yet a shape of it would take gigabytes to draw.
        {"dashed.svg", dashedPathSvg(20'000), true, false},
        // Dropped rather than chosen: its bytes tell what it is.
        {"misnamed.txt", pngOf(Qt::red, 16), false, true},
    };
    const QString app = QStringLiteral("/usr/share/applications/editor.desktop");
    const QStringList filters = CustomIcons::nameFilters();
    ASSERT_EQ(filters.size(), 1);
    const QString offered = filters.first();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QStringLiteral("Pictures/") + QString::fromLatin1(c.name), c.bytes);
        const QString pattern = QStringLiteral("*.") + QFileInfo(file).suffix();
        // The panel offers exactly the formats the dock draws.
        EXPECT_EQ(offered.contains(pattern + u' ') || offered.contains(pattern + u')'), c.offered)
            << offered.toStdString();

        // What the icon cache draws of it, as the dock's own picture reader reads a custom icon.
        IconCache icons(IconCache::Sources{[&] { return QMap<QString, QString>{{app, file}}; }, {}, nullptr});
        icons.icon(app);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !icons.isLoading(); }, 10000));
        const QImage drawn = icons.pixmap(app, 16).toImage();
        EXPECT_EQ(drawn.pixelColor(8, 8) == QColor(Qt::red), c.drawn);

        // The check the choosers make agrees, and a refusal beeps and keeps nothing.
        const int beepsBefore = beeps;
        CustomIcons::take(store(), app, QUrl::fromLocalFile(file));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return store().customIcons().contains(app) || beeps > beepsBefore; }, 10000));
        EXPECT_EQ(store().customIcons().contains(app), c.drawn);
        EXPECT_EQ(beeps - beepsBefore, c.drawn ? 0 : 1);
        store().removeCustomIcon(app);
    }
    const int beepsBefore = beeps;
    CustomIcons::take(store(), app, QUrl(QStringLiteral("https://example.com/icon.png")));
    EXPECT_EQ(beeps, beepsBefore + 1);
    EXPECT_TRUE(store().customIcons().isEmpty());
}

} // namespace
} // namespace orvik::test
