#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvik {

namespace platform {
class Defaults;
class Sounds;
} // namespace platform

// The file shelf: references to files dropped on the shelf widget, newest first, kept until
// they are dragged out, removed or cleared. It never copies, moves or deletes a file. The list
// is the only thing stored, as an array of paths under "shelf.items.v1".
class ShelfStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    static inline const QString defaultsKey = QStringLiteral("shelf.items.v1");

    // Loads the stored list, keeping the paths that still exist; writes nothing back.
    ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, QObject* parent = nullptr);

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
    // Drops the entries whose file is gone; saves only when something was dropped.
    void pruneMissing();
    void save();

    // The form paths are compared in: "." and ".." resolved by name, symbolic links left alone.
    static QString standardizedPath(const QUrl& url);

signals:
    void itemsChanged();

private:
    platform::Defaults& m_defaults;
    platform::Sounds& m_sounds;
    QList<QUrl> m_items;
};

} // namespace orvik
