#pragma once

#include "widgets/tiles/TileContent.h"

#include <QRectF>

#include <optional>

namespace orvik {

class QuickToggles;

// The quick-toggles widget: four round buttons (Dark Mode, sound, Wi-Fi, display sleep) in one
// row when the tile is wide enough, else in a 2 × 2 grid. A button shows its state only once
// the toggles have read it back.
class QuickTogglesTile : public TileContent {
    Q_OBJECT

public:
    enum class Button { darkMode, sound, wifi, sleepDisplay };

    explicit QuickTogglesTile(QuickToggles& toggles, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString buttonAt(const TileLayout& layout, const QPointF& point) const override;
    void click(const QString& button) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // The side of each button, and where button `button` stands in a tile of `layout`.
    static double buttonSide(const TileLayout& layout);
    static QRectF buttonFrame(const TileLayout& layout, Button button);
    static QString id(Button button);
    static QString toolTipText(Button button);

    QString symbolName(Button button) const;
    bool isOn(Button button) const;

private:
    std::optional<Button> hit(const TileLayout& layout, const QPointF& point) const;

    QuickToggles& m_toggles;
};

} // namespace orvik
