#pragma once

#include <QLabel>

namespace orvik {

// The value text of a slider row: medium-weight 12 px text padded 8 by 3 on a capsule of the
// foreground colour at 7 % opacity, at least 46 px wide with the text centred.
class ValuePill : public QLabel {
    Q_OBJECT
public:
    explicit ValuePill(QWidget* parent = nullptr);

    static constexpr int minimumPillWidth = 46;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 3;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvik
