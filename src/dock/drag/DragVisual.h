#pragma once

#include <QObject>

#include <optional>

namespace orvik {

// The two facts about the current drag that the lifted icon in the overlay panel follows after
// it was built: whether the tile is off the dock, and the size of the slot it settles into.
// One instance for the process; each value notifies only when it really changes.
class DragVisual : public QObject {
    Q_OBJECT

public:
    static DragVisual& shared();

    bool isOutside() const { return m_isOutside; }
    void setOutside(bool outside);

    // Edge of the slot the icon shrinks to while it settles in the real dock; none otherwise.
    std::optional<double> settleSize() const { return m_settleSize; }
    void setSettleSize(std::optional<double> size);

signals:
    void isOutsideChanged(bool outside);
    void settleSizeChanged();

private:
    bool m_isOutside = false;
    std::optional<double> m_settleSize;
};

} // namespace orvik
