#include "platform/XdgEnvironment.h"

#include "platform/LogCategories.h"

#include <QList>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// XDG_DATA_DIRS as the dock was started with it, when leaveOutDataFolders() changed it.
std::optional<QByteArray>& startedDataFolders()
{
    static std::optional<QByteArray> folders;
    return folders;
}

// The runtime folder has no default under the rules; the one the login manager makes for the
// user is the replacement, when it is the user's own and closed to others. Without it, Qt falls
// back to a folder in /tmp and says so, as the rules ask.
std::optional<QByteArray> runtimeFolderReplacement()
{
    const QByteArray folder = "/run/user/" + QByteArray::number(::geteuid());
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

} // namespace

std::optional<QByteArray> XdgEnvironment::absolutePart(const QByteArray& value, bool isList)
{
    if (!isList)
        return value.startsWith('/') ? std::optional<QByteArray>(value) : std::nullopt;
    QList<QByteArray> kept;
    for (const QByteArray& entry : value.split(':')) {
        if (entry.startsWith('/'))
            kept.append(entry);
    }
    return kept.isEmpty() ? std::nullopt : std::optional<QByteArray>(kept.join(':'));
}

void XdgEnvironment::ignoreRelativePaths()
{
    static const struct {
        const char* name;
        bool isList;
    } variables[] = {
        {"XDG_CONFIG_HOME", false}, {"XDG_DATA_HOME", false},   {"XDG_CACHE_HOME", false},
        {"XDG_STATE_HOME", false},  {"XDG_RUNTIME_DIR", false}, {"XDG_DATA_DIRS", true},
        {"XDG_CONFIG_DIRS", true},
    };
    for (const auto& variable : variables) {
        const char* raw = std::getenv(variable.name);
        // Empty counts as unset under the rules already.
        if (!raw || !*raw)
            continue;
        const QByteArray value(raw);
        std::optional<QByteArray> kept = absolutePart(value, variable.isList);
        if (kept == value)
            continue;
        if (!kept && qstrcmp(variable.name, "XDG_RUNTIME_DIR") == 0)
            kept = runtimeFolderReplacement();
        qCInfo(lcPlatform, "%s=%s holds a relative path, which the XDG base-directory rules ignore",
               variable.name, raw);
        if (kept)
            ::setenv(variable.name, kept->constData(), 1);
        else
            ::unsetenv(variable.name);
    }
}

void XdgEnvironment::leaveOutDataFolders(const std::function<bool(const QByteArray& folder)>& stalls)
{
    startedDataFolders().reset();
    const char* raw = std::getenv("XDG_DATA_DIRS");
    const QByteArray value = raw && *raw ? QByteArray(raw) : QByteArray("/usr/local/share/:/usr/share/");
    QList<QByteArray> kept;
    bool leftOut = false;
    for (const QByteArray& folder : value.split(':')) {
        if (folder.isEmpty())
            continue;
        if (stalls(folder)) {
            qCInfo(
                lcPlatform,
                "The data folder %s lies on a mount that may stop answering: it is left out of XDG_DATA_DIRS",
                folder.constData());
            leftOut = true;
            continue;
        }
        kept.append(folder);
    }
    if (!leftOut)
        return;
    // Unset, for the programs, when it was.
    startedDataFolders() = raw ? QByteArray(raw) : QByteArray();
    // With none left, the rules' defaults would apply again: a folder that does not exist stands
    // for none.
    const QByteArray folders = kept.isEmpty() ? QByteArray("/nonexistent") : kept.join(':');
    ::setenv("XDG_DATA_DIRS", folders.constData(), 1);
}

std::optional<QByteArray> XdgEnvironment::dataFoldersForPrograms()
{
    return startedDataFolders();
}

} // namespace orvik::platform
