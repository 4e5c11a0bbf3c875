#pragma once

#include "platform/linux/themes/ImageFile.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

namespace orvik::platform {

class PictureQueue;

// The pictures of the icon themes' files at the sizes they are drawn, read on workers (through a
// PictureQueue) and kept in a cache bounded in bytes. A picture asked for that is not ready yet
// is waited for: what is asked meanwhile gets another size of the same file when one is kept,
// or nothing, and arrived() says when what was asked has come. The GUI thread only ever draws
// what is ready. GUI thread only.
class Pictures : public QObject {
    Q_OBJECT
public:
    enum class State { ready, waiting, failed };
    struct Picture {
        State state = State::waiting;
        // Ready: the picture; waiting: another size of it fitted into the size asked, or null.
        QPixmap pixmap;
    };

    static constexpr qint64 defaultBudgetBytes = 32 * 1024 * 1024;

    explicit Pictures(PictureQueue& queue, qint64 budgetBytes = defaultBudgetBytes,
                      QObject* parent = nullptr);

    // The process's pictures, read through the shared queue.
    static Pictures& shared();

    // The picture in `file` (PNG, SVG or XPM, by its ending) fitted into `size`, its shape kept.
    // Ready pictures are kept, the least used going first when the cache is full: a view drawn
    // from several sizes of a file finds them all there at once.
    Picture picture(const QString& file, QSize size);
    // Forgets every picture: the files may have changed (icon themes installed or removed).
    void forget();
    // Whether pictures asked for are still being read.
    bool isWaiting() const { return !m_asked.isEmpty(); }

    // The picture in `file` read now, on the calling thread, as the workers read it (within
    // `budget`).
    static QImage read(const QString& file, QSize size, const ImageFile::Budget& budget = {});

signals:
    // Pictures asked for are ready, or could not be read: whoever drew without them draws again.
    void arrived();

private:
    static QString keyOf(const QString& file, QSize size);
    void take(const QString& key, const QString& file, QSize size, quint64 generation, const QImage& image);
    QPixmap standIn(const QString& file, QSize size) const;
    void scheduleArrival();

    PictureQueue& m_queue;
    QCache<QString, QPixmap> m_kept;
    // The sizes kept or asked of each file, for stand-ins.
    QHash<QString, QList<QSize>> m_sizes;
    QSet<QString> m_failed;
    QSet<QString> m_asked;
    quint64 m_generation = 0;
    bool m_arrivalScheduled = false;
};

} // namespace orvik::platform
