/*
 * Turns symbol names into pixmaps and icons. A fixed table maps each symbol to a freedesktop icon
 * name. pixmap() first tries the theme's symbolic file, painted centred and recoloured through its
 * alpha. Failing that, an unmapped ".badge.plus" name gets its base symbol drawn smaller with a
 * plus beside it, and anything else gets a vector glyph from drawFallback(). themedColorPixmap()
 * asks the same table for the theme's full-colour icon and keeps it only when hasColor() finds
 * real colour, remembering that answer per theme and name. Both cache finished pixmaps in
 * QPixmapCache under keys built from every input that changes the picture, and icon() builds each
 * of its sizes through pixmap().
 */
#include "platform/linux/themes/Symbols.h"

#include "platform/linux/themes/IconThemeLookup.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "platform/linux/themes/ThemeIconEngine.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace orvik::platform {
namespace {

// Symbol name → freedesktop icon name (without "-symbolic"). Names left out on purpose have
// a drawn glyph that reads better than any themed stand-in (arrows, lines, dock shapes).
const QHash<QString, QString>& table()
{
    // Built once, on the first call, as a function-local static. Its keys are the names
    // knownSymbols() lists and themeIconName() resolves. Several symbols share one icon name, so
    // the map runs one way only.
    static const QHash<QString, QString> map = {
        // dock tiles, options popover, drag overlay, stacks
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("trash.fill"), QStringLiteral("user-trash-full")},
        {QStringLiteral("trash.slash"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("plus.app.fill"), QStringLiteral("list-add")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("emblem-default")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("document-open")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("send-to")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in")},
        {QStringLiteral("pin"), QStringLiteral("view-pin")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("insert-image")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.uturn.backward.circle.fill"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-conceal")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("forward.end"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("forward.fill"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("backward.fill"), QStringLiteral("media-seek-backward")},
        {QStringLiteral("tray"), QStringLiteral("folder-documents")},
        {QStringLiteral("tray.full.fill"), QStringLiteral("folder-documents")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("folder-download")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("network-transmit-receive")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("focus-windows")},
        {QStringLiteral("arrow.up"), QStringLiteral("go-up")},
        {QStringLiteral("arrow.down"), QStringLiteral("go-down")},
        {QStringLiteral("arrow.up.to.line"), QStringLiteral("go-top")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("arrow.triangle.swap"), QStringLiteral("media-playlist-repeat")},
        // widget kinds
        {QStringLiteral("clock"), QStringLiteral("preferences-system-time")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("battery.75percent"), QStringLiteral("battery-level-70")},
        {QStringLiteral("cpu"), QStringLiteral("computer")},
        {QStringLiteral("music.note"), QStringLiteral("emblem-music")},
        {QStringLiteral("cloud.sun.fill"), QStringLiteral("weather-few-clouds")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("appointment-soon")},
        {QStringLiteral("calendar.badge.checkmark"), QStringLiteral("task-due")},
        {QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("appointment-missed")},
        {QStringLiteral("airpodspro"), QStringLiteral("audio-headphones")},
        {QStringLiteral("memorychip"), QStringLiteral("media-flash")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("timer"), QStringLiteral("alarm")},
        {QStringLiteral("globe"), QStringLiteral("web-browser")},
        {QStringLiteral("switch.2"), QStringLiteral("emblem-system")},
        {QStringLiteral("location.fill"), QStringLiteral("find-location")},
        {QStringLiteral("location.slash"), QStringLiteral("location-services-disabled")},
        // widget contents: pomodoro phases, quick toggles, Bluetooth devices, weather
        {QStringLiteral("brain.head.profile"), QStringLiteral("emoji-people")},
        {QStringLiteral("cup.and.saucer.fill"), QStringLiteral("emoji-food")},
        {QStringLiteral("wifi"), QStringLiteral("network-wireless-signal-excellent")},
        {QStringLiteral("display"), QStringLiteral("video-display")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard")},
        {QStringLiteral("computermouse"), QStringLiteral("input-mouse")},
        {QStringLiteral("headphones"), QStringLiteral("audio-headphones")},
        {QStringLiteral("airpods"), QStringLiteral("audio-headphones")},
        {QStringLiteral("airpodsmax"), QStringLiteral("audio-headphones")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("weather-clear")},
        {QStringLiteral("moon.stars"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("cloud.moon.fill"), QStringLiteral("weather-few-clouds-night")},
        {QStringLiteral("cloud.fill"), QStringLiteral("weather-overcast")},
        {QStringLiteral("smoke.fill"), QStringLiteral("weather-overcast")},
        {QStringLiteral("cloud.fog.fill"), QStringLiteral("weather-fog")},
        {QStringLiteral("cloud.drizzle.fill"), QStringLiteral("weather-showers-scattered")},
        {QStringLiteral("cloud.rain.fill"), QStringLiteral("weather-showers")},
        {QStringLiteral("cloud.heavyrain.fill"), QStringLiteral("weather-showers")},
        {QStringLiteral("cloud.sleet.fill"), QStringLiteral("weather-snow")},
        {QStringLiteral("cloud.snow.fill"), QStringLiteral("weather-snow")},
        {QStringLiteral("snowflake"), QStringLiteral("weather-snow")},
        {QStringLiteral("cloud.hail.fill"), QStringLiteral("weather-snow")},
        {QStringLiteral("cloud.bolt.fill"), QStringLiteral("weather-storm")},
        {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("weather-storm")},
        {QStringLiteral("wind"), QStringLiteral("weather-windy")},
        {QStringLiteral("tornado"), QStringLiteral("weather-tornado")},
        // settings window and widget options
        {QStringLiteral("gearshape.fill"), QStringLiteral("emblem-system")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent")},
        {QStringLiteral("moon.fill"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("moon.stars.fill"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("audio-volume-muted")},
        {QStringLiteral("wifi.slash"), QStringLiteral("network-wireless-disabled")},
        {QStringLiteral("bolt.fill"), QStringLiteral("battery-full-charging")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("square.and.arrow.down.fill"), QStringLiteral("document-save")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("sparkles"), QStringLiteral("starred")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("starred")},
        {QStringLiteral("dice.fill"), QStringLiteral("media-playlist-shuffle")},
        {QStringLiteral("paintbrush.fill"), QStringLiteral("preferences-desktop-appearance")},
        {QStringLiteral("paintpalette.fill"), QStringLiteral("preferences-color")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-app-grid")},
        {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("view-app-grid")},
        {QStringLiteral("rectangle.3.group"), QStringLiteral("view-grid")},
        {QStringLiteral("rectangle.3.group.fill"), QStringLiteral("view-grid")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("open-menu")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more-horizontal")},
        {QStringLiteral("display.2"), QStringLiteral("video-joined-displays")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users")},
        {QStringLiteral("house.fill"), QStringLiteral("user-home")},
        {QStringLiteral("book.fill"), QStringLiteral("accessories-dictionary")},
        {QStringLiteral("hammer.fill"), QStringLiteral("applications-engineering")},
        {QStringLiteral("gamecontroller.fill"), QStringLiteral("input-gaming")},
        {QStringLiteral("briefcase.fill"), QStringLiteral("applications-utilities")},
        {QStringLiteral("shippingbox.fill"), QStringLiteral("package-x-generic")},
        {QStringLiteral("nosign"), QStringLiteral("action-unavailable")},
        {QStringLiteral("mappin.and.ellipse"), QStringLiteral("mark-location")},
        {QStringLiteral("cursorarrow.motionlines"), QStringLiteral("input-mouse")},
        {QStringLiteral("hand.tap"), QStringLiteral("input-touchpad")},
        {QStringLiteral("hand.point.up.left"), QStringLiteral("input-touchpad")},
        {QStringLiteral("hand.draw.fill"), QStringLiteral("input-touchpad")},
        {QStringLiteral("rectangle.and.hand.point.up.left"), QStringLiteral("input-touchpad")},
        {QStringLiteral("app.badge"), QStringLiteral("preferences-system-notifications")},
        {QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("view-paged")},
    };
    return map;
}

// The theme's file for `name` at `pixels`; empty when no theme has it.
QString themeFile(const QString& name, int pixels)
{
    // An empty name is what themeIconName() gives for an unmapped symbol, so such symbols never
    // reach the theme lookup.
    if (name.isEmpty()) {
        return {};
    }
    // Runs before every lookup, here and in themedColorPixmap(), so its setup is in place
    // whichever entry point is used first.
    ensureIconThemeFallbacks();
    // `pixels` is the wanted side in device pixels, passed straight to the lookup.
    return IconThemeLookup::shared().find(name, pixels);
}

// Suffix of an "add" variant. pixmap() strips it to draw the base symbol with a plus, but only
// when the theme has no icon for the full name.
const QString badgePlus = QStringLiteral(".badge.plus");

// True when `image` shows colour, not shades of one grey: a symbolic icon drawn as it comes is
// a single dark grey.
bool hasColor(const QImage& image)
{
    // Converting first lets each row be read as 32-bit QRgb values whatever the source format.
    // Unpremultiplied ARGB32 also means the channels compared below are the real colour, not
    // colour scaled down by alpha.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Pixels under about a quarter opacity (alpha below 64 of 255) are skipped, so faint
            // antialiased edges do not count either way.
            if (qAlpha(line[x]) < 64)
                continue;
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            // A pixel counts as coloured when its channels spread more than 48 apart. Grey (90,
            // 90, 90) spreads 0 and is passed over; (200, 60, 60) spreads 140 and ends the scan at
            // once.
            if (std::max({r, g, b}) - std::min({r, g, b}) > 48)
                return true;
        }
    }
    return false;
}

// Maps a point given as fractions of `r` into painter coordinates. For r = (10, 10, 80x80), at(r,
// 0.5, 0.25) is (10 + 40, 10 + 20) = (50, 30).
QPointF at(const QRectF& r, double x, double y)
{
    return {r.left() + x * r.width(), r.top() + y * r.height()};
}

} // namespace

QString Symbols::themeIconName(const QString& symbol)
{
    const auto it = table().constFind(symbol);
    // Unmapped symbols give an empty string, which themeFile() turns into "no file" without a
    // lookup.
    return it == table().constEnd() ? QString() : *it + QStringLiteral("-symbolic");
}

bool Symbols::hasThemeIcon(const QString& symbol)
{
    // Probes at a fixed 48 pixels, whatever size the symbol is later drawn at.
    return !themeFile(themeIconName(symbol), 48).isEmpty();
}

QStringList Symbols::knownSymbols()
{
    // A QHash yields its keys in no particular order; sorting gives callers the same list every
    // time.
    QStringList names = table().keys();
    names.sort();
    return names;
}

QPixmap Symbols::pixmap(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio)
{
    // Sizes below 1 become 1 and a non-positive ratio becomes 1.0, so the image below always has
    // at least one pixel and the key always holds a usable ratio.
    pixelSize = std::max(pixelSize, 1);
    devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The key holds every input that changes the result. The colour is written as its ARGB value
    // in hex, for example ffff0000 for opaque red, so colours differing only in alpha get separate
    // entries.
    const QString key = QStringLiteral("orvik-symbol:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(pixelSize)
                            .arg(color.rgba(), 8, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    // Drawing happens in device pixels. A size of 24 at ratio 1.5 gives 36; a size of 17 at ratio
    // 1.25 gives 21.25, rounded up to 22, so the pixmap is never smaller than asked.
    const int device = static_cast<int>(std::ceil(pixelSize * devicePixelRatio));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent matters: the SourceIn fill below colours only what already has alpha,
    // and the fallback glyphs leave the rest untouched.
    image.fill(Qt::transparent);
    {
        // The painter lives in this block so it has finished with `image` before the image becomes
        // a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Looked up at the device size rather than the logical one.
        const QString file = themeFile(themeIconName(symbol), device);
        const QImage source = file.isEmpty() ? QImage() : ThemeIconEngine::read(file, QSize(device, device));
        // Taken only when the theme gave nothing for the full name. The size check keeps a bare
        // ".badge.plus" out of this branch, and it gets the generic fallback glyph instead.
        if (source.isNull() && symbol.endsWith(badgePlus) && symbol.size() > badgePlus.size()) {
            // The themes have no "add" form of most symbols: the symbol itself, a little smaller,
            // with a plus beside it, so the two never look alike.
            const QString base = symbol.chopped(badgePlus.size());
            // The base takes 78% of the side, at the top-left. At 48 device pixels that is
            // round(37.44) = 37 pixels, leaving the lower-right corner for the plus.
            const int baseSide = std::max(1, static_cast<int>(std::round(device * 0.78)));
            // Requested in device pixels at ratio 1.0, so it comes back exactly baseSide pixels
            // wide and is drawn unscaled. It goes through the cache and may itself take any of the
            // three routes; it is already tinted, so no SourceIn follows here.
            painter.drawPixmap(0, 0, pixmap(base, baseSide, color, 1.0));
            QPen pen(color, std::max(1.0, device / 10.0), Qt::SolidLine, Qt::RoundCap);
            painter.setPen(pen);
            // The plus is centred at 80% of the side with arms of 17%. At 48 pixels the centre is
            // (38.4, 38.4) and the arms are 8.16 long, so the plus spans about 30 to 47 and
            // overlaps the base's corner. The pen is 4.8 wide.
            const QPointF centre(device * 0.8, device * 0.8);
            const double arm = device * 0.17;
            painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
            painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
        } else if (!source.isNull()) {
            // Keeps the icon's aspect ratio inside the square and centres it. A 32x16 source drawn
            // into 48 becomes 48x24, placed at y = 12.
            const QSize fitted = source.size().scaled(device, device, Qt::KeepAspectRatio);
            const QRect target((device - fitted.width()) / 2, (device - fitted.height()) / 2, fitted.width(),
                               fitted.height());
            painter.drawImage(target, source);
            // Symbolic icons are one-colour shapes: keep their alpha, replace their colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        } else {
            // Also reached for a mapped symbol whose file the theme lacks or which could not be
            // read.
            drawFallback(painter, QRectF(0, 0, device, device), symbol, color);
        }
    }
    // The ratio makes the pixmap show at pixelSize logical pixels. The cache holds this final
    // form, so a hit above returns it ready to use.
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QPixmap Symbols::themedColorPixmap(const QString& symbol, int pixelSize, qreal devicePixelRatio)
{
    // Only mapped symbols can have a themed colour icon; any other symbol returns a null pixmap
    // without touching the theme.
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    ensureIconThemeFallbacks();
    pixelSize = std::max(pixelSize, 1);
    devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Whether the theme has the icon in colour is asked once per theme and name.
    static QHash<QString, bool> colored;
    const QString theme = QIcon::themeName();
    // Keyed by the plain icon name, without "-symbolic", because this path wants the colour icon,
    // for example "<theme>/weather-clear".
    const QString known = theme + QLatin1Char('/') + *it;
    const auto answer = colored.constFind(known);
    // Only a remembered "no" returns early. A remembered "yes" still goes through the pixmap
    // cache, so an evicted picture is simply drawn again.
    if (answer != colored.constEnd() && !*answer)
        return {};
    // Unlike pixmap()'s key, this one holds no colour, because the theme's own colours are kept.
    // The theme name is included so one theme's pixmap is never reused for another.
    const QString key = QStringLiteral("orvik-color-symbol:%1:%2:%3:%4")
                            .arg(theme, symbol)
                            .arg(pixelSize)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Same rounding up to device pixels as in pixmap().
    const int device = static_cast<int>(std::ceil(pixelSize * devicePixelRatio));
    const QString file = themeFile(*it, device);
    // Only the icon of that very name: a lookup falls back to shorter names ("weather-clear"
    // for "weather-clear-night"), which would show the sun at night.
    const QImage source = QFileInfo(file).completeBaseName() == *it
                              ? ThemeIconEngine::read(file, QSize(device, device))
                              : QImage();
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!source.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = source.size().scaled(device, device, Qt::KeepAspectRatio);
        painter.drawImage(QRect((device - fitted.width()) / 2, (device - fitted.height()) / 2, fitted.width(),
                                fitted.height()),
                          source);
    }
    // Judged on the image as drawn, after scaling and centring. A missing or unreadable file also
    // counts as "no colour" and is remembered, so later calls for this theme and name return at
    // once, even at other sizes.
    const bool inColor = !source.isNull() && hasColor(image);
    colored.insert(known, inColor);
    // Pictures found to be shades of one grey are not cached; only colour results reach
    // QPixmapCache.
    if (!inColor)
        return {};
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon Symbols::icon(const QString& symbol, const QColor& color)
{
    QIcon icon;
    QColor disabled = color;
    // The disabled form keeps the same colour at 40% of its alpha: an opaque colour (alpha 255)
    // becomes alpha 102.
    disabled.setAlphaF(color.alphaF() * 0.4f);
    // Each size is a separate pixmap at ratio 1.0, so QIcon can pick the closest one; every call
    // here also fills the pixmap cache.
    for (const int size : {12, 16, 20, 24, 32, 48}) {
        icon.addPixmap(pixmap(symbol, size, color), QIcon::Normal);
        icon.addPixmap(pixmap(symbol, size, disabled), QIcon::Disabled);
    }
    return icon;
}

// Picks a glyph by testing the name in order, so earlier tests win. "app.badge" is tested before
// the general "app" branch, and "circle.fill" before the other "circle" names.
void Symbols::drawFallback(QPainter& painter, const QRectF& area, const QString& symbol, const QColor& color)
{
    // save() and restore() around the whole glyph return the pen, brush and hints to the caller's
    // state, because the branches below change them freely.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Glyphs are drawn on a 1 x 1 grid inside a margin, with a stroke of ~1/12 of the size.
    const double side = std::min(area.width(), area.height());
    // The glyph grid is the central 80% of the shorter side. For a 100x60 area the side is 60, so
    // r is a 48x48 square centred in the area.
    const QRectF r(area.center().x() - side * 0.4, area.center().y() - side * 0.4, side * 0.8, side * 0.8);
    // The pen is side/12 wide but never under 1: 5 for a side of 60, and 1 for any side below 12.
    QPen pen(color, std::max(1.0, side / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Draws two strokes back from `tip`, against the unit `direction` and spread sideways along
    // its normal by 0.8 of their length. With direction (1, 0) and a side of 50, each stroke goes
    // 9 back and 7.2 up or down.
    const auto arrowHead = [&](QPointF tip, QPointF direction) {
        const double len = side * 0.18;
        const QPointF n(-direction.y(), direction.x());
        painter.drawLine(tip, tip - direction * len + n * len * 0.8);
        painter.drawLine(tip, tip - direction * len - n * len * 0.8);
    };
    // Frames r, then fills a bar along the chosen edge. It leaves the brush filled and the pen
    // off, so anything drawn after it in the same branch would not be stroked.
    const auto dockGlyph = [&](Qt::Edge edge) {
        painter.drawRoundedRect(r, side * 0.08, side * 0.08);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        QRectF bar;
        switch (edge) {
        case Qt::BottomEdge:
            bar = QRectF(at(r, 0.15, 0.72), at(r, 0.85, 0.86));
            break;
        case Qt::LeftEdge:
            bar = QRectF(at(r, 0.14, 0.15), at(r, 0.28, 0.85));
            break;
        // Any edge other than bottom and left, including the right edge used below, gets the
        // right-hand bar.
        default:
            bar = QRectF(at(r, 0.72, 0.15), at(r, 0.86, 0.85));
            break;
        }
        painter.drawRoundedRect(bar, side * 0.04, side * 0.04);
    };

    // Every "xmark" name gets the cross; those containing "circle" also get the ring.
    if (symbol.startsWith(QLatin1String("xmark"))) {
        if (symbol.contains(QLatin1String("circle"))) {
            painter.drawEllipse(r);
        }
        painter.drawLine(at(r, 0.3, 0.3), at(r, 0.7, 0.7));
        painter.drawLine(at(r, 0.7, 0.3), at(r, 0.3, 0.7));
    } else if (symbol.startsWith(QLatin1String("plus"))) {
        painter.drawLine(at(r, 0.5, 0.15), at(r, 0.5, 0.85));
        painter.drawLine(at(r, 0.15, 0.5), at(r, 0.85, 0.5));
    } else if (symbol.startsWith(QLatin1String("minus"))) {
        if (symbol.contains(QLatin1String("circle"))) {
            painter.drawEllipse(r);
        }
        painter.drawLine(at(r, 0.25, 0.5), at(r, 0.75, 0.5));
    } else if (symbol.startsWith(QLatin1String("checkmark"))) {
        QPainterPath tick;
        tick.moveTo(at(r, 0.18, 0.52));
        tick.lineTo(at(r, 0.42, 0.76));
        tick.lineTo(at(r, 0.84, 0.26));
        painter.drawPath(tick);
    } else if (symbol == QLatin1String("arrow.left.and.right")) {
        painter.drawLine(at(r, 0.08, 0.5), at(r, 0.92, 0.5));
        arrowHead(at(r, 0.08, 0.5), QPointF(-1, 0));
        arrowHead(at(r, 0.92, 0.5), QPointF(1, 0));
    } else if (symbol == QLatin1String("arrow.up.and.down")) {
        painter.drawLine(at(r, 0.5, 0.08), at(r, 0.5, 0.92));
        arrowHead(at(r, 0.5, 0.08), QPointF(0, -1));
        arrowHead(at(r, 0.5, 0.92), QPointF(0, 1));
    } else if (symbol == QLatin1String("line.diagonal")) {
        painter.drawLine(at(r, 0.2, 0.8), at(r, 0.8, 0.2));
    } else if (symbol == QLatin1String("dock.rectangle") ||
               symbol.startsWith(QLatin1String("rectangle.bottom"))) {
        dockGlyph(Qt::BottomEdge);
    } else if (symbol.startsWith(QLatin1String("rectangle.left"))) {
        dockGlyph(Qt::LeftEdge);
    } else if (symbol.startsWith(QLatin1String("rectangle.right"))) {
        dockGlyph(Qt::RightEdge);
    } else if (symbol == QLatin1String("circle.fill")) {
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(r);
    } else if (symbol.startsWith(QLatin1String("circle"))) {
        if (symbol.contains(QLatin1String("dashed"))) {
            // The painter holds its own copy of the pen from the setPen() above, so the changed
            // pen is set again.
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
        }
        painter.drawEllipse(r);
    } else if (symbol.startsWith(QLatin1String("slider.horizontal"))) {
        // Three sliders, their knobs at different places (the settings of a look).
        const double knobs[] = {0.3, 0.7, 0.45};
        // Rows sit at 0.18, 0.50 and 0.82 of r. The pen is set again at the start of each row
        // because the knob drawing turns it off.
        for (int row = 0; row < 3; ++row) {
            const double y = 0.18 + row * 0.32;
            painter.setPen(pen);
            painter.drawLine(at(r, 0.05, y), at(r, 0.95, y));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(at(r, knobs[row], y), side * 0.1, side * 0.1);
            painter.setBrush(Qt::NoBrush);
        }
    } else if (symbol.startsWith(QLatin1String("app.badge"))) {
        // An app's icon with a badge on its corner (the icons of apps).
        painter.drawRoundedRect(QRectF(at(r, 0.0, 0.16), at(r, 0.84, 1.0)), side * 0.16, side * 0.16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at(r, 0.84, 0.16), side * 0.16, side * 0.16);
    } else if (symbol.startsWith(QLatin1String("square")) || symbol.startsWith(QLatin1String("app"))) {
        if (symbol.contains(QLatin1String("dashed"))) {
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
        }
        painter.drawRoundedRect(r, side * 0.18, side * 0.18);
    } else {
        // Anything else: a rounded square with a dot, recognisably "a symbol" without
        // pretending to be a particular one.
        painter.drawRoundedRect(r.adjusted(side * 0.05, side * 0.05, -side * 0.05, -side * 0.05), side * 0.16,
                                side * 0.16);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(r.center(), side * 0.1, side * 0.1);
    }
    painter.restore();
}

} // namespace orvik::platform
