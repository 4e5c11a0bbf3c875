#include "platform/linux/x11/FreedesktopDesktopPicture.h"

#include "LargePictures.h"
#include "TempHomeTest.h"

#include <QImage>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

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

TEST_F(FreedesktopDesktopPictureTest, TheSettingsFileIsReadAwayFromTheCallerAtTheSizeAskedWithinTheBudget)
{
    // The desktop picture with no root pixmap (no display here) and `path` as the GNOME setting's.
    const auto read = [](const QString& path) {
        FreedesktopDesktopPicture desktop([path] { return std::optional<QString>(path); });
        QObject context;
        std::optional<QImage> answer;
        desktop.read(QSize(1400, 5600), &context, [&](const QImage& image) { answer = image; });
        EXPECT_FALSE(answer); // never from within the call
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000)) << path.toStdString();
        return answer.value_or(QImage());
    };
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    const QString file = homePath() + QStringLiteral("/wall.png");
    ASSERT_TRUE(picture.save(file));
    const QImage shown = read(file);
    EXPECT_EQ(shown.size(), QSize(1400, 933));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(200, 40, 90));
    // A JPEG named as a PNG is read as its bytes tell.
    const QString misnamed = homePath() + QStringLiteral("/photo.png");
    ASSERT_TRUE(picture.save(misnamed, "JPG"));
    EXPECT_EQ(read(misnamed).size(), QSize(1400, 933));

    // A named pipe posing as a picture would block the reader: it is never opened. Nor is anything
    // beyond the budget of a picture from outside drawn: an interlaced PNG of 8000 by 8000 pixels
    // (250 KB) would be decoded whole to be shown this large.
    const QString pipe = homePath() + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& none :
         {pipe, homePath(), homePath() + QStringLiteral("/missing.png"),
          writeFile(QStringLiteral("notes.png"), "not a picture"),
          writeFile(QStringLiteral("interlaced.png"), orvik::test::solidPng(8000, 8000, true))})
        EXPECT_TRUE(read(none).isNull()) << none.toStdString();
}

TEST_F(FreedesktopDesktopPictureTest, NoDisplayMeansNoRootPicture)
{
    // Unit tests run without $DISPLAY.
    EXPECT_TRUE(FreedesktopDesktopPicture::rootPixmap().isNull());
    // Offscreen, the first screen is known all the same.
    EXPECT_FALSE(FreedesktopDesktopPicture::firstScreen().isEmpty());
}
