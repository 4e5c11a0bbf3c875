/*
 * Implements the login item as an XDG autostart entry: setEnabled writes, hides or removes the
 * user's entry, and isEnabled reads back whichever entry the session would use. Writing builds the
 * Exec value with execValue; reading recovers its program with execProgram, so an entry counts as
 * the dock's only when that program equals the stored executable path exactly. KeyFile owns each
 * parsed GKeyFile for the length of one read. System entries are searched in the configured
 * folders in order, the first file found winning.
 */
#include "platform/linux/gio/XdgAutostart.h"

#include "platform/files/AtomicFile.h"
#include "platform/linux/gio/GLibIncludes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace orvik::platform {

namespace {

const char* const entryGroup = "Desktop Entry";

bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Owns one GKeyFile and frees it on destruction; copying is deleted so it is freed only once.
struct KeyFile {
    KeyFile()
        : file(g_key_file_new())
    {}
    ~KeyFile() { g_key_file_free(file); }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;

    // Reads from the Desktop Entry group with GLib's unescaping; a missing group or key gives
    // none.
    std::optional<QString> string(const char* key) const
    {
        gchar* value = g_key_file_get_string(file, entryGroup, key, nullptr);
        if (!value)
            return std::nullopt;
        QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    }

    GKeyFile* file;
};

} // namespace

LoginItem& LoginItem::system()
{
    // A function-local static: one instance per process, built on the first call with the running
    // program's path.
    static XdgAutostart autostart(QCoreApplication::applicationFilePath());
    return autostart;
}

XdgAutostart::XdgAutostart(QString executable, QString configHome,
                           std::optional<QStringList> systemConfigDirs)
    : m_executable(std::move(executable))
    , m_configHome(configHome.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                       : std::move(configHome))
{
    if (systemConfigDirs) {
        m_systemConfigDirs = *systemConfigDirs;
    } else {
        const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
        // Unset or empty falls back to "/etc/xdg"; empty parts are skipped, so "a::b" gives "a"
        // and "b".
        m_systemConfigDirs = dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")}
                                            : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
}

std::optional<QString> XdgAutostart::execValue(const QString& executable)
{
    if (!executable.startsWith(QLatin1Char('/')))
        return std::nullopt;
    for (QChar c : executable) {
        // Rejects characters below space, DEL, and any other Unicode control character.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    QString argument = executable;
    // Doubled before quoting, so "/a%b" is written "/a%%b" and execProgram turns it back.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Only a path holding a reserved character is quoted: "/opt/my app/orvik" becomes "\"/opt/my
    // app/orvik\"", while "/usr/bin/orvik" stays bare.
    if (std::any_of(argument.begin(), argument.end(), isReserved)) {
        QString quoted = QStringLiteral("\"");
        for (QChar c : std::as_const(argument)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
        argument = quoted;
    }
    // The key file's own escape, applied before the quoting rule when the value is read.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return argument;
}

std::optional<QString> XdgAutostart::execProgram(const QString& execValue)
{
    KeyFile keyFile;
    // The value is placed in a one-key entry so GLib undoes the key-file escaping just as it does
    // when the session reads the file.
    const QByteArray data = QByteArray("[Desktop Entry]\nExec=") + execValue.toUtf8() + '\n';
    if (!g_key_file_load_from_data(keyFile.file, data.constData(), gsize(data.size()), G_KEY_FILE_NONE,
                                   nullptr))
        return std::nullopt;
    const std::optional<QString> exec = keyFile.string("Exec");
    if (!exec)
        return std::nullopt;
    gchar** argv = nullptr;
    gint argc = 0;
    if (!g_shell_parse_argv(exec->toUtf8().constData(), &argc, &argv, nullptr))
        return std::nullopt;
    // No words, or an empty first word, gives none.
    QString program = argc > 0 ? QString::fromUtf8(argv[0]) : QString();
    g_strfreev(argv);
    if (program.isEmpty())
        return std::nullopt;
    // Undoes execValue's doubling after splitting, so "/a%%b" reads back as "/a%b".
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return program;
}

QString XdgAutostart::userEntryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + fileName;
}

QString XdgAutostart::systemEntryPath() const
{
    for (const QString& dir : m_systemConfigDirs) {
        const QString path = dir + QStringLiteral("/autostart/") + fileName;
        // Only a regular file counts; a folder of that name is passed over.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString XdgAutostart::effectiveEntryPath() const
{
    const QString user = userEntryPath();
    // An existing user entry wins even when it is invalid, in which case isEnabled reports false
    // without looking at the system entry.
    return QFileInfo::exists(user) ? user : systemEntryPath();
}

bool XdgAutostart::isEnabled() const
{
    const QString path = effectiveEntryPath();
    if (path.isEmpty())
        return false;
    KeyFile keyFile;
    if (!g_key_file_load_from_file(keyFile.file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE,
                                   nullptr))
        return false;
    // An entry hidden, turned off for GNOME, or not an application is not the dock's login item,
    // whatever it starts.
    if (keyFile.string("Type") != QStringLiteral("Application"))
        return false;
    if (keyFile.string("Hidden") == QStringLiteral("true"))
        return false;
    if (keyFile.string("X-GNOME-Autostart-enabled") == QStringLiteral("false"))
        return false;
    const std::optional<QString> exec = keyFile.string("Exec");
    if (!exec)
        return false;
    // The raw value: execProgram reads it as the session does.
    gchar* raw = g_key_file_get_value(keyFile.file, entryGroup, "Exec", nullptr);
    const QString rawValue = raw ? QString::fromUtf8(raw) : QString();
    g_free(raw);
    // The raw value is read here because the string form is already unescaped, and execProgram
    // unescaping it again would change any backslash; an Exec naming another path counts as
    // disabled.
    return execProgram(rawValue) == m_executable;
}

bool XdgAutostart::writeEntry(const QByteArray& contents) const
{
    // A true result from makeFolders, or from writeFileAtomically below, makes the write report
    // failure.
    if (makeFolders(m_configHome + QStringLiteral("/autostart")))
        return false;
    return !writeFileAtomically(userEntryPath(), contents);
}

bool XdgAutostart::setEnabled(bool enabled)
{
    if (enabled) {
        // A relative path or one with control characters cannot be written, so enabling fails
        // without touching the folder.
        const std::optional<QString> exec = execValue(m_executable);
        if (!exec)
            return false;
        const QByteArray contents = QByteArrayLiteral("[Desktop Entry]\n"
                                                      "Type=Application\n"
                                                      "Name=Orvik\n"
                                                      "Exec=") +
                                    exec->toUtf8() +
                                    QByteArrayLiteral("\n"
                                                      "Icon=orvik\n"
                                                      "Terminal=false\n"
                                                      "X-GNOME-Autostart-enabled=true\n");
        return writeEntry(contents);
    }
    // Only a system entry found as a file triggers the hiding entry; otherwise the user's entry is
    // simply removed.
    if (!systemEntryPath().isEmpty()) {
        // A system-wide entry of the same name is turned off by a user entry that hides it.
        return writeEntry(QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Orvik\nHidden=true\n"));
    }
    const QString user = userEntryPath();
    // A user entry that does not exist already counts as disabled, so this succeeds.
    return !QFileInfo::exists(user) || QFile::remove(user);
}

} // namespace orvik::platform
