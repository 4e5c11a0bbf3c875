#include "dock/icons/IconCache.h"
#include "dock/icons/AppIconView.h"

#include "FakeAppCatalog.h"
#include "LargePictures.h"
#include "ProcFiles.h"
#include "TempHomeTest.h"
#include "platform/folders/FileKinds.h"
#include "platform/folders/FileWork.h"
#include "platform/linux/themes/Pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik {
namespace {

// Which of the test colours an icon mostly shows.
enum class Hue { red, green, blue, other };

Hue dominantHue(const QImage& input)
{
    const QImage image = input.convertToFormat(QImage::Format_ARGB32);
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    if (c.alpha() < 128) {
        return Hue::other;
    }
    if (c.red() > 180 && c.green() < 80 && c.blue() < 80) {
        return Hue::red;
    }
    if (c.green() > 180 && c.red() < 80 && c.blue() < 80) {
        return Hue::green;
    }
    if (c.blue() > 180 && c.red() < 80 && c.green() < 80) {
        return Hue::blue;
    }
    return Hue::other;
}

class IconCacheTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        pack = homePath() + QStringLiteral("/pack");
        QDir().mkpath(pack);
        auto& editor =
            catalog.add(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Text Editor"));
        editorPath = editor.path;
    }

    IconCache makeCache(qint64 budget = 48 * 1024 * 1024)
    {
        return IconCache(
            IconCache::Sources{[this] { return customIcons; }, [this] { return packPath; }, &catalog},
            budget);
    }

    // Writes a solid image file; returns its path.
    QString writeImage(const QString& path, const QColor& color, const char* format = nullptr,
                       QSize size = {64, 64})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << path.toStdString() << writer.errorString().toStdString();
        return path;
    }

    // Adds an app with an Icon= value; returns its path.
    QString addApp(const QString& desktopId, const QString& name, const QString& iconName)
    {
        auto& entry = catalog.add(desktopId, name);
        entry.iconName = iconName;
        return entry.path;
    }

    // The icon's hue once the image files it may come from have been read.
    Hue hueOf(IconCache& cache, const QString& path)
    {
        cache.icon(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(); }, 10000));
        return dominantHue(cache.pixmap(path, 64).toImage());
    }

    test::FakeAppCatalog catalog;
    QString editorPath;
    QString pack;
    QMap<QString, QString> customIcons;
    std::optional<QString> packPath;
};

TEST_F(IconCacheTest, CustomIconComesFirstThenTheIconPack)
{
    packPath = pack;
    writeImage(pack + "/org.example.Editor.png", Qt::blue);
    customIcons[editorPath] = writeImage(homePath() + "/custom/editor.png", Qt::red);
    IconCache cache = makeCache();
    EXPECT_EQ(hueOf(cache, editorPath), Hue::red);

    // The custom file disappears: after the store empties the caches, the pack's image shows.
    QFile::remove(customIcons[editorPath]);
    EXPECT_EQ(hueOf(cache, editorPath), Hue::red) << "kept until the caches are emptied";
    QSignalSpy cleared(&cache, &IconCache::changed);
    cache.clear();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(hueOf(cache, editorPath), Hue::blue);
}

TEST_F(IconCacheTest, IconPackTriesBundleIdThenNameThenLowerCaseNameInExtensionOrder)
{
    packPath = pack;
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QColor>> files;
        Hue expected;
    };
    const Case cases[] = {
        {"bundle id (icns) beats display name (png)",
         {{"org.example.Editor.icns", Qt::blue}, {"Text Editor.png", Qt::green}},
         Hue::blue},
        {"png beats jpeg of the same name",
         {{"Text Editor.jpg", Qt::blue}, {"Text Editor.png", Qt::green}},
         Hue::green},
        {"webp is read", {{"Text Editor.webp", Qt::red}}, Hue::red},
        {"lower-cased name", {{"text editor.png", Qt::green}}, Hue::green},
        {"name beats lower-cased name",
         {{"text editor.png", Qt::green}, {"Text Editor.jpeg", Qt::red}},
         Hue::red},
    };
    for (const auto& c : cases) {
        QDir(pack).removeRecursively();
        QDir().mkpath(pack);
        for (const auto& [file, color] : c.files) {
            writeImage(pack + "/" + file, color);
        }
        IconCache cache = makeCache();
        EXPECT_EQ(hueOf(cache, editorPath), c.expected) << c.name;
    }
}

TEST_F(IconCacheTest, FilesAndFoldersNeverTakeIconPackImagesButDoTakeCustomIcons)
{
    packPath = pack;
    const QString folder = homePath() + "/Projects";
    const QString file = homePath() + "/notes.txt";
    QDir().mkpath(folder);
    writeFile("notes.txt", "hello");
    writeImage(pack + "/Projects.png", Qt::red);
    writeImage(pack + "/notes.txt.png", Qt::red);
    writeImage(pack + "/notes.png", Qt::red);
    IconCache cache = makeCache();
    EXPECT_NE(hueOf(cache, folder), Hue::red);
    EXPECT_NE(hueOf(cache, file), Hue::red);

    customIcons[file] = writeImage(homePath() + "/custom/notes.png", Qt::green);
    cache.clear();
    EXPECT_EQ(hueOf(cache, file), Hue::green);
}

TEST_F(IconCacheTest, NamedPipesPosingAsImagesAreNeverOpened)
{
    // Opening a pipe waits for a writer that never comes, which would freeze the dock.
    QDir().mkpath(homePath() + "/custom");
    customIcons[editorPath] = homePath() + "/custom/pipe.png";
    ASSERT_EQ(mkfifo(QFile::encodeName(customIcons[editorPath]).constData(), 0600), 0);
    packPath = pack;
    ASSERT_EQ(mkfifo(QFile::encodeName(pack + "/org.example.Editor.png").constData(), 0600), 0);
    writeImage(pack + "/Text Editor.png", Qt::green);
    IconCache cache = makeCache();
    EXPECT_EQ(hueOf(cache, editorPath), Hue::green);
}

TEST_F(IconCacheTest, UnreadableCustomIconFallsThrough)
{
    customIcons[editorPath] = writeFile("custom/broken.png", "not an image");
    packPath = pack;
    writeImage(pack + "/Text Editor.png", Qt::green);
    IconCache cache = makeCache();
    EXPECT_EQ(hueOf(cache, editorPath), Hue::green);
}

TEST(IconPackCandidates, SkipNamesThatCouldLeaveTheFolder)
{
    struct Case {
        QString bundleId;
        QString name;
        QStringList expected;
    };
    const Case cases[] = {
        {"org.example.Editor.desktop", "Text Editor", {"org.example.Editor", "Text Editor", "text editor"}},
        {"", "mpv", {"mpv"}},
        {"../../etc/passwd", "..", {}},
        {"a/b.desktop", "Files/Docs", {}},
        {".", "../Evil", {}},
        {"ok.desktop", QStringLiteral("bad") + QChar(0) + "name", {"ok"}},
        {".desktop", "Viewer.desktop", {"Viewer", "viewer"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconCache::iconPackCandidates(c.bundleId, c.name), c.expected) << c.bundleId.toStdString();
    }
}

TEST_F(IconCacheTest, HostileDisplayNameReadsNothingOutsideThePack)
{
    // "../outside" would name pack/../outside.png, a file next to the pack folder.
    const QString hostile = addApp("evil.desktop", "../outside", "no-such-icon-anywhere");
    writeImage(homePath() + "/outside.png", Qt::red);
    writeImage(homePath() + "/outside.webp", Qt::red);
    packPath = pack;
    IconCache cache = makeCache();
    std::optional<QImage> custom;
    cache.customIcon(hostile, &cache, [&](const QImage& image) { custom = image; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return custom.has_value(); }, 10000));
    EXPECT_TRUE(custom->isNull());
    EXPECT_NE(hueOf(cache, hostile), Hue::red);
}

TEST_F(IconCacheTest, SystemIconsComeFromTheAppEntryTheMimeTypeAndTheTheme)
{
    // Each entry is finished before the next is added: adding may move the earlier ones.
    const QString absoluteIcon = writeImage(homePath() + "/icons/absolute.png", Qt::blue);
    const QString absolute = addApp("absolute.desktop", "Absolute", absoluteIcon);
    const QString missing = addApp("missing.desktop", "Missing", "no-such-icon-anywhere");
    QDir().mkpath(homePath() + "/Folder");
    writeFile("readme.txt", "text");
    IconCache cache = makeCache();

    EXPECT_EQ(hueOf(cache, absolute), Hue::blue);
    EXPECT_EQ(cache.icon(missing).name(), QStringLiteral("application-x-executable"));
    EXPECT_EQ(cache.icon(homePath() + "/Folder").name(), QStringLiteral("folder"));
    EXPECT_EQ(cache.icon(homePath() + "/readme.txt").name(), QStringLiteral("text-x-generic"));
    EXPECT_EQ(cache.trashIcon(true).name(), QStringLiteral("user-trash-full"));
    EXPECT_EQ(cache.trashIcon(false).name(), QStringLiteral("user-trash"));
    EXPECT_FALSE(cache.pixmap(homePath() + "/Folder", 48).toImage().isNull());
}

// A picture that would take gigabytes to draw (one path of 740,000 segments, dashed every 0.01)
// is given up before it is drawn, whether an app's Icon= names its file or a theme holds it under
// the app's icon name: the app shows the generic icon, and the dock holds little more meanwhile.
TEST_F(IconCacheTest, APictureTooCostlyToDrawGivesTheGenericIcon)
{
    const QByteArray dashed = test::dashedPathSvg(740'000);
    writeFile(".local/share/icons/hicolor/scalable/apps/orvik-test-dashed.svg", dashed);
    const QString byPath = addApp("path.desktop", "By Path", writeFile("Pictures/dashed.svg", dashed));
    const QString byTheme = addApp("theme.desktop", "By Theme", "orvik-test-dashed");
    const QString generic = addApp("generic.desktop", "Generic", "no-such-icon-anywhere");
    IconCache cache = makeCache();
    // What is drawn for `app` once its pictures have come.
    const auto drawn = [&](const QString& app) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                cache.pixmap(app, 64);
                return !cache.isLoading() && !platform::Pictures::shared().isWaiting();
            },
            20000));
        return cache.pixmap(app, 64).toImage();
    };
    const QImage genericIcon = drawn(generic);
    ASSERT_FALSE(genericIcon.isNull());
    for (const QString& app : {byPath, byTheme}) {
        SCOPED_TRACE(app.toStdString());
        QImage icon;
        const qint64 peakKiB = test::peakMemoryKiB([&] { icon = drawn(app); });
        EXPECT_EQ(icon, genericIcon);
        EXPECT_GE(peakKiB, 0);
        EXPECT_LT(peakKiB, 256 * 1024);
    }
}

// Image files of the icon pack are read on a worker: the theme's icon stands in until then, and
// the dock is told when the pack's image has come.
TEST_F(IconCacheTest, IconPackImagesAreReadOffTheGuiThreadAndReplaceTheStandIn)
{
    packPath = pack;
    writeImage(pack + "/Text Editor.png", Qt::green);
    IconCache cache = makeCache();
    QSignalSpy changed(&cache, &IconCache::changed);
    EXPECT_NE(dominantHue(cache.pixmap(editorPath, 64).toImage()), Hue::green);
    EXPECT_TRUE(cache.isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(); }, 10000));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(dominantHue(cache.pixmap(editorPath, 64).toImage()), Hue::green);
    EXPECT_EQ(cache.lookups(), 1);
}

// Files and folders are drawn as FileKinds says they are; until it knows, their icons are guessed
// from their names, and the dock is told when they are known.
TEST_F(IconCacheTest, FilesAndFoldersAreGuessedFromTheirNamesUntilTheirKindIsKnown)
{
    platform::FileKinds kinds;
    IconCache cache(IconCache::Sources{{}, {}, &catalog, &kinds});
    QSignalSpy changed(&cache, &IconCache::changed);
    const QString folderWithEnding = homePath() + "/Photos.zip";
    QDir().mkpath(folderWithEnding);
    const QString fileWithoutEnding = writeFile("Notes", "plain words");
    EXPECT_NE(cache.icon(folderWithEnding).name(), QStringLiteral("folder")) << "guessed: an archive";
    EXPECT_EQ(cache.icon(fileWithoutEnding).name(), QStringLiteral("folder")) << "guessed: no ending";
    EXPECT_EQ(cache.standInCount(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !kinds.isAsking() && changed.count() > 0; }, 10000));
    EXPECT_EQ(cache.icon(folderWithEnding).name(), QStringLiteral("folder"));
    EXPECT_NE(cache.icon(fileWithoutEnding).name(), QStringLiteral("folder"));
    EXPECT_EQ(cache.standInCount(), 0);
    // What a listing worker tells is taken as well.
    kinds.learn({{fileWithoutEnding, platform::FileKinds::folder()}});
    EXPECT_EQ(cache.icon(fileWithoutEnding).name(), QStringLiteral("folder"));
}

// What a stack's worker tells of its entries, whatever their names: a file whose name is no UTF-8
// is a file, a link that leads round in a loop or nowhere is a link, and only folders (or links
// to them) are drawn as folders.
TEST_F(IconCacheTest, AStacksEntriesAreDrawnAsWhatTheyAreWhateverTheirNames)
{
    const QByteArray stack = QFile::encodeName(homePath()) + "/Stack";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(stack + "/Folder")));
    const auto file = [&](const QByteArray& name, const QByteArray& contents) {
        const int fd = ::open(stack + '/' + name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
        ::close(fd);
    };
    const auto link = [&](const QByteArray& target, const QByteArray& name) {
        ASSERT_EQ(::symlink(target.constData(), stack + '/' + name), 0) << name.constData();
    };
    // Qt cannot remove what it cannot name.
    const auto removeByName = qScopeGuard([&] {
        for (const QByteArray name : {"report\xff\xfe", "caf\xe9.txt"})
            ::unlink(stack + '/' + name);
    });
    file("report\xff\xfe", "plain words");
    file("caf\xe9.txt", "latin-1 name");
    link("loop", "loop");
    link("nowhere", "dangling");
    link("Folder", "toFolder");

    platform::FileKinds kinds;
    IconCache cache(IconCache::Sources{{}, {}, &catalog, &kinds});
    platform::FolderWatch watch;
    bool listed = false;
    platform::FileWork::shared().list(QFile::decodeName(stack), {platform::FileWork::ListOrder::name}, 80, true,
                                      watch.registrar(), &cache, [&](const platform::FileWork::Listed& found) {
                                          kinds.learn(found.kinds);
                                          listed = true;
                                      });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 10000));

    const struct {
        QByteArray name;
        const char* type;
        bool folder;
    } cases[] = {
        {"report\xff\xfe", "text/plain", false}, {"caf\xe9.txt", "text/plain", false},
        {"loop", "inode/symlink", false},        {"dangling", "inode/symlink", false},
        {"toFolder", "inode/directory", true},   {"Folder", "inode/directory", true},
    };
    for (const auto& c : cases) {
        // As the stack shows it: by the name as it reads, which a name that is no UTF-8 is not.
        const QString path = QFile::decodeName(stack + '/' + c.name);
        const std::optional<platform::FileKind> kind = kinds.kind(path);
        ASSERT_TRUE(kind.has_value()) << qPrintable(path);
        EXPECT_TRUE(kind->exists) << qPrintable(path);
        EXPECT_EQ(kind->mimeType, QLatin1String(c.type)) << qPrintable(path);
        EXPECT_EQ(cache.icon(path).name() == QLatin1String("folder"), c.folder) << qPrintable(path);
    }
}

// An app the catalog reads only later, or whose icon is installed later, shows a generic icon
// meanwhile and its own once the catalog or the icon themes change; other icons are kept.
TEST_F(IconCacheTest, AppsReadOrIconsInstalledLaterReplaceTheirStandIns)
{
    IconCache cache = makeCache();
    QSignalSpy changed(&cache, &IconCache::changed);
    const QString later = catalog.pathOf(QStringLiteral("later.desktop"));
    EXPECT_EQ(cache.icon(later).name(), QStringLiteral("application-x-executable"));
    EXPECT_EQ(cache.standInCount(), 1);
    cache.pixmap(editorPath, 48);
    const int lookups = cache.lookups();

    addApp("later.desktop", "Later", writeImage(homePath() + "/icons/later.png", Qt::green));
    catalog.announceChange();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(hueOf(cache, later), Hue::green);
    cache.icon(editorPath);
    EXPECT_EQ(cache.lookups(), lookups + 2) << "the two stand-ins were looked up again";
    EXPECT_EQ(cache.standInCount(), 1) << "the editor names no icon: it stays a stand-in";

    // Icons installed in the themes: the stand-ins are looked up again, the rest is kept.
    emit catalog.iconsChanged();
    EXPECT_EQ(cache.lookups(), lookups + 2);
    cache.icon(editorPath);
    cache.icon(later);
    EXPECT_EQ(cache.lookups(), lookups + 3);
}

TEST_F(IconCacheTest, EachPathIsLookedUpOnceUntilCleared)
{
    IconCache cache = makeCache();
    cache.icon(editorPath);
    cache.icon(editorPath);
    cache.trashIcon(true);
    cache.trashIcon(true);
    cache.trashIcon(false);
    EXPECT_EQ(cache.lookups(), 3);
    EXPECT_EQ(cache.iconCount(), 3) << "Trash keys and paths are kept side by side";
    cache.trimmedIcon(editorPath, 88);
    cache.pixmap(editorPath, 52);
    EXPECT_EQ(cache.trimmedCount(), 1);
    EXPECT_GT(cache.pixelBytes(), 0);
    cache.clear();
    EXPECT_EQ(cache.iconCount(), 0);
    EXPECT_EQ(cache.trimmedCount(), 0);
    EXPECT_EQ(cache.pixelBytes(), 0);
    cache.icon(editorPath);
    EXPECT_EQ(cache.lookups(), 4);
}

// A file gone from a stack's folder takes its icon and every pixel drawn from it along (the fan's
// shadow under the file's path among them); the others' stay.
TEST_F(IconCacheTest, AFileWhoseKindIsForgottenTakesItsIconAndPixelsAlong)
{
    platform::FileKinds kinds;
    IconCache cache(IconCache::Sources{{}, {}, &catalog, &kinds});
    const QString stays = writeFile("Stack/stays.txt", "kept");
    const QString gone = writeFile("Stack/gone.pdf", "going");
    kinds.ask(stays);
    kinds.ask(gone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kinds.isAsking(); }, 10000));
    cache.pixmap(stays, 56);
    const int icons = cache.iconCount();
    const qint64 pixels = cache.pixelBytes();
    cache.pixmap(gone, 56);
    cache.trimmedIcon(gone, 48);
    cache.cachedPixels(QStringLiteral("folder-fan-shadow:56:") + gone,
                       [] { return QImage(62, 62, QImage::Format_ARGB32_Premultiplied); });
    ASSERT_EQ(cache.iconCount(), icons + 1);
    ASSERT_GT(cache.pixelBytes(), pixels);
    QSignalSpy changed(&cache, &IconCache::changed);

    kinds.forget({gone});
    EXPECT_EQ(cache.iconCount(), icons);
    EXPECT_EQ(cache.trimmedCount(), 0);
    EXPECT_EQ(cache.pixelBytes(), pixels);
    EXPECT_EQ(changed.count(), 1) << "views draw again";
    const int lookups = cache.lookups();
    cache.pixmap(stays, 56);
    EXPECT_EQ(cache.lookups(), lookups) << "the file that stays keeps its icon";
}

TEST_F(IconCacheTest, TheTrimmedIconIsDrawnAsLargeAsAskedAndAgainOnlyForLarger)
{
    // An icon whose drawing fills the middle half of its square.
    QImage framed(128, 128, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.fillRect(QRect(32, 32, 64, 64), Qt::red);
    painter.end();
    const QString file = homePath() + QStringLiteral("/framed.png");
    ASSERT_TRUE(framed.save(file));
    customIcons.insert(editorPath, file);
    IconCache cache = makeCache();
    // The custom icon is read on a worker.
    cache.icon(editorPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(); }, 10000));

    const auto side = [](const QImage& image) { return std::max(image.width(), image.height()); };
    // Drawn at 40 its middle is 20: drawn again, larger, so that what it shows is 40.
    const QImage first = cache.trimmedIcon(editorPath, 40);
    EXPECT_GE(side(first), 40);
    EXPECT_LE(side(first), 48);
    EXPECT_EQ(cache.trimmedIcon(editorPath, 30).cacheKey(), first.cacheKey()) << "kept for smaller sides";
    const QImage larger = cache.trimmedIcon(editorPath, 100);
    EXPECT_GE(side(larger), 100);
    EXPECT_LE(side(larger), 128);
    EXPECT_EQ(dominantHue(larger), Hue::red);
    EXPECT_EQ(cache.trimmedCount(), 1);
}

TEST_F(IconCacheTest, PixelsStayWithinTheirBudget)
{
    // A stack of many files: each drawn at 128 px, 64 KB apiece, in a 1 MB budget.
    const qint64 budget = 1024 * 1024;
    IconCache cache = makeCache(budget);
    for (int i = 0; i < 200; ++i) {
        const QPixmap pixmap = cache.pixmap(homePath() + QStringLiteral("/file%1.txt").arg(i), 128);
        ASSERT_EQ(pixmap.width(), 128);
        ASSERT_LE(cache.pixelBytes(), budget);
    }
    EXPECT_EQ(cache.pixelBudgetBytes(), budget);
}

TEST(IconCacheBuckets, RenderSizesAreBucketed)
{
    const std::pair<int, int> cases[] = {{0, 1},     {16, 16},   {32, 32},    {33, 40},
                                         {52, 56},   {83, 88},   {128, 128},  {129, 144},
                                         {256, 256}, {257, 288}, {1000, 1024}};
    for (const auto& [side, bucket] : cases) {
        EXPECT_EQ(IconCache::bucketSide(side), bucket) << side;
    }
}

// --- Trimming ---------------------------------------------------------------------------------

QImage transparentImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage withOpaque(QImage image, const QRect& rect, int alpha = 255)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, QColor(10, 200, 30, alpha));
    return image;
}

TEST(OpaqueBounds, SquareAroundTheOpaquePixelsCutToTheImage)
{
    struct Case {
        const char* name;
        QImage image;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"fully transparent", transparentImage(256, 256), std::nullopt},
        {"one row", withOpaque(transparentImage(256, 256), QRect(10, 40, 100, 1)), std::nullopt},
        {"one column", withOpaque(transparentImage(256, 256), QRect(40, 10, 1, 100)), std::nullopt},
        {"wide block", withOpaque(transparentImage(256, 256), QRect(50, 100, 100, 60)),
         QRect(50, 80, 100, 100)},
        {"corner block cut to the image", withOpaque(transparentImage(256, 256), QRect(0, 0, 10, 30)),
         QRect(0, 0, 20, 30)},
        {"half-pixel centre expands", withOpaque(transparentImage(64, 64), QRect(10, 10, 3, 4)),
         QRect(9, 10, 5, 4)},
        {"alpha 160 is not opaque", withOpaque(transparentImage(32, 32), QRect(0, 0, 32, 32), 160),
         std::nullopt},
        {"alpha 161 is",
         withOpaque(withOpaque(transparentImage(32, 32), QRect(0, 0, 32, 32), 160), QRect(5, 5, 2, 2), 161),
         QRect(5, 5, 2, 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconCache::opaqueBounds(c.image), c.expected) << c.name;
    }
}

TEST(Trimmed, CropsOrReturnsTheImageUnchanged)
{
    const QImage block = withOpaque(transparentImage(256, 256), QRect(50, 100, 100, 60));
    EXPECT_EQ(IconCache::trimmed(block).size(), QSize(100, 100));
    const QImage empty = transparentImage(256, 256);
    EXPECT_EQ(IconCache::trimmed(empty), empty);
}

// --- Shape ------------------------------------------------------------------------------------

TEST(AppIconShape, CornerFractionIsClampedAndDrivesScaleAndRadius)
{
    struct Case {
        double fraction;
        double f;
        double scale;
    };
    const Case cases[] = {{-1, 0, 1.14}, {0, 0, 1.14}, {0.25, 0.25, 1.07}, {0.5, 0.5, 1.0}, {2, 0.5, 1.0}};
    for (const auto& c : cases) {
        const auto shape = AppIconView::shapeGeometry(52, 52, c.fraction);
        EXPECT_DOUBLE_EQ(shape.cornerFraction, c.f);
        EXPECT_NEAR(shape.scale, c.scale, 1e-12);
        EXPECT_NEAR(shape.cornerRadius, c.f * 0.86 * 52, 1e-12);
        EXPECT_NEAR(shape.clipRect.width(), 0.86 * 52, 1e-12);
        EXPECT_NEAR(shape.imageRect.width(), 0.86 * 52 * c.scale, 1e-12);
        EXPECT_NEAR(shape.imageRect.center().x(), 26, 1e-12);
    }
    // A wide frame: the icon's square follows the longer inner side, the radius the shorter.
    const auto wide = AppIconView::shapeGeometry(100, 50, 0.2);
    EXPECT_DOUBLE_EQ(wide.side, 86);
    EXPECT_NEAR(wide.cornerRadius, 0.2 * 43, 1e-12);
    EXPECT_EQ(wide.clipRect, QRectF(7, 3.5, 86, 43));
}

TEST(AppIconShape, SquareCornersClipTheRimRoundCornersClipTheCorners)
{
    // An opaque icon with a transparent margin: trimmed, it fills the shape completely.
    const QImage icon = IconCache::trimmed(withOpaque(transparentImage(256, 256), QRect(28, 28, 200, 200)));
    const QSize size(100, 100);
    const QImage square = AppIconView::renderShaped(icon, size, 0.0);
    const QImage round = AppIconView::renderShaped(icon, size, 0.5);
    const auto alpha = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); };
    // The shape is 86 x 86 centred: 7 … 93.
    EXPECT_EQ(alpha(square, 50, 50), 255);
    EXPECT_EQ(alpha(square, 8, 8), 255) << "square corners reach the shape's corner";
    EXPECT_EQ(alpha(square, 5, 50), 0) << "the 14 % overhang is clipped away";
    EXPECT_EQ(alpha(round, 50, 50), 255);
    EXPECT_EQ(alpha(round, 9, 9), 0) << "a fraction of 0.5 rounds the shape into a circle";
    EXPECT_EQ(alpha(round, 50, 8), 255);

    // An icon that can't be trimmed is drawn untrimmed in the shape.
    const QImage faint = transparentImage(256, 256);
    EXPECT_EQ(AppIconView::renderShaped(IconCache::trimmed(faint), size, 0.3).size(), size);
}

TEST_F(IconCacheTest, PaintingUsesTheCachesAndFillsTheFrame)
{
    const QString app = addApp("solid.desktop", "Solid",
                               writeImage(homePath() + "/icons/solid.png", Qt::blue, nullptr, {256, 256}));
    IconCache cache = makeCache();
    // The app's Icon= is a file, read on a worker.
    cache.icon(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(); }, 10000));
    DockSettings settings;
    for (const bool shaped : {true, false}) {
        settings.customIconShape = shaped;
        QImage canvas(120, 120, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            AppIconView::paint(painter, QRectF(10, 10, 100, 100), app, settings, cache);
        }
        EXPECT_EQ(dominantHue(canvas), Hue::blue) << shaped;
        EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 0) << shaped;
    }
    EXPECT_EQ(cache.trimmedCount(), 1);
    EXPECT_EQ(cache.lookups(), 1);
}

// A tile whose frame went wrong (once 72,821 pt wide, at 1400 times its size) costs an icon no
// larger than the screen, drawn scaled, and a picture larger than any screen is never made: no
// gigabytes, and no painter on an image that could not be made, which Qt would print about.
TEST_F(IconCacheTest, ATileLargerThanItsScreenAsksForNoLargerPicture)
{
    const QString app = addApp("solid.desktop", "Solid",
                               writeImage(homePath() + "/icons/solid.png", Qt::blue, nullptr, {256, 256}));
    IconCache cache = makeCache(std::numeric_limits<int>::max());
    cache.icon(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(); }, 10000));
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    const qint64 screenBytes = qint64(screen.width()) * screen.height() * 4;
    static QStringList printed;
    printed.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
    DockSettings settings;
    for (const bool shaped : {true, false}) {
        settings.customIconShape = shaped;
        for (const double side : {72821.0, 1e9, std::nan("")}) {
            const qint64 before = cache.pixelBytes();
            QImage canvas(120, 120, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            AppIconView::paint(painter, QRectF(-side / 2, -side / 2, side, side), app, settings, cache);
            painter.end();
            EXPECT_LE(cache.pixelBytes() - before, screenBytes) << shaped << " " << side;
            // The middle of the icon, where the canvas looks at it.
            EXPECT_TRUE(std::isnan(side) || dominantHue(canvas) == Hue::blue) << shaped << " " << side;
        }
    }
    EXPECT_TRUE(AppIconView::renderShaped(cache.trimmedIcon(app, 64), QSize(72832, 72832), 0.5).isNull());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(printed.isEmpty()) << printed.join(u'\n').toStdString();
}

} // namespace
} // namespace orvik
