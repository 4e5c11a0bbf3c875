#include "platform/AppMatcher.h"

#include <QFileInfo>

namespace orvik::platform {

namespace {

QString folded(const QString& text)
{
    return text.toCaseFolded();
}

QString withoutDesktopSuffix(QString id)
{
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

// The program an Exec= line runs: its first argument, past an "env" prefix and its variable
// assignments, as a bare file name.
QString programOf(const QStringList& arguments)
{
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

void AppMatcher::insertOnce(QHash<QString, QString>& index, const QString& key, const QString& path)
{
    if (!key.isEmpty() && !index.contains(key))
        index.insert(key, path);
}

void AppMatcher::Index::add(const AppEntry& entry)
{
    const QString desktopId = withoutDesktopSuffix(entry.desktopId);
    insertOnce(exactId, desktopId, entry.path);
    insertOnce(startupClass, folded(entry.startupWMClass), entry.path);
    insertOnce(id, folded(desktopId), entry.path);
    const qsizetype dot = desktopId.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        insertOnce(idTail, folded(desktopId.mid(dot + 1)), entry.path);
    insertOnce(name, folded(entry.name), entry.path);
    const QString execProgram = programOf(entry.execArguments);
    insertOnce(program, execProgram, entry.path);
    insertOnce(programName, folded(execProgram), entry.path);
    if (!entry.tryExec.isEmpty())
        insertOnce(program, QFileInfo(entry.tryExec).fileName(), entry.path);
}

AppMatcher::AppMatcher(const QList<AppEntry>& entries, const QList<AppEntry>& kept)
{
    // Entries shown in menus first, so a helper entry (NoDisplay=true) never shadows the app.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AppEntry& entry : entries) {
            if (entry.noDisplay == (pass == 1))
                m_installed.add(entry);
        }
    }
    for (const AppEntry& entry : entries)
        m_programOf.insert(entry.path, programOf(entry.execArguments));
    for (const AppEntry& entry : kept) {
        m_kept.add(entry);
        m_keptPaths.insert(entry.path);
    }
}

AppMatcher::Match AppMatcher::matchNames(const Index& index, const WindowInfo& window, bool kept)
{
    for (const QString& id : {window.gtkApplicationId, window.kdeDesktopFile}) {
        if (id.isEmpty())
            continue;
        const QString path = index.exactId.value(withoutDesktopSuffix(QFileInfo(id).fileName()));
        if (!path.isEmpty())
            return {path, Rule::applicationId};
    }

    const QString instance = folded(window.wmInstance);
    const QString windowClass = folded(window.wmClass);
    // The first key of `keys` that `map` holds.
    const auto find = [](const QHash<QString, QString>& map, std::initializer_list<QString> keys) {
        for (const QString& key : keys) {
            if (key.isEmpty())
                continue;
            if (const QString path = map.value(key); !path.isEmpty())
                return path;
        }
        return QString();
    };
    if (const QString path = find(index.startupClass, {windowClass, instance}); !path.isEmpty())
        return {path, Rule::startupWMClass};
    if (const QString path = find(index.id, {instance, windowClass}); !path.isEmpty())
        return {path, Rule::desktopId};
    if (const QString path = find(index.idTail, {instance, windowClass}); !path.isEmpty())
        return {path, Rule::desktopId};
    if (kept) {
        if (const QString path = find(index.programName, {instance, windowClass}); !path.isEmpty())
            return {path, Rule::program};
    } else {
        if (const QString path = find(index.name, {windowClass, instance}); !path.isEmpty())
            return {path, Rule::name};
    }
    return {};
}

AppMatcher::Match AppMatcher::match(const WindowInfo& window, const ProcessTable& processes) const
{
    if (!m_kept.isEmpty()) {
        if (const Match byKept = matchNames(m_kept, window, true); !byKept.path.isEmpty())
            return byKept;
    }

    const Match installed = matchNames(m_installed, window, false);
    // A kept launcher takes the window by its process only from an app that runs its program.
    const bool keptMayTake =
        !m_kept.isEmpty() && (installed.path.isEmpty() || !m_keptPaths.contains(installed.path));
    if (!installed.path.isEmpty() && !keptMayTake)
        return installed;

    const QStringList programs = window.pid > 0 ? processes.executableNames(window.pid) : QStringList();
    if (keptMayTake) {
        const QString installedProgram = m_programOf.value(installed.path);
        for (const QString& program : programs) {
            const QString path = m_kept.program.value(program);
            if (!path.isEmpty() && (installed.path.isEmpty() || program == installedProgram))
                return {path, Rule::executable};
        }
    }
    if (!installed.path.isEmpty())
        return installed;

    for (const QString& program : programs) {
        if (const QString path = m_installed.program.value(program); !path.isEmpty())
            return {path, Rule::executable};
    }
    return {};
}

} // namespace orvik::platform
