/*
 * Predicts, without asking GLib, whether GLib's lookup of a launcher's programs would touch a
 * mount that may stall. The constructor resolves each PATH folder once and marks those lying on
 * such a mount. reachStallingMount parses the launcher text and passes TryExec and the first Exec
 * word to reachesStallingMount, which walks the path through the MountTable. Every entry point
 * returns early when no mount may stall.
 */
#include "platform/linux/gio/LauncherPrograms.h"

#include "platform/linux/gio/GLibIncludes.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// `path` as seen from the folder the process runs in, where GLib looks for it.
QByteArray fromCurrentFolder(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    // When getcwd fails the path is taken from the root, so "bin" becomes "/bin".
    return folder ? QByteArray(folder.get()) + '/' + path : '/' + path;
}

// What GLib takes for a program: something it may run that is no folder.
bool isProgram(const QByteArray& path)
{
    // access tests execution for the real user; stat follows links, so a link to a folder counts
    // as a folder.
    struct stat status {};
    return ::access(path.constData(), X_OK) == 0 && ::stat(path.constData(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

// Takes ownership of the GLib string and frees it; a null string gives an empty array, which
// reachesStallingMount answers with false.
QByteArray takeBytes(gchar* text)
{
    const QByteArray bytes(text);
    g_free(text);
    return bytes;
}

} // namespace

LauncherPrograms::LauncherPrograms(MountTable mounts, const QByteArray& searchPath)
    : m_mounts(std::move(mounts))
{
    // With no stalling mount the folder list stays empty, and reachesStallingMount returns before
    // it would read it.
    if (!m_mounts.anyMayStall())
        return;
    // GLib's own search path when PATH is unset; an empty entry stands for the current folder.
    for (const QByteArray& folder :
         (searchPath.isNull() ? QByteArray("/bin:/usr/bin:.") : searchPath).split(':')) {
        // PATH "/usr/bin::/opt" gives "/usr/bin", then "<current folder>/.", then "/opt".
        const QByteArray absolute = fromCurrentFolder(folder.isEmpty() ? QByteArray(".") : folder);
        // The folder is walked once here, so each later lookup only walks the program's own name
        // inside it.
        m_searchFolders.append({absolute, m_mounts.walkNative(absolute).stallingMount.has_value()});
    }
}

bool LauncherPrograms::reachesStallingMount(const QByteArray& program) const
{
    if (!m_mounts.anyMayStall() || program.isEmpty())
        return false;
    if (program.contains('/'))
        return m_mounts.walkNative(fromCurrentFolder(program)).stallingMount.has_value();
    for (const auto& [folder, stalls] : m_searchFolders) {
        // GLib would look into this folder before any later one, so the search is counted as
        // reaching the stalling mount even if the program lies further on.
        if (stalls)
            return true;
        // The walk resolves links on the way; isProgram then tests where the name really leads.
        const MountTable::Walk walk = m_mounts.walkNative(folder + '/' + program);
        if (walk.stallingMount)
            return true;
        // Found: GLib looks no further.
        if (isProgram(walk.resolved))
            return false;
    }
    // Found in no folder: GLib stops after the last one without touching a stalling mount.
    return false;
}

bool LauncherPrograms::reachStallingMount(const QByteArray& text) const
{
    if (!m_mounts.anyMayStall() || text.isEmpty())
        return false;
    GKeyFile* keys = g_key_file_new();
    bool reaches = false;
    // Text that does not load as a key file reaches nothing.
    if (g_key_file_load_from_data(keys, text.constData(), gsize(text.size()), G_KEY_FILE_NONE, nullptr)) {
        reaches = reachesStallingMount(takeBytes(
            g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr)));
        const QByteArray exec = takeBytes(
            g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
        gchar** words = nullptr;
        // Exec is checked only when TryExec did not already reach; shell-style splitting makes the
        // first word the program, so "\"/mnt/a b/run\" %U" names "/mnt/a b/run".
        if (!reaches && !exec.isEmpty() && g_shell_parse_argv(exec.constData(), nullptr, &words, nullptr)) {
            reaches = reachesStallingMount(words[0]);
            g_strfreev(words);
        }
    }
    g_key_file_unref(keys);
    return reaches;
}

} // namespace orvik::platform
