#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace orvik::test {

// A tiny set of .desktop files in three data folders: the user's ($XDG_DATA_HOME) and two
// system ones ($XDG_DATA_DIRS = systemA:systemB), plus a mimeapps.list in $XDG_CONFIG_HOME.
// GIO reads these variables once per process, so the set is made once, before any test of
// the process touches GIO, and shared by all of them.
class DesktopFixtures {
public:
    static DesktopFixtures& instance() {
        static DesktopFixtures fixtures;
        return fixtures;
    }

    QString root() const { return m_root.path(); }
    QString userApps() const { return root() + QStringLiteral("/home/.local/share/applications"); }
    QString systemAApps() const { return root() + QStringLiteral("/systemA/applications"); }
    QString systemBApps() const { return root() + QStringLiteral("/systemB/applications"); }
    // A folder that is no applications folder.
    QString elsewhere() const { return root() + QStringLiteral("/downloads"); }

    static QString write(const QString& path, const QByteArray& body) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(body);
        return path;
    }
    static QByteArray entry(const QByteArray& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }
    // GIO leaves out entries whose program is not on PATH, so every Exec= program of the
    // fixtures exists as a do-nothing script in a folder put first on PATH.
    QString binFolder() const { return root() + QStringLiteral("/bin"); }
    void addProgram(const QString& name) const {
        const QString path = write(binFolder() + QLatin1Char('/') + name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    DesktopFixtures() {
        for (const char* program :
             {"override-bin", "masked-bin", "xterm", "uxterm", "nautilus", "example-editor", "gtkthing",
              "calcbin", "envapp-bin", "helper-bin", "shown-bin", "konsole", "plain-xterm", "player",
              "dropped-bin", "tool-interp"})
            addProgram(QString::fromLatin1(program));
        qputenv("PATH", QFile::encodeName(binFolder()) + ":" + qgetenv("PATH"));

        write(userApps() + "/override.desktop", entry("Name=Override User\nExec=override-bin\n"));
        write(userApps() + "/masked.desktop", entry("Name=Masked\nExec=masked-bin\nHidden=true\n"));
        // The user's copy of a system launcher under a name of its own.
        write(userApps() + "/xterm-mine.desktop",
              entry("Name=Terminal\nExec=xterm\nIcon=utilities-terminal\nStartupWMClass=XTerm\n"));

        write(systemAApps() + "/override.desktop", entry("Name=Override System\nExec=override-bin\n"));
        write(systemAApps() + "/masked.desktop", entry("Name=Masked\nExec=masked-bin\n"));
        write(systemAApps() + "/term.desktop",
              entry("Name=Terminal\nExec=xterm\nIcon=utilities-terminal\nStartupWMClass=XTerm\n"));
        write(systemAApps() + "/uterm.desktop", entry("Name=UTerm\nExec=uxterm\nStartupWMClass=UXTerm\n"));
        write(systemAApps() + "/org.gnome.Nautilus.desktop",
              entry("Name=Files\nExec=nautilus --new-window %U\n"));
        write(systemAApps() + "/org.example.Editor.desktop",
              entry("Name=Text Editor\nExec=example-editor %U\n"));
        write(systemAApps() + "/org.example.Gtk.desktop", entry("Name=Gtk Thing\nExec=gtkthing\n"));
        write(systemAApps() + "/calc.desktop", entry("Name=Calculator\nExec=calcbin\n"));
        write(systemAApps() + "/env-app.desktop", entry("Name=Env App\nExec=env FOO=1 envapp-bin %f\n"));
        write(systemAApps() + "/helper.desktop",
              entry("Name=Helper\nExec=helper-bin\nStartupWMClass=Shared\nNoDisplay=true\n"));
        write(systemAApps() + "/shown.desktop", entry("Name=Shown\nExec=shown-bin\nStartupWMClass=Shared\n"));
        write(systemAApps() + "/tryexec.desktop",
              entry("Name=Absent\nExec=absent\nTryExec=/nonexistent/absent\n"));
        write(systemAApps() + "/kde4/konsole.desktop", entry("Name=Konsole\nExec=konsole\n"));
        write(systemAApps() + "/link.desktop",
              "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://example.org/\n");

        write(systemBApps() + "/override.desktop", entry("Name=Override Lowest\nExec=override-bin\n"));
        write(systemBApps() + "/xterm.desktop", entry("Name=Plain\nExec=plain-xterm\n"));
        write(systemBApps() + "/mpv.desktop", entry("Name=Player\nExec=player %U\nMimeType=audio/mpeg;\n"));

        write(root() + "/config/mimeapps.list", "[Default Applications]\naudio/mpeg=mpv.desktop\n");

        write(elsewhere() + "/dropped.desktop", entry("Name=Dropped\nExec=dropped-bin\n"));
        // Launchers users make for themselves, outside the applications folders.
        write(elsewhere() + "/my-terminal.desktop", entry("Name=My Terminal\nExec=xterm -fa Mono\n"));
        write(elsewhere() + "/calculator.desktop", entry("Name=Sums\nExec=calcbin --compact\n"));
        write(elsewhere() + "/editor-mine.desktop",
              entry("Name=Work Editor\nExec=example-editor --profile work %U\n"));
        write(elsewhere() + "/tool.desktop", entry("Name=Tool\nExec=tool-interp /home/u/tool.py\n"));

        // Things that call themselves launchers but are no files: a named pipe (opening it for
        // reading waits for a writer for ever) and a link to an endless device. Every reader
        // must pass them over.
        ::mkfifo(QFile::encodeName(userApps() + "/stalled.desktop").constData(), 0600);
        QFile::link(QStringLiteral("/dev/zero"), userApps() + "/endless.desktop");

        qputenv("XDG_DATA_HOME", QFile::encodeName(root() + "/home/.local/share"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root() + "/systemA:" + root() + "/systemB"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + "/config"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root() + "/etc-xdg"));
        // No desktop environment, so OnlyShowIn= never hides a fixture.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    QTemporaryDir m_root;
};

} // namespace orvik::test
