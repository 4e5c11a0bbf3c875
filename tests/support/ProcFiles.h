#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace orvik::test {

// What /proc tells of a process and its threads.

// The fields of the stat file of thread `tid` of process `pid` (of the process itself when `tid`
// is 0), numbered as the kernel's documentation numbers them less one: [1] the name without its
// parentheses, [2] the state letter, [3] the parent, [13] and [14] the clock ticks spent in user
// and kernel mode. Empty when the file cannot be read.
QList<QByteArray> statFields(qint64 pid, qint64 tid = 0);
// The state letter of the main thread of `pid`, its GUI thread ('S' asleep, 'D' waiting in the
// kernel uninterruptibly, 'Z' ended but not reaped); '?' when it cannot be read.
char threadState(qint64 pid);
// A memory figure of `pid` from its status file, in KiB ("VmRSS" what it holds now, "VmHWM" the
// most it has held so far); -1 when it cannot be read.
qint64 memoryKiB(qint64 pid, const QByteArray& field);
// The ids of the threads of `pid`.
QList<qint64> taskIds(qint64 pid);
// The most memory this process held while `work` ran beyond what it held when it began, in KiB
// (the kernel's high-water mark is set back first); -1 when it cannot be told.
qint64 peakMemoryKiB(const std::function<void()>& work);

} // namespace orvik::test
