#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

bool isOwnRealFolder(const QByteArray& path, struct stat* info) {
    return ::lstat(path.constData(), info) == 0 && S_ISDIR(info->st_mode) && info->st_uid == ::getuid();
}

// Makes `path` (whose parent exists) a private folder of this user; false when it cannot be.
bool makePrivate(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (!isOwnRealFolder(native, &info)) {
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        return false;
    }
    return true;
}

QString inRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith('/')) {
        return {};
    }
    // The runtime folder itself must be this user's and closed to others, as the base-directory
    // rules require; one that is not is not used.
    struct stat info {};
    if (!isOwnRealFolder(runtime, &info) || (info.st_mode & 077) != 0) {
        return {};
    }
    const QString folder = QDir::cleanPath(QFile::decodeName(runtime) + QStringLiteral("/orvik"));
    return makePrivate(folder) ? folder : QString();
}

QString inCacheFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return {};
    }
    const QString parent = QDir::cleanPath(cache + QStringLiteral("/orvik"));
    if (!QDir().mkpath(parent)) {
        return {};
    }
    const QString folder = parent + QStringLiteral("/private");
    return makePrivate(folder) ? folder : QString();
}

} // namespace

QString privateFolder() {
    const QString runtime = inRuntimeFolder();
    return runtime.isEmpty() ? inCacheFolder() : runtime;
}

} // namespace orvik::platform
