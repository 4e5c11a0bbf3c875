#include "platform/linux/x11/FreedesktopDesktopPicture.h"

#include "TempHomeTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

using orvik::platform::FreedesktopDesktopPicture;

namespace {

class FreedesktopDesktopPictureTest : public orvik::test::TempHomeTest {};

} // namespace

TEST_F(FreedesktopDesktopPictureTest, OnlyLocalFileUrisNameAPicture)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///usr/share/backgrounds/a.jpg", "/usr/share/backgrounds/a.jpg"},
        {"file://localhost/home/me/b%20c.png", "/home/me/b c.png"},
        {"file://otherhost/home/me/b.png", nullptr},
        {"https://example.org/a.jpg", nullptr},
        {"/home/me/a.jpg", nullptr},
        {"a.jpg", nullptr},
        {"", nullptr},
        {"file:", nullptr},
    };
    for (const auto& [uri, path] : cases) {
        const auto local = FreedesktopDesktopPicture::localPath(QString::fromUtf8(uri));
        if (path) {
            EXPECT_EQ(local, QString::fromUtf8(path)) << uri;
        } else {
            EXPECT_EQ(local, std::nullopt) << uri;
        }
    }
}

TEST_F(FreedesktopDesktopPictureTest, ReadsRegularImageFilesOnly)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    const QString file = homePath() + QStringLiteral("/wall.png");
    ASSERT_TRUE(picture.save(file));
    const QImage read = FreedesktopDesktopPicture::readImage(file);
    EXPECT_EQ(read.size(), QSize(120, 80));
    EXPECT_EQ(read.pixelColor(5, 5), QColor(200, 40, 90));

    // A named pipe posing as a picture would block the reader: it is never opened.
    const QString pipe = homePath() + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(FreedesktopDesktopPicture::readImage(pipe).isNull());
    EXPECT_TRUE(FreedesktopDesktopPicture::readImage(homePath()).isNull());
    EXPECT_TRUE(FreedesktopDesktopPicture::readImage(homePath() + QStringLiteral("/missing.png")).isNull());
    const QString text = writeFile(QStringLiteral("notes.png"), "not a picture");
    EXPECT_TRUE(FreedesktopDesktopPicture::readImage(text).isNull());
}

TEST_F(FreedesktopDesktopPictureTest, NoDisplayMeansNoRootPicture)
{
    // Unit tests run without $DISPLAY.
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull());
}
