#include "platform/linux/kernel/ProcProcessTable.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <unistd.h>

namespace orvik::platform {

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procRoot)
    : m_procRoot(std::move(procRoot)) {}

std::optional<qint64> ProcProcessTable::startTimeTicks(const QByteArray& statLine) {
    // The command name (field 2) is in parentheses and may itself hold spaces and ")", so the
    // fields are counted from the last ")". After it come field 3 (state) onwards; the start
    // time is field 22.
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = statLine.mid(close + 1).simplified().split(' ');
    constexpr int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[startTimeIndex].toLongLong(&ok);
    if (!ok || ticks < 0)
        return std::nullopt;
    return ticks;
}

std::optional<qint64> ProcProcessTable::startTimeMs(qint64 pid) const {
    if (pid <= 0)
        return std::nullopt;
    const auto ticks = startTimeTicks(
        readSmallFile(m_procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat")));
    if (!ticks)
        return std::nullopt;
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return std::nullopt;
    // A forged stat line can hold any tick count: one whose milliseconds do not fit is no time.
    const __int128 ms = static_cast<__int128>(*ticks) * 1000 / ticksPerSecond;
    if (ms > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return static_cast<qint64>(ms);
}

QStringList ProcProcessTable::executableNames(qint64 pid) const {
    QStringList names;
    if (pid <= 0)
        return names;
    const QString base = m_procRoot + QLatin1Char('/') + QString::number(pid);

    // The link target names the executable; a replaced binary reads "… (deleted)".
    QString target = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    if (!target.isEmpty())
        names.append(QFileInfo(target).fileName());

    const QByteArray commandLine = readSmallFile(base + QStringLiteral("/cmdline"));
    const QByteArray first = commandLine.left(commandLine.indexOf('\0'));
    if (!first.isEmpty()) {
        const QString name = QFileInfo(QString::fromLocal8Bit(first)).fileName();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace orvik::platform
