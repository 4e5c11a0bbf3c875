#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

namespace orvik {

namespace platform {
class Defaults;
class FileWork;
class Sounds;
} // namespace platform

// The file shelf: references to files dropped on the shelf widget, newest first, kept until
// they are dragged out, removed or cleared. It never copies, moves or deletes a file. The list
// is the only thing stored, as an array of paths under "shelf.items.v1".
//
// A shelf file may lie on a mount that stops answering, so whether the files are still there is
// asked of FileWork and never looked at on the GUI thread: a file found gone is taken off when
// the answer comes, and one whose answer does not come within `unreachableAfterMs` counts as
// unreachable (shown so) until it does.
class ShelfStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    static inline const QString defaultsKey = QStringLiteral("shelf.items.v1");
    static constexpr int unreachableAfterMs = 1000;

    // What is known of a shelf file's presence.
    enum class Availability {
        // Asked for; no answer yet.
        checking,
        // Asked for and no answer for a while: its mount does not answer.
        unreachable,
        // There, on a mount that answers.
        present,
        // There, on a mount that may stop answering: nothing more is read of it than needed.
        presentOnStallingMount,
    };

    // Loads the stored list as it stands, then drops the paths whose files turn out to be gone
    // (in memory; nothing is written back).
    ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, QObject* parent = nullptr);
    ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, platform::FileWork& work,
               QObject* parent = nullptr);

    static ShelfStore& shared();

    const QList<QUrl>& items() const { return m_items; }
    // Replaces the list without saving.
    void setItems(const QList<QUrl>& items);

    // Puts the files not yet on the shelf at its front, in the given order, saves and plays
    // "Pop". Nothing new: no change, no save, no sound.
    void add(const QList<QUrl>& urls);
    // These always save, even when nothing matched.
    void remove(const QUrl& url);
    void removeItems(const QList<QUrl>& urls);
    void clear();
    // Drops the entries whose file is gone once that is known; saves only when something was
    // dropped.
    void pruneMissing();
    void save();

    Availability availability(const QUrl& url) const;
    // Whether some presence is still asked for.
    bool isChecking() const { return !m_asking.isEmpty(); }

    // The form paths are compared in: "." and ".." resolved by name, symbolic links left alone.
    static QString standardizedPath(const QUrl& url);

signals:
    void itemsChanged();
    void availabilityChanged();

private:
    // Asks whether `urls` are there; those found gone are dropped, and saved when `saveDropped`.
    void check(const QList<QUrl>& urls, bool saveDropped);
    // Those of `paths` asked for in `round` and not answered yet.
    void markUnreachable(const QSet<QString>& paths, int round);

    platform::Defaults& m_defaults;
    platform::Sounds& m_sounds;
    platform::FileWork& m_work;
    QList<QUrl> m_items;
    // By the path of the item's URL.
    QHash<QString, Availability> m_availability;
    // By path: the round of asking it waits for an answer from.
    QHash<QString, int> m_asking;
    int m_round = 0;
    // Paths asked for by a prune: dropping them is saved.
    QSet<QString> m_saveWhenGone;
};

} // namespace orvik
