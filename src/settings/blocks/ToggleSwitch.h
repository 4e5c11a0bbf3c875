#pragma once

#include <QAbstractButton>

namespace orvik {

// A small switch: a capsule track, accent when on, with a white knob that slides to the on
// side. Checkable; a click or the space key flips it and emits toggled().
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    static constexpr QSize trackSize{32, 18};

    QSize sizeHint() const override { return trackSize; }
    QSize minimumSizeHint() const override { return trackSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvik
