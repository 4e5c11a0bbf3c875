/*
 * Reads process and thread figures from Linux's /proc text files for tests that check threads,
 * memory and CPU time. statFields splits a stat line around the parenthesised name so the later
 * fields keep their positions, threadState takes the state letter from it, memoryKiB scans a
 * status file for one key, and peakMemoryKiB brackets the work with a clear_refs reset and the
 * VmRSS and VmHWM readings.
 */
#include "ProcFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace orvik::test {

QList<QByteArray> statFields(qint64 pid, qint64 tid)
{
    QFile file(tid == 0 ? QStringLiteral("/proc/%1/stat").arg(pid)
                        : QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
    const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The name may hold spaces and parentheses of its own: it runs from the first " (" to the
    // last ") ".
    const qsizetype open = line.indexOf(" (");
    const qsizetype close = line.lastIndexOf(") ");
    // An unreadable file gives an empty line and so no fields.
    if (open < 0 || close < open)
        return {};
    // For "42 (my (app)) S 1 ..." this yields ["42", "my (app)", "S", "1", ...].
    return QList<QByteArray>{line.left(open), line.mid(open + 2, close - open - 2)} +
           line.mid(close + 2).split(' ');
}

char threadState(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid, pid);
    // Reads the task entry whose thread id equals the process id, which is the main thread.
    return fields.size() > 2 && !fields[2].isEmpty() ? fields[2].at(0) : '?';
}

qint64 memoryKiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Matching with the colon keeps a longer key that shares the prefix from being taken;
        // "VmRSS:   1234 kB" gives 1234.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QList<qint64> taskIds(qint64 pid)
{
    QList<qint64> ids;
    for (const QString& task :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids << task.toLongLong();
    return ids;
}

qint64 peakMemoryKiB(const std::function<void()>& work)
{
    const qint64 self = QCoreApplication::applicationPid();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" sets the high-water mark back to what is held now (Linux 4.0 and later).
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = memoryKiB(self, "VmRSS");
    work();
    const qint64 peak = memoryKiB(self, "VmHWM");
    // Clamped at 0 when memory fell while the work ran; -1 when the reset or either reading
    // failed.
    return reset && before >= 0 && peak >= 0 ? std::max<qint64>(0, peak - before) : -1;
}

} // namespace orvik::test
