#pragma once

#include "platform/AppCatalog.h"
#include "platform/ProcessTable.h"
#include "platform/WindowSystem.h"

#include <QHash>
#include <QString>

namespace orvik::platform {

// Finds the application a window belongs to, from what the window and its process tell. The
// rules are tried in order and the first that names an installed application decides:
//  1. the exact application id a toolkit publishes (GTK's or KDE's),
//  2. StartupWMClass= equal to the window's class, then to its instance,
//  3. the desktop id equal to the instance, then to the class (also the last part of a
//     reverse-DNS id such as "org.gnome.Nautilus"),
//  4. Name= equal to the class, then to the instance,
//  5. the process's executable name equal to the program of Exec= (or TryExec=).
// All comparisons ignore case. A window that matches nothing belongs to no app the dock knows:
// it has no path, and the dock leaves it out.
class AppMatcher {
public:
    enum class Rule { applicationId, startupWMClass, desktopId, name, executable, none };

    struct Match {
        QString path; // empty when no rule names an installed application
        Rule rule = Rule::none;
    };

    AppMatcher() = default;
    // Indexes `entries`; on a tie the first entry shown in menus wins, then the first in order.
    explicit AppMatcher(const QList<AppEntry>& entries);

    // `processes` is asked only when the window's own names match nothing.
    Match match(const WindowInfo& window, const ProcessTable& processes) const;

private:
    static void insertOnce(QHash<QString, QString>& index, const QString& key, const QString& path);

    QHash<QString, QString> m_byExactId;
    QHash<QString, QString> m_byStartupClass;
    QHash<QString, QString> m_byId;
    QHash<QString, QString> m_byIdTail;
    QHash<QString, QString> m_byName;
    QHash<QString, QString> m_byProgram;
};

} // namespace orvik::platform
