#include "platform/AppOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {

bool isLaunchAllowed(const QString& path, const QStringList& applicationFolders) {
    if (!path.endsWith(QLatin1String(".desktop")))
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat status {};
    if (::stat(QFile::encodeName(clean).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    for (const QString& folder : applicationFolders) {
        if (clean.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
            return true;
    }
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace orvik::platform
