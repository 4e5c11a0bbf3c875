#pragma once

#include "platform/folders/MountTable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

class QSocketNotifier;

namespace orvik::platform {

// The mount table followed for the GUI thread, read again at most every `intervalMs` however
// often mounts come and go (a container runtime or an automounter may make hundreds a second on
// a machine of a thousand mounts), and read on a worker, so the GUI thread only learns which
// points changed, and wakes once a reading. Every folder watch of the process shares it.
class MountWatch final : public QObject {
    Q_OBJECT

public:
    // The shortest time between two readings of the table.
    static constexpr int intervalMs = 250;

    // The process's one; made and used on the GUI thread.
    static MountWatch& shared();

    // The table as last read.
    const MountTable& table() const { return m_table; }
    // How many times the table has been read since the watch was made, for tests.
    int readings() const { return m_readings; }

signals:
    // Mounts came or went at `points` (as the kernel spells them) since the table was last read.
    void changed(const QSet<QByteArray>& points);

private:
    MountWatch();
    ~MountWatch() override;

    void noteChange();
    void read();
    void take(const MountTable& table, const QSet<QByteArray>& points);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    MountTable m_table;
    int m_readings = 0;
    QTimer m_due;
    QElapsedTimer m_lastRead;
};

} // namespace orvik::platform
