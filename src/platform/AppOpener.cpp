#include "platform/AppOpener.h"

#include <QFile>

#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// `path` with every link and "." or ".." resolved; empty when it does not exist.
QByteArray resolved(const QString& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

// Where the file `path` names lies: its folder with every link and "." or ".." resolved, as the
// system walks it, and its own name, which may be a link itself; empty when the folder does not
// exist. A link in an applications folder is installed there by whoever may write the folder
// (Flatpak and Nix install every launcher so), so it is not followed out of it.
QByteArray location(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray name = encoded.mid(slash + 1);
    const QByteArray folder = resolved(QFile::decodeName(slash < 0    ? QByteArray(".")
                                                         : slash == 0 ? QByteArray("/")
                                                                      : encoded.left(slash)));
    if (folder.isEmpty())
        return {};
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool liesIn(const QByteArray& file, const QStringList& folders)
{
    for (const QString& folder : folders) {
        QByteArray root = resolved(folder);
        if (root.isEmpty())
            continue;
        if (!root.endsWith('/'))
            root.append('/');
        if (file.startsWith(root))
            return true;
    }
    return false;
}

// What a regular file that lies at `file` (resolved) and has `status` may do.
LauncherTrust trustOf(const QByteArray& file, const struct stat& status,
                      const QStringList& applicationFolders)
{
    if (liesIn(file, applicationFolders))
        return LauncherTrust::trusted;
    if (status.st_uid != ::geteuid())
        return LauncherTrust::notUsersOwn;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return LauncherTrust::othersMayWrite;
    if ((status.st_mode & S_IXUSR) == 0)
        return LauncherTrust::notExecutable;
    return LauncherTrust::trusted;
}

// Up to `largest` bytes from `fd`; empty when there are more.
QByteArray readWhole(int fd, qint64 largest)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QByteArray text = file.read(largest + 1);
    return text.size() > largest ? QByteArray() : text;
}

// The launcher at `path`, and with `withText` its text.
LauncherFile examine(const QString& path, const QStringList& applicationFolders, bool withText)
{
    LauncherFile launcher;
    if (!path.endsWith(QLatin1String(".desktop")))
        return launcher;
    const QByteArray file = location(path);
    struct stat status {};
    // Looked at before it is opened: a named pipe or a device is never opened.
    if (file.isEmpty() || ::stat(file.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return launcher;
    if (!withText) {
        launcher.trust = trustOf(file, status, applicationFolders);
        return launcher;
    }
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Judged all the same; a launcher that cannot be read fails to start.
        launcher.trust = trustOf(file, status, applicationFolders);
        return launcher;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        launcher.trust = trustOf(file, opened, applicationFolders);
        if (opened.st_size <= LauncherFile::largestBytes)
            launcher.text = readWhole(fd, LauncherFile::largestBytes);
    }
    ::close(fd);
    return launcher;
}

} // namespace

LauncherTrust launcherTrust(const QString& path, const QStringList& applicationFolders)
{
    return examine(path, applicationFolders, false).trust;
}

LauncherFile readLauncher(const QString& path, const QStringList& applicationFolders)
{
    return examine(path, applicationFolders, true);
}

} // namespace orvik::platform
