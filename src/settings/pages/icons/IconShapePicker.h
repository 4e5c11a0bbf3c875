#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace orvik {

class ChoiceTileRow;
class DockStore;
class IconCache;
class SliderRow;
class ToggleRow;

// The common icon shape: the switch, and while it is on four preset roundnesses (each
// previewed with the first pinned app, or an accent square without one) and the fine slider.
class IconShapePicker : public QWidget {
    Q_OBJECT
public:
    using Preset = QPair<QString, double>;
    // "Circle" 0.5, "Rounded" 0.3, "Subtle" 0.15, "Square" 0.
    static const QList<Preset>& presets();
    // The preset within 0.01 of `fraction` (strictly), or -1.
    static int presetIndex(double fraction);
    // The fraction in percent, halves away from zero, then "%": 0.5 → "50%".
    static QString percentFormat(double fraction);

    IconShapePicker(DockStore& store, IconCache& icons, QWidget* parent = nullptr);

    void refresh();
    // Draws the tiles again (their sample icon changed).
    void refreshMiniatures();

    ToggleRow* shapeToggle() const { return m_toggle; }
    ChoiceTileRow* presetTiles() const { return m_tiles; }
    SliderRow* roundnessSlider() const { return m_slider; }
    // The app whose icon the tiles show; empty without a pinned app.
    QString sampleApp() const { return m_sampleApp; }

private:
    DockStore& m_store;
    IconCache& m_icons;
    QString m_sampleApp;
    ToggleRow* m_toggle = nullptr;
    ChoiceTileRow* m_tiles = nullptr;
    SliderRow* m_slider = nullptr;
};

} // namespace orvik
