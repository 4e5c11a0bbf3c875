#include "platform/linux/filework/FileMover.h"

#include "platform/files/RemoveTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace orvik::platform {
namespace {

// More numbered names than any folder holds; only reached if something keeps taking names.
constexpr int kMaxNumberedName = 100000;

enum class NameState { free, taken, unusable };

NameState nameState(const QByteArray& path) {
    struct stat st {};
    // A dangling symbolic link takes its name just as well as a file does.
    if (::lstat(path.constData(), &st) == 0)
        return NameState::taken;
    return errno == ENOENT ? NameState::free : NameState::unusable;
}

bool copyFileContents(int from, int to) {
    // The kernel copies within and across most file systems; plain reads and writes cover the rest.
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break;
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), 256 * 1024);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, buffer.get() + done, size_t(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += written;
        }
    }
}

struct CopyGuard {
    // The folder the copy is made in: a folder met while copying that is this very folder (a
    // bind mount can hide it from path comparison) is not entered, so a copy never copies itself.
    dev_t targetDevice = 0;
    ino_t targetInode = 0;
    bool known = false;
};

// Copies `from` to `to`, creating every file, folder and link exclusively. Returns 0, or the
// errno of the failure (EEXIST when `to` is taken). A failed copy leaves nothing behind.
// Our own walk, because neither library does this: QFile::copy follows links and copies
// single files; GIO's g_file_copy copies single files too (a folder gives
// G_IO_ERROR_WOULD_RECURSE) and would need guarding against a copy into itself all the same.
int copyTree(const QByteArray& from, const QByteArray& to, CopyGuard& guard) {
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;

    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t length = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return length < 0 ? errno : ENAMETOOLONG;
        target.truncate(length);
        return ::symlink(target.constData(), to.constData()) == 0 ? 0 : errno;
    }

    if (S_ISREG(st.st_mode)) {
        const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return errno;
        // Set-id bits are never handed on to a copy.
        const mode_t mode = st.st_mode & 0777;
        const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | S_IWUSR);
        if (out < 0) {
            const int error = errno;
            ::close(in);
            return error;
        }
        bool ok = copyFileContents(in, out);
        int error = ok ? 0 : errno;
        if (ok) {
            const timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(out, times);
            ::fchmod(out, mode);
        }
        ::close(in);
        if (::close(out) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            ::unlink(to.constData());
            return error ? error : EIO;
        }
        return 0;
    }

    if (!S_ISDIR(st.st_mode))
        return ENOTSUP; // devices, pipes and sockets are not copied

    if (guard.known && st.st_dev == guard.targetDevice && st.st_ino == guard.targetInode)
        return ELOOP;
    if (::mkdir(to.constData(), 0700) != 0)
        return errno;

    DIR* dir = ::opendir(from.constData());
    if (!dir) {
        const int error = errno;
        ::rmdir(to.constData());
        return error;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);

    for (const QByteArray& name : names) {
        const int error = copyTree(from + '/' + name, to + '/' + name, guard);
        if (error != 0) {
            removeTree(to);
            return error;
        }
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    ::chmod(to.constData(), st.st_mode & 01777);
    return 0;
}

int copyInto(const QByteArray& from, const QByteArray& to, const QByteArray& folder) {
    CopyGuard guard;
    struct stat target {};
    if (::stat(folder.constData(), &target) == 0) {
        guard.targetDevice = target.st_dev;
        guard.targetInode = target.st_ino;
        guard.known = true;
    }
    return copyTree(from, to, guard);
}

QString cleanLocalPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString FileMover::numberedName(const QString& fileName, int n) {
    // The extension is what follows the last dot, unless that dot starts the name or ends it.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    QString name = base + QLatin1Char(' ') + QString::number(n);
    if (hasExtension)
        name += fileName.mid(dot);
    return name;
}

bool FileMover::isSameOrInside(const QString& folderPath, const QString& sourcePath) {
    const QString folder = QFileInfo(folderPath).canonicalFilePath();
    const QString source = QFileInfo(sourcePath).canonicalFilePath();
    if (folder.isEmpty() || source.isEmpty())
        return false;
    if (folder == source)
        return true;
    const QString prefix = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
    return folder.startsWith(prefix);
}

QString FileMover::moveIntoFolder(const QString& sourcePath, const QString& folderPath) {
    const QString source = cleanLocalPath(sourcePath);
    const QString fileName = QFileInfo(source).fileName();
    if (fileName.isEmpty())
        return {};

    const QByteArray from = QFile::encodeName(source);
    struct stat sourceStat {};
    if (::lstat(from.constData(), &sourceStat) != 0)
        return {};
    const bool isFolder = S_ISDIR(sourceStat.st_mode);
    // Putting a folder into itself would at best fail and at worst copy itself until the disk is full.
    if (isFolder && isSameOrInside(folderPath, source))
        return {};

    const QString folder = cleanLocalPath(folderPath);
    const QByteArray folderBytes = QFile::encodeName(folder);
    struct stat folderStat {};
    if (::stat(folderBytes.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return {};
    const QString folderPrefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    // Names are tried from the file's own on: "report.pdf", "report 2.pdf", "report 3.pdf", ...
    int n = 2;
    QString candidate = fileName;
    const auto nextName = [&] {
        candidate = numberedName(fileName, n++);
        return n <= kMaxNumberedName;
    };

    bool acrossFileSystems = false;
    for (;;) {
        const QByteArray to = QFile::encodeName(folderPrefix + candidate);
        const NameState state = nameState(to);
        if (state == NameState::unusable)
            return {};
        if (state == NameState::taken) {
            if (!nextName())
                return {};
            continue;
        }
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return folderPrefix + candidate;
        const int error = errno;
        if (error == EEXIST) { // taken since the check
            if (!nextName())
                return {};
            continue;
        }
        if (error == EINVAL && !isFolder) {
            // The file system can't rename without replacing; a hard link never replaces.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                return folderPrefix + candidate;
            }
            if (errno == EEXIST) {
                if (!nextName())
                    return {};
                continue;
            }
        }
        // Moving between file systems copies, then removes the source; where moving is
        // impossible otherwise (a read-only source folder), the copy is all there is.
        acrossFileSystems = error == EXDEV || error == EINVAL;
        break;
    }

    // The copy is made under a hidden name, which no stack lists, and named only once it is
    // whole: a stack never shows half a copy, and a copy cut short shows nothing.
    QByteArray partial;
    for (int attempt = 0;; ++attempt) {
        partial = QFile::encodeName(
            folderPrefix + QStringLiteral(".orvik-partial-%1")
                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int copyError = copyInto(from, partial, folderBytes);
        if (copyError == 0)
            break;
        if (copyError != EEXIST || attempt >= 16)
            return {};
    }
    for (;;) {
        const QByteArray to = QFile::encodeName(folderPrefix + candidate);
        if (::renameat2(AT_FDCWD, partial.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            break;
        if (errno != EEXIST || !nextName()) {
            removeTree(partial);
            return {};
        }
    }
    if (acrossFileSystems)
        removeTree(from);
    return folderPrefix + candidate;
}

} // namespace orvik::platform
