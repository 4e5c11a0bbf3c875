// The desktop's favourite apps as an import's source: GNOME Shell's "favorite-apps" read through
// GSettings from a private schema folder and the memory backend, resolved through the catalog
// and put into the store; and what happens when the shell's schema or key is missing.
#include "model/AppResolver.h"
#include "model/DockStore.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GSettingsDesktopFavorites.h"

#include "FakeAppCatalog.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A folder of compiled schemas holding one schema `id` whose keys are given as schema XML.
class SchemaFolder {
public:
    SchemaFolder(const QString& id, const QString& keys)
    {
        const QString xml =
            QStringLiteral("<schemalist><schema id=\"%1\" path=\"/%2/\">%3</schema></schemalist>\n")
                .arg(id, QString(id).replace(QLatin1Char('.'), QLatin1Char('/')), keys);
        QFile file(m_folder.filePath(id + QStringLiteral(".gschema.xml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
            ADD_FAILURE() << "cannot write the schema";
        file.close();
        const QString compiler = QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
        if (compiler.isEmpty()) {
            ADD_FAILURE() << "glib-compile-schemas is missing (scripts/install-deps.sh test)";
            return;
        }
        QProcess compile;
        compile.start(compiler, {m_folder.path()});
        if (!compile.waitForFinished(30000) || compile.exitCode() != 0)
            ADD_FAILURE() << compile.readAllStandardError().toStdString();
    }

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

const QString favoritesKey =
    QStringLiteral("<key name=\"favorite-apps\" type=\"as\"><default>[]</default></key>");

class DesktopFavoritesImportTest : public test::StoreFixture {
protected:
    static void SetUpTestSuite()
    {
        // Before the first GSettings object: the backend is chosen once per process.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    void SetUp() override
    {
        StoreFixture::SetUp();
        catalog.setFolder(homePath() + QStringLiteral("/apps"));
        fileManager = catalog.add(QStringLiteral("org.gnome.Nautilus.desktop"), QStringLiteral("Files")).path;
        browser = catalog.add(QStringLiteral("firefox-esr.desktop"), QStringLiteral("Firefox")).path;
        terminal = catalog.add(QStringLiteral("org.gnome.Terminal.desktop"), QStringLiteral("Terminal")).path;
        // The import puts the file manager first when its file exists.
        writeFile(QStringLiteral("apps/org.gnome.Nautilus.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=nautilus\n");
        catalog.defaults.insert(QStringLiteral("inode/directory"), fileManager);
    }

    // Writes the shell's favourites as GNOME Shell does, into the memory backend.
    static void writeFavorites(const SchemaFolder& folder, const QStringList& ids)
    {
        GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(
            QFile::encodeName(folder.path()).constData(), nullptr, FALSE, nullptr);
        ASSERT_NE(source, nullptr);
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.shell", FALSE);
        ASSERT_NE(schema, nullptr);
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        QList<QByteArray> utf8;
        std::vector<const gchar*> values;
        for (const QString& id : ids)
            utf8.append(id.toUtf8());
        for (const QByteArray& id : utf8)
            values.push_back(id.constData());
        values.push_back(nullptr);
        EXPECT_TRUE(g_settings_set_strv(settings, "favorite-apps", values.data()));
        g_object_unref(settings);
        g_settings_schema_unref(schema);
        g_settings_schema_source_unref(source);
    }

    // A store whose apps come from the catalog and the favourites from `favorites`.
    std::unique_ptr<DockStore> makeStore(platform::DesktopFavorites& favorites)
    {
        m_resolver = std::make_unique<CatalogAppResolver>(catalog, &favorites);
        DockStore::Services services = this->services();
        services.apps = m_resolver.get();
        auto store = std::make_unique<DockStore>(services);
        store->setAppPathNormalizer([](const QString& path) { return path; });
        return store;
    }

    test::FakeAppCatalog catalog;
    QString fileManager;
    QString browser;
    QString terminal;

private:
    std::unique_ptr<CatalogAppResolver> m_resolver;
};

QStringList appPaths(const QList<DockItem>& items)
{
    QStringList paths;
    for (const DockItem& item : items) {
        if (const auto* app = item.kind.asApp())
            paths.append(app->path);
    }
    return paths;
}

} // namespace

TEST_F(DesktopFavoritesImportTest, TheShellsFavoritesAreImportedInItsOrderInstalledOnesOnly)
{
    const SchemaFolder shell(QStringLiteral("org.gnome.shell"), favoritesKey);
    writeFavorites(shell, {QStringLiteral("firefox-esr.desktop"), QStringLiteral("gone.desktop"),
                           QStringLiteral("org.gnome.Nautilus.desktop"),
                           QStringLiteral("org.gnome.Terminal.desktop")});
    platform::GSettingsDesktopFavorites favorites(shell.path());
    EXPECT_EQ(favorites.desktopIds(),
              QStringList({"firefox-esr.desktop", "gone.desktop", "org.gnome.Nautilus.desktop",
                           "org.gnome.Terminal.desktop"}));

    std::unique_ptr<DockStore> store = makeStore(favorites);
    const DockItem clock = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    store->setItems({clock});
    ASSERT_TRUE(store->importFromSystemDock());
    // The file manager stands first and is not taken again where the shell has it.
    EXPECT_EQ(appPaths(store->items()), QStringList({fileManager, browser, terminal}));
    EXPECT_TRUE(store->items().contains(clock));
    EXPECT_TRUE(store->items().last().kind.isTrash());

    // An empty list in the shell is nothing to import.
    writeFavorites(shell, {});
    const QList<DockItem> imported = store->items();
    EXPECT_FALSE(store->importFromSystemDock());
    EXPECT_EQ(store->items(), imported);
}

// Without GNOME Shell's schema, or with a schema that lacks the key, the desktop keeps no
// favourites: no abort, nothing imported, the dock kept.
TEST_F(DesktopFavoritesImportTest, WithoutTheShellsSchemaOrKeyTheDockIsKept)
{
    const SchemaFolder otherSchema(QStringLiteral("org.example.other"), favoritesKey);
    const SchemaFolder noKey(
        QStringLiteral("org.gnome.shell"),
        QStringLiteral("<key name=\"enabled-extensions\" type=\"as\"><default>[]</default></key>"));
    const SchemaFolder wrongType(
        QStringLiteral("org.gnome.shell"),
        QStringLiteral("<key name=\"favorite-apps\" type=\"s\"><default>'x.desktop'</default></key>"));
    QTemporaryDir empty;
    for (const QString& folder : {otherSchema.path(), noKey.path(), wrongType.path(), empty.path(),
                                  QStringLiteral("/nonexistent/schemas")}) {
        SCOPED_TRACE(folder.toStdString());
        platform::GSettingsDesktopFavorites favorites(folder);
        EXPECT_TRUE(favorites.desktopIds().isEmpty());

        std::unique_ptr<DockStore> store = makeStore(favorites);
        const QList<DockItem> current = {DockItem::make(DockItem::Kind::app(browser)),
                                         DockItem::make(DockItem::Kind::spacer(20)),
                                         DockItem::make(DockItem::Kind::trash())};
        store->setItems(current);
        QSignalSpy changed(store.get(), &DockStore::itemsChanged);
        EXPECT_FALSE(store->importFromSystemDock());
        EXPECT_EQ(store->items(), current);
        EXPECT_EQ(changed.count(), 0);
    }
}
