#include "platform/AppBundle.h"

#include "platform/AppCatalog.h"
#include "platform/OutsideText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvik::platform {

bool isAppBundle(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

QString appDisplayName(const QString& path)
{
    // The catalogue has read every installed .desktop file once already and reads any other
    // file once, on first request; labels are asked for on every redraw.
    if (const std::optional<AppEntry> entry = AppCatalog::shared().entryForPath(path);
        entry && !entry->name.isEmpty())
        return entry->name;
    QString name = withoutBidiControls(QFileInfo(path).fileName());
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

QString appBundleId(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList roots = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& root : roots) {
        const QString prefix = QDir::cleanPath(root) + QLatin1Char('/');
        if (clean.startsWith(prefix))
            return clean.mid(prefix.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    return QFileInfo(clean).fileName();
}

} // namespace orvik::platform
