#pragma once

#include <QList>
#include <QObject>
#include <QRect>

namespace orvik::platform {

// The room other programs keep for themselves along the edges of the screen: panels, task bars
// and bars, which the window manager keeps other windows out of. The dock stands beside them,
// never over or under them, and keeps no such room of its own.
class WorkArea : public QObject {
    Q_OBJECT

public:
    // A band kept along one edge of the whole X screen, in its pixels (root coordinates): it
    // starts at that edge and reaches `rect`'s far side into the screen.
    struct Reservation {
        Qt::Edge edge = Qt::BottomEdge;
        QRect rect;
        friend bool operator==(const Reservation&, const Reservation&) = default;
    };

    using QObject::QObject;
    ~WorkArea() override = default;

    // Every band kept now; none where nothing is kept or it can't be known (no X11 display).
    virtual QList<Reservation> reservations() const = 0;

signals:
    // A panel came, went, moved or changed the room it keeps.
    void reservationsChanged();
};

} // namespace orvik::platform
