// Pictures read from files the dock does not own: an SVG that links a named pipe is drawn
// without the link, and a named pipe posing as a picture is passed over, both at once; no
// worker is left waiting in open(). What a picture costs to draw is bounded.
#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/ThemeIconEngine.h"

#include "LargePictures.h"
#include "PngBytes.h"
#include "ProcFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvik::platform {
namespace {

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo()).constData(), 0600), 0);
    }

    QString fifo() const { return m_root.filePath(QStringLiteral("pipe")); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs `read` on a thread of its own and waits up to 10 s for it. A read that waits in
    // open() on the pipe longer is let go (a writer comes and goes) and counts as hung.
    QImage readWithin(const std::function<QImage()>& read, bool* hung)
    {
        auto promise = std::make_shared<std::promise<QImage>>();
        std::future<QImage> result = promise->get_future();
        std::thread([promise, read] { promise->set_value(read()); }).detach();
        *hung = result.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            const int writer =
                ::open(QFile::encodeName(fifo()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        return result.get();
    }

    QTemporaryDir m_root;
};

TEST_F(ImageFileTest, AnSvgIsDrawnWithoutWhatItLinksOutsideItself)
{
    const QByteArray pipe = QFile::encodeName(fifo());
    const QByteArray nested =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='8' height='8'><image width='8' height='8' xlink:href='" +
        pipe + "'/><rect width='8' height='8' fill='#0000ff'/></svg>";
    const struct {
        const char* name;
        QByteArray link;
    } cases[] = {
        {"an image linking the pipe by its path",
         "<image y='24' width='48' height='24' xlink:href='" + pipe + "'/>"},
        {"by a file: address", "<image y='24' width='48' height='24' xlink:href='file://" + pipe + "'/>"},
        {"by SVG 2's plain href", "<image y='24' width='48' height='24' href='" + pipe + "'/>"},
        {"relative to the folder", "<image y='24' width='48' height='24' xlink:href='pipe'/>"},
        {"named through an entity", "<image y='24' width='48' height='24' xlink:href='&pipe;'/>"},
        {"an image of an SVG inside a data: address",
         "<image y='24' width='48' height='24' xlink:href='data:image/svg+xml;base64," + nested.toBase64() +
             "'/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray svg =
            "<?xml version='1.0'?>\n"
            "<!DOCTYPE svg [<!ENTITY pipe '" +
            pipe +
            "'>]>\n"
            "<?xml-stylesheet type=\"text/css\" href=\"" +
            pipe +
            "\"?>\n"
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
            "width='48' height='48'><rect width='48' height='24' fill='#00ff00'/>" +
            c.link + "</svg>";
        const QString path = write(QStringLiteral("linking.svg"), svg);
        bool hung = false;
        QElapsedTimer timer;
        timer.start();
        const QImage image = readWithin([path] { return ThemeIconEngine::read(path, QSize(48, 48)); }, &hung);
        EXPECT_FALSE(hung) << "the renderer opened the pipe";
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(24, 12), QColor(0, 255, 0)) << "its own shapes are drawn";
        EXPECT_FALSE(ImageFile::withoutOutsideLinks(svg).contains(pipe));
    }
}

TEST_F(ImageFileTest, LinksWithinTheDocumentAndDataImagesStay)
{
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='40' height='20'><defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/>"
        "</linearGradient><linearGradient id='h' xlink:href='#g'/>"
        "<rect id='r' width='20' height='20' fill='url(#h)'/></defs><use xlink:href='#r'/>"
        "<image x='20' width='20' height='20' xlink:href='data:image/png;base64," +
        test::pngOf(Qt::red).toBase64() + "'/></svg>";
    const QByteArray clean = ImageFile::withoutOutsideLinks(svg);
    EXPECT_TRUE(clean.contains("xlink:href=\"#g\""));
    EXPECT_TRUE(clean.contains("xlink:href=\"#r\""));
    EXPECT_TRUE(clean.contains("data:image/png;base64,"));
    ImageFile::Reading reading;
    reading.format = "svg";
    const QImage image = ImageFile::decode(svg, reading);
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 255)) << "the used shape with its gradient";
    EXPECT_EQ(image.pixelColor(30, 10), QColor(255, 0, 0)) << "the picture in the data: address";
    EXPECT_TRUE(ImageFile::withoutOutsideLinks("<svg><unclosed></svg>").isEmpty());
}

// A pipe, or a link to one, in place of an icon file is passed over at once, whatever format
// it is read as.
TEST_F(ImageFileTest, OnlyRegularFilesAreRead)
{
    const QString linked = m_root.filePath(QStringLiteral("linked.png"));
    ASSERT_TRUE(QFile::link(fifo(), linked));
    ASSERT_TRUE(QFile::link(fifo(), m_root.filePath(QStringLiteral("pipe.svg"))));
    for (const QString& path : {fifo(), linked, m_root.filePath(QStringLiteral("pipe.svg"))}) {
        SCOPED_TRACE(path.toStdString());
        for (const QByteArray& format : {QByteArray(), QByteArray("png"), QByteArray("svg")}) {
            bool hung = false;
            ImageFile::Reading reading;
            reading.format = format;
            reading.guessOnFailure = true;
            const QImage image = readWithin([&] { return ImageFile::read(path, reading); }, &hung);
            EXPECT_FALSE(hung) << format.constData();
            EXPECT_TRUE(image.isNull());
        }
        bool hung = false;
        EXPECT_TRUE(readWithin([&] { return ThemeIconEngine::read(path, QSize(32, 32)); }, &hung).isNull());
        EXPECT_FALSE(hung);
    }
}

// The header of a BMP picture of `width` by `height` pixels, 24 bits each, with no pixels.
QByteArray bmpHeader(int width, int height)
{
    QByteArray bytes(54, '\0');
    const auto put = [&bytes](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, quint32(width));
    put(22, quint32(height));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// A picture is decoded at about the size it is shown, within its budget of pixels, bytes, time
// and memory: one beyond it is not drawn, whatever its header claims, and costs little to refuse.
// Each of them, small on disk, took from hundreds of megabytes to gigabytes, and seconds to
// minutes, before its bound.
TEST_F(ImageFileTest, APictureIsDrawnWithinItsBudgetOrNotAtAll)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
                           "<rect width='32' height='32' fill='#2878c8'/></svg>";
    QByteArray hugePng = test::solidPng(16, 16, false);
    // The header claims 200,000 by 200,000 pixels; its CRC is not looked at before the size.
    qToBigEndian(quint32(200000), hugePng.data() + 16);
    qToBigEndian(quint32(200000), hugePng.data() + 20);
    ImageFile::Budget quick;
    quick.milliseconds = 50;
    // What the SVG plugin draws when an SVG shows another as an image: under it, a square.
    const auto nesting = [](const QByteArray& inner) {
        QByteArray outer = test::nestingSvg(inner);
        return outer.insert(outer.indexOf("<image"), "<rect width='256' height='256' fill='#2878c8'/>");
    };
    const QByteArray hugeSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='30000' height='30000'>"
                               "<rect width='30000' height='30000' fill='#2878c8'/></svg>";
    const struct {
        const char* name;
        QByteArray bytes;
        QSize fitInto;
        ImageFile::Budget budget;
        QSize drawn; // 0 by 0: not drawn
        QColor colour = QColor(40, 120, 200);
    } cases[] = {
        {"an interlaced PNG of 8000 by 8000 pixels, read from its first pass",
         test::solidPng(8000, 8000, true),
         QSize(256, 256),
         {},
         QSize(256, 256)},
        {"a PNG read a row at a time and averaged down",
         test::solidPng(2000, 1000, false),
         QSize(64, 64),
         {},
         QSize(64, 32)},
        {"a small interlaced PNG read whole",
         test::solidPng(300, 300, true),
         QSize(600, 600),
         {},
         QSize(600, 600)},
        {"an interlaced PNG too large to hold, shown larger than its first pass",
         test::solidPng(6000, 6000, true),
         QSize(1024, 1024),
         {},
         QSize(0, 0)},
        {"a PNG claiming more pixels than the budget", hugePng, QSize(64, 64), {}, QSize(0, 0)},
        {"a PNG cut short", test::solidPng(64, 64, false).left(100), QSize(64, 64), {}, QSize(0, 0)},
        {"a BMP claiming more pixels than are held at once",
         bmpHeader(20000, 20000),
         QSize(64, 64),
         {},
         QSize(0, 0)},
        {"an SVG", svg, QSize(64, 64), {}, QSize(64, 64)},
        {"a compressed SVG", test::gzipped(svg), QSize(64, 64), {}, QSize(64, 64)},
        {"an SVG of more elements than the budget",
         test::manyPathsSvg(ImageFile::Budget().svgElements),
         QSize(64, 64),
         {},
         QSize(0, 0)},
        {"a compressed SVG inflating beyond the budget",
         test::gzipped(svg.chopped(6) + QByteArray(ImageFile::Budget().svgBytes, ' ') + "</svg>"),
         QSize(64, 64),
         {},
         QSize(0, 0)},
        {"an SVG not drawn within its time", test::layeredSvg(3000), QSize(256, 256), quick, QSize(0, 0)},
        {"an SVG of one path of 740,000 segments, dashed every 0.01 and stroked 40 wide",
         test::dashedPathSvg(740'000),
         QSize(256, 256),
         {},
         QSize(0, 0)},
        {"an SVG of one path stroked 30,000 wide with round joins",
         test::roundJoinedSvg(30'000, 30'000),
         QSize(256, 256),
         {},
         QSize(0, 0)},
        {"an SVG of curves reaching far beyond it",
         test::farCurvesSvg(10'000),
         QSize(256, 256),
         {},
         QSize(0, 0)},
        {"an SVG showing that dashed path as an image, drawn without it",
         nesting(test::dashedPathSvg(20'000)),
         QSize(64, 64),
         {},
         QSize(64, 64)},
        {"an SVG showing one of 30,000 by 30,000 as an image, drawn without it",
         nesting(hugeSvg),
         QSize(64, 64),
         {},
         QSize(64, 64)},
        {"a progressive JPEG of 10,000 by 10,000 pixels",
         test::progressiveJpeg(10'000, 10'000),
         QSize(256, 256),
         {},
         QSize(0, 0)},
        {"a progressive JPEG of 4000 by 3000 pixels",
         test::progressiveJpeg(4000, 3000),
         QSize(64, 64),
         {},
         QSize(64, 48),
         QColor(128, 128, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile::Reading reading;
        reading.fitInto = c.fitInto;
        reading.budget = c.budget;
        QElapsedTimer timer;
        timer.start();
        QImage image;
        const qint64 peakKiB = test::peakMemoryKiB([&] { image = ImageFile::decode(c.bytes, reading); });
        EXPECT_LT(timer.elapsed(), 5000);
        // A few tens of megabytes at most here; the sanitizer's own bookkeeping comes on top.
        EXPECT_GE(peakKiB, 0);
        EXPECT_LT(peakKiB, 256 * 1024);
        EXPECT_EQ(image.size(), c.drawn);
        if (!image.isNull()) {
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), c.colour);
        }
    }
}

} // namespace
} // namespace orvik::platform
