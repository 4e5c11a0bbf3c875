/*
 * Gathers the folders FolderWatch reports as changed into one set, and hands the whole set to the
 * handler once, settleMs after the first change of a burst.
 */
#include "system/FolderChanges.h"

#include <utility>

namespace orvik {

FolderChanges::FolderChanges(platform::Clock& clock, Handler handler, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_handler(std::move(handler)) {
    connect(&m_watch, &platform::FolderWatch::changed, this, &FolderChanges::noteChange);
    connect(&m_watch, &platform::FolderWatch::mountsChanged, this, [this] { noteChange(QString()); });
}

FolderChanges::~FolderChanges() = default;

void FolderChanges::noteChange(const QString& folder) {
    m_changed.insert(folder);
    // Later changes of the burst only join the set; the timer already pending carries them.
    if (m_settle)
        return;
    m_settle = m_clock.schedule(settleMs, false, [this] {
        m_settle.reset();
        const QSet<QString> changed = std::exchange(m_changed, {});
        if (m_handler)
            m_handler(changed);
    });
}

} // namespace orvik
