#include "platform/AppBundle.h"

#include "platform/GLibIncludes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace orvik::platform {

bool isAppBundle(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

QString appDisplayName(const QString& path)
{
    // Labels are asked for on every redraw; parse each file once.
    static QHash<QString, QString> cache;
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;

    QString name;
    const QByteArray local = QFile::encodeName(path);
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(local.constData()));
    if (info) {
        if (const char* text = g_app_info_get_name(G_APP_INFO(info.get())))
            name = QString::fromUtf8(text);
    }
    if (name.isEmpty()) {
        name = QFileInfo(path).fileName();
        if (name.endsWith(QLatin1String(".desktop")))
            name.chop(8);
    }
    cache.insert(path, name);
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
