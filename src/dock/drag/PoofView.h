#pragma once

#include <QWidget>

namespace orvik {

class AnimationDriver;

// The puff a tile vanishes in when it is dragged off the dock: ten small clouds fly out from
// the centre, shrink and blur while a core cloud swells, and everything fades, along one
// ease-out curve of 0.5 s that starts when the puff first comes on screen. A new puff is a new
// view. The settings preview draws puffs inside its dock view with paint() instead.
class PoofView : public QWidget {
    Q_OBJECT

public:
    static constexpr double duration = 0.5;
    static constexpr int particleCount = 10;

    explicit PoofView(AnimationDriver& driver, QWidget* parent = nullptr);
    ~PoofView() override;

    // Whether the puff has started to expand.
    bool isExpanded() const { return m_startMs >= 0; }
    // The eased progress (0 … 1) at the driver's current time; 0 until shown.
    double progress() const;

    // The eased progress `seconds` after the puff came on screen.
    static double progressAt(double seconds);
    // Draws the puff centred on `centre` at eased progress `progress`.
    static void paint(QPainter& painter, const QPointF& centre, double progress);

    // One layer of the puff at a progress: where its centre is (relative to the puff's), its
    // diameter after scaling, its blur, and its colour's alpha with the puff's fade applied.
    struct Layer {
        QPointF offset;
        double diameter = 0;
        double blur = 0;
        double alpha = 0;
    };
    static Layer particle(int index, double progress);
    static Layer core(double progress);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationDriver& m_driver;
    qint64 m_startMs = -1;
};

} // namespace orvik
