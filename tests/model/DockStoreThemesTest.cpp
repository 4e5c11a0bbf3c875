#include "model/DockStore.h"
#include "model/ThemeFile.h"
#include "model/ThemeLook.h"

#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The theme without its id, for comparing a theme with its imported copy.
DockTheme withoutID(DockTheme theme)
{
    theme.id = QUuid();
    return theme;
}

} // namespace

class DockStoreThemesTest : public test::StoreFixture {
protected:
    // A look unlike the defaults.
    void changeLook()
    {
        store().mutateSettings([](DockSettings& s) {
            s.iconSize = 64;
            s.cornerRadius = 30;
            s.backgroundStyle = BackgroundStyle::gradient;
            s.tint = {0.2, 0.3, 0.4, 0.5};
            s.indicatorStyle = IndicatorStyle::glow;
            s.shadow = false;
        });
        takeSaves();
    }

    QString themeFile(const QString& name, const QByteArray& contents) { return writeFile("Themes/" + name, contents); }
};

TEST_F(DockStoreThemesTest, SavingTheCurrentLookAppendsATheme)
{
    changeLook();
    QSignalSpy changed(&store(), &DockStore::savedThemesChanged);
    store().saveCurrentAsTheme(QString());
    store().saveCurrentAsTheme(QStringLiteral("Mine"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(takeSaves(), 2);

    ASSERT_EQ(store().savedThemes().size(), 2);
    const DockTheme& theme = store().savedThemes()[1];
    EXPECT_EQ(store().savedThemes()[0].name, QString());
    EXPECT_EQ(theme.name, QStringLiteral("Mine"));
    EXPECT_NE(theme.id, store().savedThemes()[0].id);
    EXPECT_FALSE(theme.id.isNull());
    EXPECT_EQ(withoutID(theme), withoutID(themeFromSettings({}, QStringLiteral("Mine"), store().settings())));
}

TEST_F(DockStoreThemesTest, DeletingRemovesEveryThemeWithTheIdAndAlwaysSaves)
{
    store().saveCurrentAsTheme(QStringLiteral("a"));
    store().saveCurrentAsTheme(QStringLiteral("b"));
    store().saveCurrentAsTheme(QStringLiteral("c"));
    QList<DockTheme> themes = store().savedThemes();
    themes[2].id = themes[0].id;
    store().setSavedThemes(themes);
    QSignalSpy changed(&store(), &DockStore::savedThemesChanged);
    takeSaves();

    store().deleteTheme(QUuid::createUuid());
    EXPECT_EQ(store().savedThemes().size(), 3);
    store().deleteTheme(themes[0].id);
    ASSERT_EQ(store().savedThemes().size(), 1);
    EXPECT_EQ(store().savedThemes()[0].name, QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(takeSaves(), 2);
}

TEST_F(DockStoreThemesTest, ExportThenImportGivesAnEqualThemeWithANewId)
{
    changeLook();
    store().saveCurrentAsTheme(QStringLiteral("Night Drive"));
    const DockTheme original = store().savedThemes()[0];
    const QString path = homePath() + QStringLiteral("/night.orviktheme");

    panels.scriptSave(QUrl::fromLocalFile(path));
    store().exportTheme(original);
    ASSERT_EQ(panels.saveRequests().size(), 1);
    EXPECT_EQ(panels.saveRequests()[0].proposedName, QStringLiteral("Night Drive.orviktheme"));
    // Written by a worker: the place chosen may be a mount that stops answering.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(path) == ThemeFile::encode(original); }, 5000));
    // The file keeps the theme's own id and name.
    const QJsonObject json = QJsonDocument::fromJson(readAll(path)).object();
    EXPECT_EQ(json.value(QStringLiteral("name")).toString(), QStringLiteral("Night Drive"));

    takeSaves();
    panels.scriptOpen({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
    store().importThemes();
    ASSERT_EQ(panels.openRequests().size(), 1);
    EXPECT_TRUE(panels.openRequests()[0].allowsMultiple);
    EXPECT_EQ(panels.openRequests()[0].nameFilters, ThemeFile::openNameFilters());

    // Read by a worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().savedThemes().size() == 3; }, 5000));
    const DockTheme& first = store().savedThemes()[1];
    const DockTheme& second = store().savedThemes()[2];
    EXPECT_EQ(withoutID(first), withoutID(original));
    EXPECT_EQ(withoutID(second), withoutID(original));
    EXPECT_NE(first.id, original.id);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(takeSaves(), 2);
}

TEST_F(DockStoreThemesTest, ImportSkipsFilesThatAreNoTheme)
{
    const DockTheme base = themeFromSettings(QUuid::createUuid(), QStringLiteral("one"), DockSettings());
    QJsonObject noShadow = base.toJson();
    noShadow.remove(QStringLiteral("shadow"));
    DockTheme third = base;
    third.name = QStringLiteral("three");

    const QString first = themeFile(QStringLiteral("one.halvotheme"), ThemeFile::encode(base));
    const QString broken = themeFile(QStringLiteral("two.orviktheme"), QJsonDocument(noShadow).toJson());
    const QString last = themeFile(QStringLiteral("three.json"), ThemeFile::encode(third));
    const QString garbage = themeFile(QStringLiteral("four.orviktheme"), QByteArrayLiteral("\x00\x01 not json"));
    const QString folder = homePath() + QStringLiteral("/Themes");
    panels.scriptOpen({QUrl::fromLocalFile(first), QUrl::fromLocalFile(broken), QUrl::fromLocalFile(folder),
                       QUrl::fromLocalFile(homePath() + QStringLiteral("/missing.orviktheme")),
                       QUrl::fromLocalFile(garbage), QUrl::fromLocalFile(last)});
    store().importThemes();

    ASSERT_TRUE(QTest::qWaitFor([&] { return store().savedThemes().size() == 2; }, 5000));
    EXPECT_EQ(store().savedThemes()[0].name, QStringLiteral("one"));
    EXPECT_EQ(store().savedThemes()[1].name, QStringLiteral("three"));
}

TEST_F(DockStoreThemesTest, AHostileThemeFileIsClampedBeforeItIsKept)
{
    QJsonObject json = themeFromSettings(QUuid::createUuid(), QStringLiteral("../../evil"), DockSettings()).toJson();
    json[QStringLiteral("iconSize")] = 0;
    json[QStringLiteral("borderWidth")] = 10000;
    json[QStringLiteral("magnificationScale")] = -2;
    json[QStringLiteral("borderColor")] = QJsonObject{{"r", 5}, {"g", -5}, {"b", 1}, {"a", 100}};
    panels.scriptOpen({QUrl::fromLocalFile(themeFile(QStringLiteral("evil.orviktheme"), QJsonDocument(json).toJson()))});
    store().importThemes();

    ASSERT_TRUE(QTest::qWaitFor([&] { return store().savedThemes().size() == 1; }, 5000));
    const DockTheme& theme = store().savedThemes()[0];
    EXPECT_EQ(theme.iconSize, 28);
    EXPECT_EQ(theme.borderWidth, 4);
    EXPECT_EQ(theme.magnificationScale, 1.1);
    EXPECT_EQ(theme.borderColor, (CodableColor{1, 0, 1, 1}));

    // Exporting it again proposes a name that stays in the panel's folder.
    store().exportTheme(theme);
    ASSERT_EQ(panels.saveRequests().size(), 1);
    EXPECT_EQ(panels.saveRequests()[0].proposedName, QStringLiteral("---..-evil.orviktheme"));
}

TEST_F(DockStoreThemesTest, CancelledPanelsChangeNothing)
{
    store().saveCurrentAsTheme(QStringLiteral("a"));
    takeSaves();
    store().importThemes();
    store().exportTheme(store().savedThemes()[0]);
    EXPECT_EQ(store().savedThemes().size(), 1);
    EXPECT_EQ(takeSaves(), 0);

    // A file that can't be written is left alone without a word.
    panels.scriptSave(QUrl::fromLocalFile(homePath() + QStringLiteral("/no/such/folder/a.orviktheme")));
    store().exportTheme(store().savedThemes()[0]);
    EXPECT_FALSE(QFile::exists(homePath() + QStringLiteral("/no/such/folder/a.orviktheme")));
}

TEST_F(DockStoreThemesTest, LooksAreAppliedToTheSettingsInPlace)
{
    QSignalSpy changed(&store(), &DockStore::settingsChanged);
    store().applyThemePreset(DockThemePreset::neon);
    EXPECT_EQ(store().settings().borderWidth, 2);

    random.scriptPicks({3, 0, 0});
    store().randomizeLook();
    EXPECT_EQ(store().settings().backgroundStyle, BackgroundStyle::glass);
    EXPECT_EQ(store().settings().borderWidth, 0);
    EXPECT_EQ(store().settings().cornerRadius, 14);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(takeSaves(), 2);

    // A saved theme is applied in place too: even the look the dock already has notifies and saves.
    const DockTheme current = themeFromSettings(QUuid::createUuid(), QStringLiteral("now"), store().settings());
    const DockSettings before = store().settings();
    store().applySavedTheme(current);
    EXPECT_EQ(store().settings(), before);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(takeSaves(), 1);
}
