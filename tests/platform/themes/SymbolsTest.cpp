/*
 * Checks the symbol table against the installed icon theme, and checks the pixmaps it paints:
 * themed symbols must come out in the requested colour at the requested device pixel ratio. Names
 * without a themed icon must still be drawn. Icons must differ between their normal and disabled
 * modes. paintedPixels does the pixel counting and colour checks for the pixmap tests.
 */
#include "platform/linux/themes/Symbols.h"
#include "platform/linux/themes/IconThemeSetup.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace orvik::platform {
namespace {

// Counts the pixels that show something, and checks that they all carry `color`'s RGB.
int paintedPixels(const QPixmap& pixmap, const QColor& color, bool* onlyThatColour)
{
    // Each pixel is read from one known 32-bit format, whatever format the pixmap had.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    *onlyThatColour = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels with alpha below 64 of 255 count as empty. Faint edge pixels are neither
            // counted nor colour-checked.
            if (c.alpha() < 64) {
                continue;
            }
            ++painted;
            // Each channel may be off by at most 2 to allow for rounding in the tint. For red 220,
            // anything from 218 to 222 passes.
            if (std::abs(c.red() - color.red()) > 2 || std::abs(c.green() - color.green()) > 2 ||
                std::abs(c.blue() - color.blue()) > 2) {
                *onlyThatColour = false;
            }
        }
    }
    return painted;
}

TEST(Symbols, EveryTableEntryNamesAnIconOfTheInstalledTheme)
{
    // The theme set-up runs before the first lookup below.
    ensureIconThemeFallbacks();
    for (const QString& symbol : Symbols::knownSymbols()) {
        const QString name = Symbols::themeIconName(symbol);
        // ASSERT stops the loop at the first entry that maps to a non-symbolic name.
        ASSERT_TRUE(name.endsWith(QLatin1String("-symbolic"))) << symbol.toStdString();
        EXPECT_TRUE(QIcon::hasThemeIcon(name)) << symbol.toStdString() << " -> " << name.toStdString();
        EXPECT_TRUE(Symbols::hasThemeIcon(symbol)) << symbol.toStdString();
    }
}

TEST(Symbols, ThemedSymbolsAreTintedWithTheRequestedColour)
{
    const QColor red(220, 30, 40);
    for (const char* symbol : {"xmark.circle.fill", "folder", "trash", "arrow.up.arrow.down", "play.fill"}) {
        const QPixmap pixmap = Symbols::pixmap(QString::fromLatin1(symbol), 16, red, 2.0);
        // 16 logical pixels at ratio 2.0 make 32 by 32 device pixels.
        EXPECT_EQ(pixmap.size(), QSize(32, 32)) << symbol;
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
        bool onlyRed = false;
        // More than 20 of the 1024 pixels must be painted, and every painted one must be red
        // within the tolerance.
        EXPECT_GT(paintedPixels(pixmap, red, &onlyRed), 20) << symbol;
        EXPECT_TRUE(onlyRed) << symbol;
    }
}

TEST(Symbols, NamesWithoutAThemedIconGetADrawnGlyph)
{
    const QColor white(Qt::white);
    for (const char* symbol : {"arrow.left.and.right", "arrow.up.and.down", "line.diagonal", "dock.rectangle",
                               "no.such.symbol", ""}) {
        // The empty string and an unknown name both have no theme name, yet each must still get a
        // painted glyph.
        EXPECT_TRUE(Symbols::themeIconName(QString::fromLatin1(symbol)).isEmpty()) << symbol;
        const QPixmap pixmap = Symbols::pixmap(QString::fromLatin1(symbol), 20, white);
        bool onlyWhite = false;
        EXPECT_GT(paintedPixels(pixmap, white, &onlyWhite), 8) << symbol;
        EXPECT_TRUE(onlyWhite) << symbol;
    }
}

TEST(Symbols, IconsCarryANormalAndADisabledTint)
{
    const QIcon icon = Symbols::icon(QStringLiteral("plus"), Qt::white);
    ASSERT_FALSE(icon.isNull());
    const QImage normal = icon.pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(16, QIcon::Disabled).toImage();
    // The two modes must give different images, so the disabled one carries a tint of its own.
    EXPECT_NE(normal, disabled);
}

} // namespace
} // namespace orvik::platform
