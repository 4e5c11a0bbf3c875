#include "platform/AppMatcher.h"

#include <QFileInfo>

namespace orvik::platform {

namespace {

QString folded(const QString& text) {
    return text.toCaseFolded();
}

QString withoutDesktopSuffix(QString id) {
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

// The program an Exec= line runs: its first argument, past an "env" prefix and its variable
// assignments, as a bare file name.
QString programOf(const QStringList& arguments) {
    qsizetype i = 0;
    if (i < arguments.size() && QFileInfo(arguments[i]).fileName() == QLatin1String("env")) {
        ++i;
        while (i < arguments.size() &&
               (arguments[i].contains(QLatin1Char('=')) || arguments[i].startsWith('-'))) {
            // These options take the next argument as their value (a variable, a folder).
            static const QStringList takingValue{QStringLiteral("-u"), QStringLiteral("--unset"),
                                                 QStringLiteral("-C"), QStringLiteral("--chdir")};
            i += takingValue.contains(arguments[i]) ? 2 : 1;
        }
    }
    return i < arguments.size() ? QFileInfo(arguments[i]).fileName() : QString();
}

} // namespace

void AppMatcher::insertOnce(QHash<QString, QString>& index, const QString& key, const QString& path) {
    if (!key.isEmpty() && !index.contains(key))
        index.insert(key, path);
}

AppMatcher::AppMatcher(const QList<AppEntry>& entries) {
    // Entries shown in menus first, so a helper entry (NoDisplay=true) never shadows the app.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AppEntry& entry : entries) {
            if (entry.noDisplay != (pass == 1))
                continue;
            const QString id = withoutDesktopSuffix(entry.desktopId);
            insertOnce(m_byExactId, id, entry.path);
            insertOnce(m_byStartupClass, folded(entry.startupWMClass), entry.path);
            insertOnce(m_byId, folded(id), entry.path);
            const qsizetype dot = id.lastIndexOf(QLatin1Char('.'));
            if (dot > 0)
                insertOnce(m_byIdTail, folded(id.mid(dot + 1)), entry.path);
            insertOnce(m_byName, folded(entry.name), entry.path);
            insertOnce(m_byProgram, programOf(entry.execArguments), entry.path);
            if (!entry.tryExec.isEmpty())
                insertOnce(m_byProgram, QFileInfo(entry.tryExec).fileName(), entry.path);
        }
    }
}

AppMatcher::Match AppMatcher::match(const WindowInfo& window, const ProcessTable& processes) const {
    for (const QString& id : {window.gtkApplicationId, window.kdeDesktopFile}) {
        if (id.isEmpty())
            continue;
        const QString path = m_byExactId.value(withoutDesktopSuffix(QFileInfo(id).fileName()));
        if (!path.isEmpty())
            return {path, Rule::applicationId};
    }

    const QString instance = folded(window.wmInstance);
    const QString windowClass = folded(window.wmClass);
    for (const QString& key : {windowClass, instance}) {
        if (key.isEmpty())
            continue;
        if (const QString path = m_byStartupClass.value(key); !path.isEmpty())
            return {path, Rule::startupWMClass};
    }
    for (const QString& key : {instance, windowClass}) {
        if (key.isEmpty())
            continue;
        if (const QString path = m_byId.value(key); !path.isEmpty())
            return {path, Rule::desktopId};
    }
    for (const QString& key : {instance, windowClass}) {
        if (key.isEmpty())
            continue;
        if (const QString path = m_byIdTail.value(key); !path.isEmpty())
            return {path, Rule::desktopId};
    }
    for (const QString& key : {windowClass, instance}) {
        if (key.isEmpty())
            continue;
        if (const QString path = m_byName.value(key); !path.isEmpty())
            return {path, Rule::name};
    }

    QStringList programs;
    if (window.pid > 0) {
        programs = processes.executableNames(window.pid);
        for (const QString& program : std::as_const(programs)) {
            if (const QString path = m_byProgram.value(program); !path.isEmpty())
                return {path, Rule::executable};
        }
    }

    return {};
}

} // namespace orvik::platform
