#pragma once

#include "platform/Clock.h"
#include "platform/FolderWatch.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvik {

// The changes the kernel reports in some folders, gathered for a short while so that a burst
// (a download written in pieces, a hundred files trashed at once) brings one look, not a
// hundred. Between changes nothing is scheduled at all.
class FolderChanges final : public QObject {
    Q_OBJECT

public:
    // How long after the first change of a burst the owner is told.
    static constexpr int settleMs = 150;
    // The watched folders (as FolderWatch::Added::watched gave them) that changed; an empty
    // name among them stands for every folder (the kernel lost track, or a mount came or went).
    using Handler = std::function<void(const QSet<QString>& folders)>;

    FolderChanges(platform::Clock& clock, Handler handler, QObject* parent = nullptr);
    ~FolderChanges() override;

    platform::FolderWatch::Registrar registrar() const { return m_watch.registrar(); }
    void keepOnly(const QStringList& folders) { m_watch.keepOnly(folders); }
    QStringList watched() const { return m_watch.watched(); }
    // Whether a change waits for its burst to settle.
    bool isSettling() const { return m_settle != nullptr; }

private:
    void noteChange(const QString& folder);

    platform::Clock& m_clock;
    Handler m_handler;
    platform::FolderWatch m_watch;
    QSet<QString> m_changed;
    std::unique_ptr<platform::ClockTimer> m_settle;
};

} // namespace orvik
