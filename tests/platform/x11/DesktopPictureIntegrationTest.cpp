// The desktop picture a desktop setter leaves on the root window of a real X server.
#include "platform/linux/x11/FreedesktopDesktopPicture.h"

#include "XTestClient.h"

#include <QtEndian>

#include <gtest/gtest.h>

using orvik::platform::FreedesktopDesktopPicture;
using orvik::test::XTestClient;

namespace {

QByteArray pixmapId(std::uint32_t id)
{
    return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
}

} // namespace

TEST(DesktopPictureIntegrationTest, RootBackgroundPixmapIsReadAndStaleOrMistypedOnesAreNot)
{
    XTestClient client;
    ASSERT_TRUE(client.isConnected());
    const std::uint32_t root = client.rootWindow();
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull()); // nothing set yet

    // The older property alone is read too.
    const std::uint32_t green = client.createFilledPixmap(64, 48, 0x10a040);
    client.setRaw(root, "ESETROOT_PMAP_ID", "PIXMAP", 32, pixmapId(green));
    QImage image = FreedesktopDesktopPicture::rootPixmap();
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x10, 0xa0, 0x40));
    EXPECT_EQ(image.pixelColor(63, 47), QColor(0x10, 0xa0, 0x40));

    // The current property wins.
    const std::uint32_t blue = client.createFilledPixmap(80, 20, 0x2040c0);
    client.setRaw(root, "_XROOTPMAP_ID", "PIXMAP", 32, pixmapId(blue));
    image = FreedesktopDesktopPicture::rootPixmap();
    ASSERT_EQ(image.size(), QSize(80, 20));
    EXPECT_EQ(image.pixelColor(40, 10), QColor(0x20, 0x40, 0xc0));

    // A pixmap id of another type, a short value, or an id that names nothing: no picture.
    client.setRaw(root, "ESETROOT_PMAP_ID", "CARDINAL", 32, pixmapId(green));
    client.setRaw(root, "_XROOTPMAP_ID", "CARDINAL", 32, pixmapId(blue));
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull());
    client.setRaw(root, "_XROOTPMAP_ID", "PIXMAP", 8, QByteArray("ab"));
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull());
    client.setRaw(root, "_XROOTPMAP_ID", "PIXMAP", 32, pixmapId(0x7ffffff0));
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull());
    client.setRaw(root, "_XROOTPMAP_ID", "PIXMAP", 32, QByteArray());
    client.setRaw(root, "ESETROOT_PMAP_ID", "PIXMAP", 32, QByteArray());
}
