#pragma once

#include "animation/AnimatedValue.h"
#include "dock/view/DockDrag.h"
#include "model/DockSettings.h"

#include <QPointer>
#include <QWidget>

namespace orvik {

class AnimationDriver;
class IconCache;
class TilePainter;

// The icon of a dragged tile, lifted under the pointer. It grows by the lift factor, casts a
// shadow, and while the tile is off the dock it dims, shrinks a little, sinks 14 pt and shows
// "Remove" under itself; when the drag settles it shrinks to its slot and drops the shadow.
//
// The copy shown in the overlay panel is `live`: it was built once when the drag started and
// follows DragVisual::shared() for the outside look and the settle size. The copy the settings
// preview draws inside the dock view is not shown as a widget; the preview paints it with
// paintAt() and hands it every change of the drag with setDrag().
class DraggedItemView : public QWidget {
    Q_OBJECT

public:
    DraggedItemView(const DockDrag& drag, const DockSettings& settings, bool live, TilePainter& tiles,
                    IconCache& icons, AnimationDriver& driver, QWidget* parent = nullptr);
    ~DraggedItemView() override;

    // How much a lifted icon grows: the magnification (at most 1.5) when magnification is on,
    // else 1.15.
    static double liftFactor(const DockSettings& settings);

    const DockDrag& drag() const { return m_drag; }
    void setDrag(const DockDrag& drag);
    bool isLive() const { return m_live; }

    // What the view heads for now: the outside look, the icon edge and whether it has settled.
    bool isOutside() const;
    double targetIconEdge() const;
    bool isSettled() const;

    // Presentation values at the driver's current time: the outside look (0 inside … 1
    // outside, a spring may overshoot), the icon edge and the shadow's opacity.
    double outsideProgress() const;
    double iconEdge() const;
    double shadowOpacity() const;
    // The icon's opacity and scale, and where its centre sits relative to the view's centre.
    double iconOpacity() const;
    double iconScale() const;
    QPointF iconOffset() const;
    // How far the remove label has come in (0 … 1): it follows the outside look in, but goes at
    // once when the tile comes back within the removal distance, however late the frames.
    double removeLabelProgress() const;

    // Draws the lifted icon (and the remove label) centred on `centre`.
    void paintAt(QPainter& painter, const QPointF& centre);

signals:
    // Something drawn changed; the preview repaints its dock view.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retarget();
    void startFrames();
    void paintContent(QPainter& painter, const QRectF& frame);
    void paintRemoveLabel(QPainter& painter, const QPointF& centre, double progress);
    QSizeF removeLabelSize() const;

    DockDrag m_drag;
    DockSettings m_settings;
    const bool m_live;
    QPointer<TilePainter> m_tiles;
    IconCache& m_icons;
    AnimationDriver& m_driver;
    AnimatedValue m_outside{0.0};
    AnimatedValue m_edge{0.0};
    AnimatedValue m_shadow{0.35};
};

} // namespace orvik
