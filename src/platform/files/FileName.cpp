/*
 * Turns paths and names into forms that can be shown to users or safely joined under a folder.
 */
#include "platform/files/FileName.h"

#include "platform/OutsideText.h"

#include <QDir>
#include <QFileInfo>

namespace orvik::platform {

bool isSingleFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString homeAbbreviated(const QString& path, const QString& home)
{
    // An empty home would match every absolute path ("/x" would show as "~/x"), and a root home
    // would show "/" as "~".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // Keeps the slash: "/home/ann/x" with home "/home/ann" gives "~/x".
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString fileDisplayName(const QString& path)
{
    // Cleaning first drops a trailing slash, so "/a/b/" gives "b" and not an empty name.
    const QString name = withoutBidiControls(QFileInfo(QDir::cleanPath(path)).fileName());
    return name.isEmpty() ? withoutBidiControls(path) : name;
}

} // namespace orvik::platform
