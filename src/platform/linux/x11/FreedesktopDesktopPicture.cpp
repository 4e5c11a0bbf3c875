#include "platform/linux/x11/FreedesktopDesktopPicture.h"

#include "platform/GLibIncludes.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace orvik::platform {

namespace {

template <typename T> using FreedReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> FreedReply<T> reply(T* raw)
{
    return FreedReply<T>(raw, &std::free);
}

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name)
{
    auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The pixmap id a root property names, or 0.
xcb_pixmap_t pixmapProperty(xcb_connection_t* connection, xcb_window_t root, const char* name)
{
    const xcb_atom_t atom = existingAtom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return 0;
    auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!answer || answer->type != XCB_ATOM_PIXMAP || answer->format != 32 ||
        xcb_get_property_value_length(answer.get()) < 4)
        return 0;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(answer.get()));
}

struct Connection {
    XcbRootConnection root;
    ~Connection()
    {
        if (root.connection)
            xcb_disconnect(root.connection);
    }
};

} // namespace

QImage FreedesktopDesktopPicture::picture()
{
    QImage image = rootPixmap();
    if (!image.isNull())
        return image;
    if (const auto file = settingFile())
        return readImage(*file);
    return {};
}

QImage FreedesktopDesktopPicture::rootPixmap(const QByteArray& displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    Connection connection{connectToRoot(displayName)};
    xcb_connection_t* c = connection.root.connection;
    if (!c)
        return {};
    xcb_pixmap_t pixmap = pixmapProperty(c, connection.root.root, "_XROOTPMAP_ID");
    if (!pixmap)
        pixmap = pixmapProperty(c, connection.root.root, "ESETROOT_PMAP_ID");
    if (!pixmap)
        return {};
    // A stale id (its owner gone) answers with an error, which reads as no picture.
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) || geometry->width == 0 ||
        geometry->height == 0)
        return {};

    // The part on the first screen, in device pixels; the whole pixmap when the screens are
    // not known.
    QRect area(0, 0, geometry->width, geometry->height);
    if (const QList<QScreen*> screens = QGuiApplication::screens(); !screens.isEmpty()) {
        const QRect logical = screens.first()->geometry();
        const qreal ratio = screens.first()->devicePixelRatio();
        const QRect device(QPointF(logical.topLeft() * ratio).toPoint(),
                           QSizeF(logical.size() * ratio).toSize());
        const QRect onScreen = area.intersected(device);
        if (!onScreen.isEmpty())
            area = onScreen;
    }
    if (area.width() > maximumSide || area.height() > maximumSide)
        area.setSize(area.size().boundedTo(QSize(maximumSide, maximumSide)));

    // Only the common 32-bit-per-pixel layouts are understood.
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == geometry->depth)
            bitsPerPixel = formats.data->bits_per_pixel;
    }
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};

    QImage image(area.size(), QImage::Format_RGB32);
    // Row bands keep each request well below the server's maximum request length.
    const int bandRows = std::max(1, (1 << 20) / (area.width() * 4));
    for (int top = 0; top < area.height(); top += bandRows) {
        const int rows = std::min(bandRows, area.height() - top);
        auto answer = reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<int16_t>(area.x()),
                          static_cast<int16_t>(area.y() + top), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(rows), ~0u),
            nullptr));
        const int length = answer ? xcb_get_image_data_length(answer.get()) : 0;
        const qsizetype rowBytes = qsizetype(area.width()) * 4;
        if (!answer || length < rowBytes * rows)
            return {};
        const uchar* data = xcb_get_image_data(answer.get());
        for (int row = 0; row < rows; ++row)
            memcpy(image.scanLine(top + row), data + row * rowBytes, size_t(rowBytes));
    }
    return image;
}

std::optional<QString> FreedesktopDesktopPicture::settingFile()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    auto lookup = [source](const char* id) {
        return std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)>(
            g_settings_schema_source_lookup(source, id, TRUE), &g_settings_schema_unref);
    };
    auto readString = [](GSettingsSchema* schema, const char* key) -> QString {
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
    if (readString(interface.get(), "color-scheme") == QLatin1String("prefer-dark"))
        uri = readString(background.get(), "picture-uri-dark");
    if (uri.isEmpty())
        uri = readString(background.get(), "picture-uri");
    return localPath(uri);
}

std::optional<QString> FreedesktopDesktopPicture::localPath(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    const QString path = url.path();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QImage FreedesktopDesktopPicture::readImage(const QString& path)
{
    // Only regular files: a named pipe would block the reader.
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximumSide || size.height() > maximumSide))
        reader.setScaledSize(size.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace orvik::platform
