#include "platform/LogCategories.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace orvik {
namespace {

QStringList g_said;

void collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_said << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

// What Qt's picture readers say of the pictures the dock is given is kept off standard error;
// the program's own categories and Qt's others still speak.
TEST(LogCategories, ThePictureReadersAreKeptQuietAndNothingElse)
{
    keepPictureReadersQuiet();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // A picture beyond the allocation limit: Qt's reader refuses it and says so.
    QImage picture(2048, 2048, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&out, "BMP"));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, "bmp");
    reader.setAllocationLimit(1);
    EXPECT_TRUE(reader.read().isNull());
    qCWarning(lcPlatform) << "said";
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_said, QStringList{QStringLiteral("orvik.platform: said")});

    for (const char* name : {"qt.gui.imageio", "qt.gui.imageio.jpeg", "qt.svg"})
        EXPECT_FALSE(QLoggingCategory(name).isWarningEnabled()) << name;
    EXPECT_TRUE(QLoggingCategory("qt.qpa.xcb").isWarningEnabled());
}

} // namespace
} // namespace orvik
