#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>

class QPainter;

namespace orvik {

// One choice of a row of tiles (background style, indicator style, icon-shape preset, dock
// position): a miniature over a title, on a rounded plate that takes a faint accent wash and a
// 2 px accent border when the tile is the selected one, whose title is then semibold. The
// whole tile takes clicks (clicked()).
class ChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    // Paints the miniature into the given frame.
    using Miniature = std::function<void(QPainter&, const QRectF&)>;

    struct Look {
        // The miniature's height; its width is the tile's less the padding, or `miniatureWidth`
        // when that is set (centred).
        double miniatureHeight = 40;
        double miniatureWidth = 0;
        double horizontalPadding = 8;
        double verticalPadding = 8;
        double spacing = 8;
    };

    ChoiceTile(const QString& title, Look look, Miniature miniature, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Repaints the miniature (its inputs changed).
    void refreshMiniature() { update(); }

    QRectF miniatureFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    Miniature m_miniature;
    bool m_selected = false;
};

// Paints the shared plate of choice tiles into `bounds`: accent at 12 % and a 2 px accent
// border inside it when selected, the primary colour at 4 % otherwise.
void paintChoicePlate(QPainter& painter, const QRectF& bounds, bool selected);

} // namespace orvik
