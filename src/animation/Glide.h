#pragma once

#include "animation/AnimatedValue.h"

#include <QObject>

namespace orvik {

class AnimationDriver;

// One displayed number of a view that glides to each new target on the animation driver. It
// asks the driver for frames only while it moves, and says `moved` on the frames where its value
// changed by at least the smallest step the view can show, and once more when it arrives; a view
// that repaints on `moved` repaints only what can be seen. A change smaller than that step jumps
// and costs no frame at all.
class Glide : public QObject {
    Q_OBJECT

public:
    explicit Glide(AnimationDriver& driver, double value = 0.0, QObject* parent = nullptr);
    ~Glide() override;

    // Moves to `target` under `animation`, from the value shown now (keeping a spring's speed).
    // The target it already has changes nothing; a running motion goes on.
    void setTarget(double target, const Animation& animation);
    // Jumps to `value`, ending any motion.
    void setValue(double value);

    // The value shown at the driver's current time, and where the motion ends.
    double value() const;
    double target() const { return m_value.target(); }
    bool isMoving() const;

    // Changes of the value smaller than `step` cannot be seen: they are neither worth a motion
    // nor a repaint. 0 (the default) shows every frame.
    void setVisibleStep(double step);
    double visibleStep() const { return m_visibleStep; }

signals:
    // The value shown changed visibly, or the motion ended.
    void moved();

private:
    bool step(qint64 nowMs);

    AnimationDriver& m_driver;
    AnimatedValue m_value;
    double m_visibleStep = 0;
    // The value of the last `moved`.
    double m_announced = 0;
};

} // namespace orvik
