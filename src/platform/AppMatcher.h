#pragma once

#include "platform/AppCatalog.h"
#include "platform/ProcessTable.h"
#include "platform/WindowSystem.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace orvik::platform {

// Finds the application a window belongs to, from what the window and its process tell.
//
// Linux ties no window to one launcher, and users copy launchers (a .desktop file copied to
// ~/.local/share/applications under another name) or write their own, then keep those in the
// dock. So the launchers the dock keeps are asked first: a window belongs to the first of them
// whose exact application id, StartupWMClass=, desktop id or Exec= program names the window
// (its class or instance), in that order of rules.
//
// Then every installed application, in this order of rules; the first that names one decides:
//  1. the exact application id a toolkit publishes (GTK's or KDE's),
//  2. StartupWMClass= equal to the window's class, then to its instance,
//  3. the desktop id equal to the instance, then to the class (also the last part of a
//     reverse-DNS id such as "org.gnome.Nautilus"),
//  4. Name= equal to the class, then to the instance,
//  5. the process's executable name equal to the program of Exec= (or TryExec=).
// A kept launcher whose Exec= program the window's process runs takes the window from the
// application found by rules 1 to 4 when that application runs the same program (the launcher
// is a variant of it), and before rule 5 otherwise; so a kept launcher that starts an
// interpreter ("python3 tool.py") takes no windows of other apps the interpreter runs.
//
// All comparisons of names ignore case. A window that matches nothing belongs to no app the dock
// knows: it has no path, and the dock leaves it out.
class AppMatcher {
public:
    enum class Rule { applicationId, startupWMClass, desktopId, program, name, executable, none };

    struct Match {
        QString path; // empty when no rule names an application
        Rule rule = Rule::none;
    };

    AppMatcher() = default;
    // Indexes `entries`; on a tie the first entry shown in menus wins, then the first in order.
    // `kept` are the launchers the dock keeps, in the dock's order (on a tie the first wins);
    // they need not be among `entries`.
    explicit AppMatcher(const QList<AppEntry>& entries, const QList<AppEntry>& kept = {});

    // `processes` is asked only when the window's own names match no app, or when a kept
    // launcher might take the window by its process.
    Match match(const WindowInfo& window, const ProcessTable& processes) const;

private:
    // Each key of a set of entries, pointing at the path of the first entry that has it.
    struct Index {
        QHash<QString, QString> exactId;      // desktop id without ".desktop", as written
        QHash<QString, QString> startupClass; // the keys below are case-folded
        QHash<QString, QString> id;
        QHash<QString, QString> idTail;
        QHash<QString, QString> name;
        QHash<QString, QString> programName;
        QHash<QString, QString> program; // the Exec= (or TryExec=) program, as written

        void add(const AppEntry& entry);
        bool isEmpty() const { return exactId.isEmpty() && program.isEmpty(); }
    };

    // The rules that ask only the window's names, over `index`; with `kept`, Exec= programs are
    // names too and Name= is not.
    static Match matchNames(const Index& index, const WindowInfo& window, bool kept);
    static void insertOnce(QHash<QString, QString>& index, const QString& key, const QString& path);

    Index m_installed;
    Index m_kept;
    QSet<QString> m_keptPaths;
    // The Exec= program of each installed application, by path.
    QHash<QString, QString> m_programOf;
};

} // namespace orvik::platform
