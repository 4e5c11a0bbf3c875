#include "platform/linux/themes/IconThemeCache.h"
#include "platform/linux/themes/IconThemeLookup.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "platform/linux/themes/ThemeIconEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <ctime>

namespace orvik::platform {
namespace {

// Two themes in a temporary folder: "Child" inherits "Parent"; hicolor holds app icons, and a
// pixmaps folder unthemed ones. Qt's theme settings point at it for the test's length.
class IconThemeLookupTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_savedPaths = QIcon::themeSearchPaths();
        m_savedFallbackPaths = QIcon::fallbackSearchPaths();
        m_savedTheme = QIcon::themeName();
        m_savedFallback = QIcon::fallbackThemeName();

        writeIndex(QStringLiteral("Child"), QStringLiteral("Parent"),
                   {{QStringLiteral("16x16/apps"), QStringLiteral("Size=16\nType=Fixed")},
                    {QStringLiteral("48x48/apps"), QStringLiteral("Size=48\nType=Fixed")},
                    {QStringLiteral("64x64/apps"), QStringLiteral("Size=64\nType=Fixed")},
                    {QStringLiteral("scalable/places"), QStringLiteral("Size=512\nMinSize=56\nMaxSize=512\nType=Scalable")},
                    {QStringLiteral("24x24@2/apps"), QStringLiteral("Size=24\nScale=2\nType=Fixed")}});
        writeIndex(QStringLiteral("Parent"), QString(),
                   {{QStringLiteral("32x32/apps"), QStringLiteral("Size=32\nType=Threshold\nThreshold=4")}});
        writeIndex(QStringLiteral("hicolor"), QString(), {{QStringLiteral("48x48/apps"), QStringLiteral("Size=48\nType=Fixed")}});
        QDir().mkpath(pixmaps());

        QIcon::setThemeSearchPaths({m_root.filePath(QStringLiteral("icons"))});
        QIcon::setFallbackSearchPaths({pixmaps()});
        QIcon::setThemeName(QStringLiteral("Child"));
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        IconThemeLookup::shared().reload();
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_savedPaths);
        QIcon::setFallbackSearchPaths(m_savedFallbackPaths);
        QIcon::setThemeName(m_savedTheme);
        QIcon::setFallbackThemeName(m_savedFallback);
        IconThemeLookup::shared().reload();
    }

    void writeIndex(const QString& theme, const QString& inherits, const QList<std::pair<QString, QString>>& directories)
    {
        QStringList names;
        QString groups;
        for (const auto& [name, keys] : directories) {
            names << name;
            groups += QStringLiteral("\n# the %1 folder\n[%1]\n%2\n").arg(name, keys);
        }
        QString text = QStringLiteral("[Icon Theme]\nName=%1\n").arg(theme);
        if (!inherits.isEmpty()) {
            text += QStringLiteral("Inherits=%1\n").arg(inherits);
        }
        text += QStringLiteral("Directories=%1\n").arg(names.join(QLatin1Char(',')));
        QDir().mkpath(themeFolder(theme));
        QFile file(themeFolder(theme) + QStringLiteral("/index.theme"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((text + groups).toUtf8());
    }
    // The icon's pixmap at `size` once its picture has been read on a worker.
    static QPixmap readyPixmap(const QIcon& icon, QSize size)
    {
        icon.pixmap(size, 1.0);
        EXPECT_TRUE(QTest::qWaitFor([] { return !Pictures::shared().isWaiting(); }, 10000));
        return icon.pixmap(size, 1.0);
    }

    // A square PNG of `side` pixels filled with `colour`, written by hand: Qt's image writer
    // would load every image plugin into the test for good.
    QString addPng(const QString& file, int side, QColor colour = Qt::red)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        const auto bigEndian = [](quint32 value) {
            const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
            return QByteArray(bytes, 4);
        };
        const auto chunk = [&](const char* type, const QByteArray& data) {
            const QByteArray body = QByteArray(type) + data;
            quint32 crc = 0xffffffffu;
            for (const char byte : body) {
                crc ^= quint8(byte);
                for (int bit = 0; bit < 8; ++bit) {
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
                }
            }
            return bigEndian(quint32(data.size())) + body + bigEndian(~crc);
        };
        QByteArray header = bigEndian(quint32(side)) + bigEndian(quint32(side));
        header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
        QByteArray row(1, '\0');                           // no filter
        for (int x = 0; x < side; ++x) {
            row += char(colour.red());
            row += char(colour.green());
            row += char(colour.blue());
            row += char(colour.alpha());
        }
        // qCompress gives a zlib stream after four bytes of length.
        const QByteArray pixels = qCompress(row.repeated(side)).mid(4);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) +
                  chunk("IEND", {}));
        return file;
    }
    QString themeFolder(const QString& theme) const { return m_root.filePath(QStringLiteral("icons/") + theme); }
    QString pixmaps() const { return m_root.filePath(QStringLiteral("pixmaps")); }

    QTemporaryDir m_root;
    QStringList m_savedPaths;
    QStringList m_savedFallbackPaths;
    QString m_savedTheme;
    QString m_savedFallback;
};

struct LookupCase {
    const char* name;
    int pixels;
    QString file;
};

// Icons of every kind of place and size, and where each lookup must lead.
QList<LookupCase> installIcons(IconThemeLookupTest& test);

TEST_F(IconThemeLookupTest, FindsTheFileOfTheNearestSizeAlongTheThemeChain)
{
    const QList<LookupCase> cases = installIcons(*this);
    for (const auto& c : cases) {
        EXPECT_EQ(IconThemeLookup::shared().find(QString::fromLatin1(c.name), c.pixels), c.file)
            << c.name << " at " << c.pixels;
    }
}

TEST_F(IconThemeLookupTest, ThemesCachesLeadToTheSameFilesAndAStaleOneIsPassedOver)
{
    const QList<LookupCase> cases = installIcons(*this);
    for (const char* theme : {"Child", "Parent", "hicolor"}) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("gtk-update-icon-cache"),
                                    {QStringLiteral("--force"), QStringLiteral("--quiet"), themeFolder(QLatin1String(theme))}),
                  0);
        ASSERT_TRUE(QFileInfo::exists(themeFolder(QLatin1String(theme)) + QStringLiteral("/icon-theme.cache")));
    }
    IconThemeLookup::shared().reload();
    for (const auto& c : cases) {
        EXPECT_EQ(IconThemeLookup::shared().find(QString::fromLatin1(c.name), c.pixels), c.file)
            << c.name << " at " << c.pixels;
    }

    // An icon installed after the cache was written: its folder is newer than the cache.
    const QString late = addPng(themeFolder(QStringLiteral("Child")) + QStringLiteral("/64x64/apps/late.png"), 64);
    const QString folder = themeFolder(QStringLiteral("Child")) + QStringLiteral("/64x64/apps");
    const timeval later[2] = {{::time(nullptr) + 60, 0}, {::time(nullptr) + 60, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), later), 0);
    IconThemeLookup::shared().reload();
    EXPECT_EQ(IconThemeLookup::shared().find(QStringLiteral("late"), 64), late);
}

TEST_F(IconThemeLookupTest, ADamagedCacheIsReadSafely)
{
    const QList<LookupCase> cases = installIcons(*this);
    const QString theme = themeFolder(QStringLiteral("Child"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("gtk-update-icon-cache"),
                                {QStringLiteral("--force"), QStringLiteral("--quiet"), theme}),
              0);
    QFile cacheFile(theme + QStringLiteral("/icon-theme.cache"));
    ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
    const QByteArray good = cacheFile.readAll();
    cacheFile.close();
    const QStringList directories{QStringLiteral("16x16/apps"), QStringLiteral("48x48/apps")};
    // Every word of the file in turn set to offsets past its end, to zero and to its own place:
    // chains that run off the file or round in circles, lengths beyond it.
    for (qsizetype at = 0; at + 4 <= good.size(); at += 4) {
        for (const quint32 value : {0xffffff00u, 0u, quint32(at), quint32(good.size() - 2)}) {
            QByteArray damaged = good;
            damaged[at] = char(value >> 24);
            damaged[at + 1] = char(value >> 16);
            damaged[at + 2] = char(value >> 8);
            damaged[at + 3] = char(value);
            QFile out(cacheFile.fileName());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(damaged);
            out.close();
            if (const auto cache = IconThemeCache::open(theme, directories)) {
                for (const char* name : {"app", "text-x", "missing"}) {
                    for (const IconThemeCache::Entry& entry : cache->find(QLatin1String(name))) {
                        EXPECT_LE(entry.directory.size(), good.size());
                    }
                }
            }
        }
    }
    // Cut short, the file is not used at all.
    QFile out(cacheFile.fileName());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(good.left(10));
    out.close();
    EXPECT_EQ(IconThemeCache::open(theme, directories), nullptr);
    IconThemeLookup::shared().reload();
    EXPECT_EQ(IconThemeLookup::shared().find(QStringLiteral("app"), 48), cases.at(1).file);
}

QList<LookupCase> installIcons(IconThemeLookupTest& test)
{
    const QString child = test.themeFolder(QStringLiteral("Child"));
    const QString small = test.addPng(child + QStringLiteral("/16x16/apps/app.png"), 16);
    const QString medium = test.addPng(child + QStringLiteral("/48x48/apps/app.png"), 48);
    const QString large = test.addPng(child + QStringLiteral("/64x64/apps/app.png"), 64);
    test.addPng(child + QStringLiteral("/24x24@2/apps/app.png"), 48);
    const QString place = test.addPng(child + QStringLiteral("/scalable/places/app.png"), 512);
    const QString inherited =
        test.addPng(test.themeFolder(QStringLiteral("Parent")) + QStringLiteral("/32x32/apps/only-parent.png"), 32);
    const QString hicolor =
        test.addPng(test.themeFolder(QStringLiteral("hicolor")) + QStringLiteral("/48x48/apps/only-hicolor.png"), 48);
    const QString unthemed = test.addPng(test.pixmaps() + QStringLiteral("/only-pixmap.png"), 32);
    const QString generic = test.addPng(child + QStringLiteral("/48x48/apps/text-x.png"), 48);
    return {
        {"app", 16, small},
        {"app", 48, medium},
        {"app", 64, large},
        {"app", 200, place},            // a scalable folder's range
        {"app", 40, medium},            // nearest: 48 is 8 away, 16 is 24
        {"app", 56, place},             // scalable from 56
        {"app", 32, medium},            // 16 and 48 both 16 away: the larger
        {"only-parent", 30, inherited}, // within the parent's threshold
        {"only-parent", 256, inherited},
        {"only-hicolor", 48, hicolor},
        {"only-pixmap", 48, unthemed},
        {"text-x-generic", 48, generic}, // the more generic name
        {"missing", 48, QString()},
        {"../Parent/32x32/apps/only-parent", 32, QString()}, // no climbing out of the themes
        {"", 48, QString()},
    };
}

TEST_F(IconThemeLookupTest, SeesIconsInstalledAfterAReload)
{
    IconThemeLookup& lookup = IconThemeLookup::shared();
    EXPECT_TRUE(lookup.find(QStringLiteral("late"), 48).isEmpty());
    // A theme folder added later: found once the themes are read again.
    writeIndex(QStringLiteral("Later"), QString(), {{QStringLiteral("48x48/apps"), QStringLiteral("Size=48\nType=Fixed")}});
    const QString late = addPng(themeFolder(QStringLiteral("Later")) + QStringLiteral("/48x48/apps/late.png"), 48);
    QIcon::setThemeName(QStringLiteral("Later"));
    refreshIconThemes();
    EXPECT_EQ(lookup.find(QStringLiteral("late"), 48), late);
    // An icon added to the same theme after it was looked for in vain.
    EXPECT_TRUE(lookup.find(QStringLiteral("later"), 48).isEmpty());
    const QString later = addPng(themeFolder(QStringLiteral("Later")) + QStringLiteral("/48x48/apps/later.png"), 48);
    refreshIconThemes();
    EXPECT_EQ(lookup.find(QStringLiteral("later"), 48), later);
}

TEST_F(IconThemeLookupTest, AThemeIconIsReadAtTheSizeAskedWithoutTheImagePlugins)
{
    addPng(themeFolder(QStringLiteral("Child")) + QStringLiteral("/scalable/places/folder.png"), 512, Qt::blue);
    QDir().mkpath(themeFolder(QStringLiteral("Child")) + QStringLiteral("/48x48/apps"));
    QFile svg(themeFolder(QStringLiteral("Child")) + QStringLiteral("/48x48/apps/drawn.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='48' height='24'>"
              "<rect width='48' height='24' fill='#00ff00'/></svg>");
    svg.close();

    const QIcon folder = ThemeIconEngine::icon(QStringLiteral("folder"));
    ASSERT_FALSE(folder.isNull());
    const QPixmap shown = readyPixmap(folder, QSize(56, 56));
    EXPECT_EQ(shown.size(), QSize(56, 56));
    EXPECT_EQ(shown.toImage().pixelColor(28, 28), QColor(Qt::blue));

    // A picture keeps its shape; a small one is kept for the lists that paint it again.
    const QIcon drawn = ThemeIconEngine::icon(QStringLiteral("drawn"));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(readyPixmap(drawn, QSize(40, 40)).size(), QSize(40, 20));
    EXPECT_EQ(drawn.pixmap(QSize(40, 40), 1.0).toImage().pixelColor(20, 10), QColor(0, 255, 0));
    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    drawn.paint(&painter, QRect(0, 0, 40, 40));
    painter.end();
    EXPECT_EQ(painted.pixelColor(20, 20), QColor(0, 255, 0));
    EXPECT_EQ(painted.pixelColor(20, 2).alpha(), 0) << "centred in the rectangle";

    EXPECT_TRUE(ThemeIconEngine::icon(QStringLiteral("missing")).isNull());

    // A letter drawn as text, while the application's font is set in pixels.
    QFile lettered(themeFolder(QStringLiteral("Child")) + QStringLiteral("/48x48/apps/lettered.svg"));
    ASSERT_TRUE(lettered.open(QIODevice::WriteOnly));
    lettered.write("<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
                   "<text x='4' y='44' fill='#0000ff'><tspan x='4' y='44' style='font-size:48px'>T</tspan></text></svg>");
    lettered.close();
    const QFont applicationFont = QGuiApplication::font();
    QFont pixelFont = applicationFont;
    pixelFont.setPixelSize(13);
    QGuiApplication::setFont(pixelFont);
    const QImage letter = ThemeIconEngine::read(lettered.fileName(), QSize(96, 96));
    QGuiApplication::setFont(applicationFont);
    int inked = 0;
    for (int y = 0; y < letter.height(); ++y) {
        for (int x = 0; x < letter.width(); ++x) {
            inked += letter.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200) << "the letter is drawn";

    // Guessing a file's format would have loaded every image plugin installed for good.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
}

// A theme icon's picture is read on a worker: until it is ready the icon draws another size of
// it, or nothing, and Pictures says when it has come. Pictures are kept for every icon of the
// name. One that cannot be read gives way to the fallback icon's.
TEST_F(IconThemeLookupTest, PicturesAreReadOnWorkersAndKeptForEveryIconOfTheirName)
{
    const QString file = themeFolder(QStringLiteral("Child")) + QStringLiteral("/64x64/apps/tool.png");
    const auto colourOf = [](const QPixmap& pixmap) {
        const QImage image = pixmap.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // The picture once it is no longer waited for.
    const auto settled = [](const QString& name, const QString& fallback, QSize size) {
        Pictures::Picture picture;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (picture = ThemeIconEngine::picture(name, fallback, size)).state !=
                       Pictures::State::waiting;
            },
            10000));
        return picture;
    };
    addPng(file, 64, Qt::red);
    const Pictures::Picture first = ThemeIconEngine::picture(QStringLiteral("tool"), {}, QSize(64, 64));
    EXPECT_EQ(first.state, Pictures::State::waiting);
    EXPECT_TRUE(first.pixmap.isNull()) << "no size of it is ready to stand in";
    QSignalSpy arrived(&Pictures::shared(), &Pictures::arrived);
    const Pictures::Picture ready = settled(QStringLiteral("tool"), {}, QSize(64, 64));
    ASSERT_EQ(ready.state, Pictures::State::ready);
    EXPECT_EQ(colourOf(ready.pixmap), QColor(Qt::red));
    EXPECT_GE(arrived.count(), 1);

    // Kept: the file's new colour shows only in sizes read since.
    addPng(file, 64, Qt::blue);
    EXPECT_EQ(colourOf(ThemeIconEngine::picture(QStringLiteral("tool"), {}, QSize(64, 64)).pixmap),
              QColor(Qt::red));
    const Pictures::Picture smaller = ThemeIconEngine::picture(QStringLiteral("tool"), {}, QSize(32, 32));
    EXPECT_EQ(smaller.state, Pictures::State::waiting);
    EXPECT_EQ(smaller.pixmap.size(), QSize(32, 32)) << "the kept size stands in, fitted";
    EXPECT_EQ(colourOf(smaller.pixmap), QColor(Qt::red));
    EXPECT_EQ(colourOf(settled(QStringLiteral("tool"), {}, QSize(32, 32)).pixmap), QColor(Qt::blue));

    // A file that is no picture: the fallback's picture is drawn instead.
    QFile broken(themeFolder(QStringLiteral("Child")) + QStringLiteral("/64x64/apps/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n but nothing after");
    broken.close();
    const Pictures::Picture fallback =
        settled(QStringLiteral("broken"), QStringLiteral("tool"), QSize(64, 64));
    EXPECT_EQ(fallback.state, Pictures::State::ready);
    EXPECT_EQ(colourOf(fallback.pixmap), QColor(Qt::red));
    EXPECT_EQ(ThemeIconEngine::picture(QStringLiteral("broken"), {}, QSize(64, 64)).state,
              Pictures::State::failed);
    EXPECT_FALSE(Pictures::shared().isWaiting());
}

} // namespace
} // namespace orvik::platform
