#include "platform/folders/MountWatch.h"

#include "platform/Background.h"

#include <QSocketNotifier>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace orvik::platform {

MountWatch& MountWatch::shared()
{
    // Kept until the process ends, as the folder watches that follow it may be static too.
    static MountWatch* const watch = new MountWatch;
    return *watch;
}

MountWatch::MountWatch()
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &MountWatch::read);
    // The table reports a change of the mounts as an exceptional condition, once per change.
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::noteChange);
    }
    // Read after the table is followed, so that no change falls between. Reading /proc never
    // waits on a mount.
    m_table = MountTable::current();
    m_lastRead.start();
}

MountWatch::~MountWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void MountWatch::noteChange()
{
    // Not told again until the table has been read: the kernel keeps a change made meanwhile
    // for the next look, so the GUI thread wakes once a reading however many mounts change.
    m_notifier->setEnabled(false);
    m_due.start(int(std::max<qint64>(0, intervalMs - m_lastRead.elapsed())));
}

void MountWatch::read()
{
    m_lastRead.restart();
    ++m_readings;
    struct Reading {
        MountTable table;
        QSet<QByteArray> points;
    };
    runInBackground(
        this,
        [before = m_table] {
            Reading reading{MountTable::current(), {}};
            reading.points = reading.table.pointsChangedSince(before);
            return reading;
        },
        [this](const Reading& reading) { take(reading.table, reading.points); });
}

void MountWatch::take(const MountTable& table, const QSet<QByteArray>& points)
{
    m_table = table;
    m_notifier->setEnabled(true);
    if (!points.isEmpty())
        emit changed(points);
}

} // namespace orvik::platform
