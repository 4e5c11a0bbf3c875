#include "platform/linux/themes/Pictures.h"

#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/PictureQueue.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvik::platform {
namespace {

constexpr qsizetype largestFailures = 4096;

} // namespace

Pictures::Pictures(PictureQueue& queue, qint64 budgetBytes, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_kept(qsizetype(std::max<qint64>(1, budgetBytes)))
{}

Pictures& Pictures::shared()
{
    static auto* pictures = new Pictures(PictureQueue::shared());
    return *pictures;
}

QImage Pictures::read(const QString& file, QSize size, const ImageFile::Budget& budget)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (!size.isValid() || size.isEmpty() ||
        (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("xpm")))
        return {};
    // The format named, never guessed: guessing asks every image plugin installed, and loads
    // them all for good.
    ImageFile::Reading reading;
    reading.format = suffix.toLatin1();
    reading.fitInto = size;
    reading.budget = budget;
    return ImageFile::read(file, reading);
}

QString Pictures::keyOf(const QString& file, QSize size)
{
    return QStringLiteral("%1x%2|%3").arg(size.width()).arg(size.height()).arg(file);
}

Pictures::Picture Pictures::picture(const QString& file, QSize size)
{
    if (file.isEmpty() || !size.isValid() || size.isEmpty())
        return {State::failed, {}};
    const QString key = keyOf(file, size);
    if (const QPixmap* kept = m_kept.object(key))
        return {State::ready, *kept};
    if (m_failed.contains(key))
        return {State::failed, {}};
    if (!m_asked.contains(key)) {
        m_asked.insert(key);
        QList<QSize>& sizes = m_sizes[file];
        if (!sizes.contains(size))
            sizes.append(size);
        m_queue.post(
            this, [file, size] { return read(file, size); },
            [this, key, file, size, generation = m_generation](const QImage& image) {
                take(key, file, size, generation, image);
            });
    }
    return {State::waiting, standIn(file, size)};
}

QPixmap Pictures::standIn(const QString& file, QSize size) const
{
    // The closest size kept, larger ones first: scaled down they lose nothing.
    const QPixmap* best = nullptr;
    for (const QSize& other : m_sizes.value(file)) {
        const QPixmap* kept = m_kept.object(keyOf(file, other));
        if (!kept)
            continue;
        const auto rank = [size](const QPixmap& pixmap) {
            const int difference = pixmap.width() - size.width();
            return difference >= 0 ? difference : 100000 - difference;
        };
        if (!best || rank(*kept) < rank(*best))
            best = kept;
    }
    if (!best)
        return {};
    return best->scaled(best->size().scaled(size, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

void Pictures::take(const QString& key, const QString& file, QSize size, quint64 generation,
                    const QImage& image)
{
    if (generation != m_generation)
        return;
    m_asked.remove(key);
    // A picture larger than the whole cache could never be taken from it: it counts as failed.
    const qsizetype cost = std::max<qsizetype>(1, qsizetype(image.width()) * image.height() * 4);
    if (image.isNull() || !m_kept.insert(key, new QPixmap(QPixmap::fromImage(image)), cost)) {
        // Kept apart from what the themes are, so bounded by forgetting them all now and then.
        if (m_failed.size() >= largestFailures)
            m_failed.clear();
        m_failed.insert(key);
    }
    // Sizes no longer kept nor asked are no stand-ins.
    QList<QSize>& sizes = m_sizes[file];
    sizes.removeIf([&](const QSize& other) {
        const QString otherKey = keyOf(file, other);
        return other != size && !m_kept.contains(otherKey) && !m_asked.contains(otherKey);
    });
    scheduleArrival();
}

void Pictures::forget()
{
    ++m_generation;
    m_kept.clear();
    m_sizes.clear();
    m_failed.clear();
    // What was asked is asked again by those who wait for it.
    if (!std::exchange(m_asked, {}).isEmpty())
        scheduleArrival();
}

void Pictures::scheduleArrival()
{
    // What one turn of the event loop brings is drawn once.
    if (m_arrivalScheduled)
        return;
    m_arrivalScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_arrivalScheduled = false;
        emit arrived();
    });
}

} // namespace orvik::platform
