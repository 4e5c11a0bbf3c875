#include "model/DockImport.h"

#include "model/FileUrl.h"
#include "platform/AppBundle.h"

#include <QVariantList>
#include <QVariantMap>

namespace orvik {

namespace {

// A list whose elements are all dictionaries; anything else is no list of tiles at all.
QList<QVariantMap> tiles(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> result;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        result.append(element.toMap());
    }
    return result;
}

} // namespace

std::optional<QUrl> DockImport::dockTileURL(const QVariant& tile) {
    if (tile.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant tileData = tile.toMap().value(QStringLiteral("tile-data"));
    if (tileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant fileData = tileData.toMap().value(QStringLiteral("file-data"));
    if (fileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant text = fileData.toMap().value(QStringLiteral("_CFURLString"));
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl url(text.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

namespace {

// What a source holds, before the import adds its own items: the apps and spacers in order,
// and the folders' paths.
struct Found {
    QList<DockItem> apps;
    QStringList folders;
};

Found found(const DockImport::Source& source, const DockImport::Context& context)
{
    const auto normalize = [&](const QString& path) {
        return context.normalizeAppPath ? context.normalizeAppPath(path) : path;
    };
    Found result;
    // Every app tile is kept, a repeated one too: items are told apart by their ids.
    for (const QVariantMap& tile : tiles(source.persistentApps)) {
        const QVariant type = tile.value(QStringLiteral("tile-type"));
        if (type.typeId() == QMetaType::QString && type.toString() == QLatin1String("spacer-tile")) {
            result.apps.append(DockItem::make(DockItem::Kind::spacer(context.iconSize)));
            continue;
        }
        if (type.typeId() == QMetaType::QString && type.toString() == QLatin1String("small-spacer-tile")) {
            result.apps.append(DockItem::make(DockItem::Kind::spacer(context.iconSize * 0.4)));
            continue;
        }
        const std::optional<QUrl> url = DockImport::dockTileURL(tile);
        if (!url)
            continue;
        const std::optional<QString> path = standardizedLocalPath(*url);
        if (!path || !platform::isAppBundle(*path))
            continue;
        result.apps.append(DockItem::make(DockItem::Kind::app(normalize(*path))));
    }

    // The desktop's favourites already stand in its own panel or dock with its file manager
    // among them; that one is put first anyway, so it is not taken twice.
    const QString fileManager = context.fileManagerPath && !context.fileManagerPath->isEmpty()
                                    ? normalize(*context.fileManagerPath)
                                    : QString();
    for (const QString& favorite : source.favoriteApps) {
        if (!platform::isAppBundle(favorite))
            continue;
        const QString path = normalize(favorite);
        if (path != fileManager)
            result.apps.append(DockItem::make(DockItem::Kind::app(path)));
    }

    for (const QVariantMap& tile : tiles(source.persistentOthers)) {
        const std::optional<QUrl> url = DockImport::dockTileURL(tile);
        if (!url || !hasDirectoryMark(*url))
            continue;
        if (const std::optional<QString> path = standardizedLocalPath(*url))
            result.folders.append(*path);
    }
    return result;
}

} // namespace

bool DockImport::hasItems(const Source& source)
{
    const Found items = found(source, Context());
    return !items.apps.isEmpty() || !items.folders.isEmpty();
}

QList<DockItem> DockImport::importedItems(const Source& source, const Context& context)
{
    const Found items = found(source, context);
    QList<DockItem> result;
    if (context.fileManagerPath && !context.fileManagerPath->isEmpty()) {
        const QString path = context.normalizeAppPath ? context.normalizeAppPath(*context.fileManagerPath)
                                                      : *context.fileManagerPath;
        result.append(DockItem::make(DockItem::Kind::app(path)));
    }
    result.append(items.apps);

    QList<DockItem> widgets;
    bool hadTrash = false;
    for (const DockItem& item : context.currentItems) {
        if (item.kind.asWidget())
            widgets.append(item);
        hadTrash = hadTrash || item.kind.isTrash();
    }
    if (!widgets.isEmpty()) {
        result.append(DockItem::make(DockItem::Kind::separator()));
        result.append(widgets);
    }

    if (!items.folders.isEmpty() || hadTrash) {
        result.append(DockItem::make(DockItem::Kind::separator()));
        for (const QString& folder : items.folders)
            result.append(DockItem::make(DockItem::Kind::folder(folder, StackSort::dateAdded)));
    }

    result.append(DockItem::make(DockItem::Kind::trash()));
    return result;
}

} // namespace orvik
