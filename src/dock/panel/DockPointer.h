#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

namespace orvik {

// The pointer over the real dock, in the dock panel's content (origin at its top-left corner,
// y down, in points); empty when the pointer is not over the shown dock. The dock tick writes
// it 60 times a second through update(); every real dock view follows it.
class DockPointer : public QObject {
    Q_OBJECT

public:
    explicit DockPointer(QObject* parent = nullptr);

    // The process-wide pointer, created on first use with no location.
    static DockPointer& shared();

    const std::optional<QPointF>& location() const { return m_location; }

    // Feeds one pointer sample. The change is published inside an animation transaction, so
    // the views that follow it glide instead of jumping: a spring when the pointer arrives or
    // leaves, a short linear step for a move. Moves of at most 0.25 pt on both axes are dropped
    // so a resting pointer costs nothing.
    void update(const std::optional<QPointF>& point);

    static constexpr double deadBand = 0.25;

signals:
    // Emitted only on a real change, inside the transaction of that change.
    void locationChanged();

private:
    std::optional<QPointF> m_location;
};

} // namespace orvik
