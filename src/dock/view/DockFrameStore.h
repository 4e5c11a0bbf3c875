#pragma once

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace orvik {

// Where every tile stands in the dock view (origin at the view's top-left corner, y down), by
// the tile's entry id. Writing here never redraws anything: it only remembers the laid-out
// slots for the drag settle and the window-preview trigger. The frame of a dragged tile that
// has left the dock stays, so a drag that ends after its tile vanished still finds a slot.
class DockFrameStore {
public:
    void record(const QString& id, const QRectF& frame) { m_frames.insert(id, frame); }
    // Forgets the frames of tiles other than `ids`: every tile added and removed would
    // otherwise leave its frame behind for good.
    void retain(const QSet<QString>& ids)
    {
        m_frames.removeIf(
            [&](QHash<QString, QRectF>::iterator frame) { return !ids.contains(frame.key()); });
    }

    std::optional<QRectF> frame(const QString& id) const {
        const auto found = m_frames.constFind(id);
        if (found == m_frames.constEnd())
            return std::nullopt;
        return found.value();
    }

    const QHash<QString, QRectF>& frames() const { return m_frames; }

private:
    QHash<QString, QRectF> m_frames;
};

} // namespace orvik
