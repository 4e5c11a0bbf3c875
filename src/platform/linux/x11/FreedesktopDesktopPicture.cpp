/*
 * Finds the desktop picture in two steps. read() takes the first screen's area on the GUI thread,
 * then a picture worker reads the root window's background pixmap over a fresh X connection and
 * scales it. An empty result falls through to the file the GNOME setting names, which readFile()
 * reads through PictureFiles and decodes with ImageFile. settingFile() and localPath() turn the
 * GSettings schema values into a local path, and rootPixmap() crops the pixmap to the screen and
 * caps it at maximumSide a side. Each step answers with a null image or none rather than failing.
 */
#include "platform/linux/x11/FreedesktopDesktopPicture.h"

#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/PictureFiles.h"
#include "platform/linux/themes/PictureQueue.h"
#include "platform/linux/x11/RootBackground.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <xcb/xcb.h>

#include <memory>
#include <utility>

namespace orvik::platform {

namespace {

// Owns the root connection for the span of one rootPixmap() call, so every early return closes it.
struct Connection {
    XcbRootConnection root;
    ~Connection()
    {
        if (root.connection)
            xcb_disconnect(root.connection);
    }
};

} // namespace

FreedesktopDesktopPicture::FreedesktopDesktopPicture(SettingFile settingFile)
    : m_settingFile(std::move(settingFile))
{}

void FreedesktopDesktopPicture::read(QSize fitInto, QObject* context, Done done)
{
    // The screens are Qt's, read on the GUI thread only; the server is asked on a worker.
    PictureQueue::shared().post(
        context,
        [screen = firstScreen(), fitInto] {
            const QImage image = rootPixmap(screen);
            // A null image skips scaling; scaled() keeps the shape, so a 3840 by 2160 pixmap
            // fitted into 400 by 400 becomes 400 by 225.
            return image.isNull() ? image
                                  : image.scaled(fitInto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        },
        [settingFile = m_settingFile, fitInto, context, done = std::move(done)](const QImage& image) {
            if (!image.isNull()) {
                done(image);
            } else if (const auto file = settingFile()) {
                readFile(*file, fitInto, context, done);
            } else {
                done({});
            }
        });
}

QRect FreedesktopDesktopPicture::firstScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {};
    const QRect logical = screens.first()->geometry();
    const qreal ratio = screens.first()->devicePixelRatio();
    // Qt's geometry is in logical pixels while the root pixmap is in device pixels: a 1920 by 1080
    // screen at ratio 2 becomes 3840 by 2160, its origin doubled as well.
    return QRect(QPointF(logical.topLeft() * ratio).toPoint(), QSizeF(logical.size() * ratio).toSize());
}

QImage FreedesktopDesktopPicture::rootPixmap(const QRect& screen, const QByteArray& displayName)
{
    // With no display name and no $DISPLAY there is nothing to connect to, so no connection is
    // tried.
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    Connection connection{connectToRoot(displayName)};
    xcb_connection_t* c = connection.root.connection;
    if (!c)
        return {};
    const std::uint32_t pixmap = rootBackgroundPixmap(c, connection.root.root);
    if (!pixmap)
        return {};
    const QSize size = drawableSize(c, pixmap);
    if (size.isEmpty())
        return {};

    // The part on the screen; the whole pixmap when the screen is not known or lies beside it.
    QRect area(QPoint(0, 0), size);
    // The pixmap's rectangle starts at 0,0, so a screen at 1920,0 on a pixmap 1920 wide intersects
    // to nothing and the whole pixmap is kept.
    if (const QRect onScreen = area.intersected(screen); !onScreen.isEmpty())
        area = onScreen;
    // boundedTo() trims each side on its own and keeps the top-left corner: a 10000 by 5000 area
    // becomes 8192 by 5000.
    if (area.width() > maximumSide || area.height() > maximumSide)
        area.setSize(area.size().boundedTo(QSize(maximumSide, maximumSide)));
    return readDrawableArea(c, pixmap, area);
}

std::optional<QString> FreedesktopDesktopPicture::settingFile()
{
    // With no installed schemas at all, no GNOME setting can be read.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    auto lookup = [source](const char* id) {
        // Recursive lookup (TRUE) also searches parent schema sources; the unique_ptr unrefs the
        // schema when it leaves scope.
        return std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)>(
            g_settings_schema_source_lookup(source, id, TRUE), &g_settings_schema_unref);
    };
    auto readString = [](GSettingsSchema* schema, const char* key) -> QString {
        // A missing schema or key reads as an empty string, and only a value of string type gives
        // text.
        if (!schema || !g_settings_schema_has_key(schema, key))
            return {};
        GObjectPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
        GVariant* value = g_settings_get_value(settings.get(), key);
        QString text;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            text = QString::fromUtf8(g_variant_get_string(value, nullptr));
        g_variant_unref(value);
        return text;
    };

    auto background = lookup("org.gnome.desktop.background");
    if (!background)
        return std::nullopt;
    QString uri;
    auto interface = lookup("org.gnome.desktop.interface");
    // The dark picture is tried only when the colour scheme is exactly prefer-dark, and an empty
    // dark URI falls back to picture-uri.
    if (readString(interface.get(), "color-scheme") == QLatin1String("prefer-dark"))
        uri = readString(background.get(), "picture-uri-dark");
    if (uri.isEmpty())
        uri = readString(background.get(), "picture-uri");
    // An empty URI, or one that is not a local file, becomes none here.
    return localPath(uri);
}

std::optional<QString> FreedesktopDesktopPicture::localPath(const QString& uri)
{
    // StrictMode makes a malformed URI invalid instead of repairing it, so it is refused just
    // below.
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
    // A host other than localhost names a file on another machine, which has no local path.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    const QString path = url.path();
    // Refuses file URIs that QUrl accepts but that carry no absolute path, such as file:relative.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

void FreedesktopDesktopPicture::readFile(const QString& path, QSize fitInto, QObject* context, Done done)
{
    // A list of one path is passed, so there is no other file to fall back to.
    PictureFiles::first(
        {path},
        [fitInto](const QString& file, const QByteArray& bytes) {
            // As its ending names it, else as its bytes tell.
            ImageFile::Reading reading;
            reading.format = QFileInfo(file).suffix().toLower().toLatin1();
            reading.guessOnFailure = true;
            reading.fitInto = fitInto;
            return ImageFile::decode(bytes, reading);
        },
        context, std::move(done));
}

} // namespace orvik::platform
