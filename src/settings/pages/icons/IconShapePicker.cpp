/*
 * Builds the icon-shape section from a toggle, a row of preset tiles and a slider, each reading
 * and writing DockStore settings through getters and setters rather than keeping their own copy.
 * The tiles and the slider share one setter for the corner fraction, so either writes the same
 * value and both follow it on the next refresh. Store signals call refresh, which picks the sample
 * app, shows or hides the tiles and slider, and lets each row reread the store. Icon-cache and
 * icon signals only repaint the tile miniatures, since the layout and values are unchanged then.
 */
#include "settings/pages/icons/IconShapePicker.h"

#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "model/SettingsRanges.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "settings/blocks/ChoiceTileRow.h"
#include "settings/blocks/PinnedAppPaths.h"
#include "settings/blocks/SettingsBinding.h"
#include "settings/blocks/ToggleRow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvik {

const QList<IconShapePicker::Preset>& IconShapePicker::presets()
{
    // A function-local static, built on first use and shared by every picker; order here is the
    // tile order and the index presetIndex returns.
    static const QList<Preset> list = {{QStringLiteral("Circle"), 0.5},
                                       {QStringLiteral("Rounded"), 0.3},
                                       {QStringLiteral("Subtle"), 0.15},
                                       {QStringLiteral("Square"), 0.0}};
    return list;
}

int IconShapePicker::presetIndex(double fraction)
{
    for (int i = 0; i < presets().size(); ++i) {
        // Tolerance of 0.01: a stored 0.305 selects "Rounded" (index 1), while 0.32 from the
        // slider matches no preset and gives -1.
        if (std::abs(fraction - presets().at(i).second) < 0.01)
            return i;
    }
    return -1;
}

QString IconShapePicker::percentFormat(double fraction)
{
    // A non-finite fraction shows a dash instead of a number.
    if (!std::isfinite(fraction))
        return QStringLiteral("—");
    // Rounds to a whole percent: 0.304 gives 30.4, rounded to "30%".
    return QString::number(static_cast<long long>(std::round(fraction * 100))) + QLatin1Char('%');
}

IconShapePicker::IconShapePicker(DockStore& store, IconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_icons(icons)
{
    setObjectName(QStringLiteral("IconShapePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_toggle =
        new ToggleRow(QStringLiteral("Customize icon shape"),
                      QStringLiteral("When off, apps use their own icons from the icon theme"),
                      QStringLiteral("wand.and.stars"), settingsGetter(store, &DockSettings::customIconShape),
                      settingsSetter(store, &DockSettings::customIconShape), this);
    column->addWidget(m_toggle);

    // Kept in a variable so the tile callback below and the slider write through the very same
    // setter.
    auto setFraction = settingsSetter(store, &DockSettings::iconCornerFraction);
    // The getter maps the stored fraction back to a tile, so a slider value between presets leaves
    // no tile matching it.
    m_tiles = new ChoiceTileRow([&store] { return presetIndex(store.settings().iconCornerFraction); },
                                [setFraction](int index) { setFraction(presets().at(index).second); }, this);
    m_tiles->setObjectName(QStringLiteral("IconShapePicker.presets"));
    for (const Preset& preset : presets()) {
        ChoiceTile::Look look;
        look.miniatureHeight = 40;
        look.miniatureWidth = 40;
        look.verticalPadding = 10;
        // Copied into the painter lambda so each tile keeps its own preset fraction.
        const double value = preset.second;
        m_tiles->addTile(preset.first, look, [this, value](QPainter& painter, const QRectF& frame) {
            if (!m_sampleApp.isEmpty()) {
                // A copy of the live settings with only the corner fraction replaced, so the
                // miniature matches the dock in every other respect.
                DockSettings settings = m_store.settings();
                settings.iconCornerFraction = value;
                AppIconView::paint(painter, frame, m_sampleApp, settings, m_icons);
                return;
            }
            // Without a pinned app: a 34-pixel square centred in the frame, with radius value ×
            // 34, so "Circle" (0.5) gets radius 17, half its side, and "Square" gets sharp
            // corners.
            const QRectF square(frame.center().x() - 17, frame.center().y() - 17, 34, 34);
            QLinearGradient fill(square.topLeft(), square.bottomLeft());
            fill.setColorAt(0, UIPalette::accent().lighter(120));
            fill.setColorAt(1, UIPalette::accent());
            painter.fillPath(ContinuousRoundedRect::path(square, value * 34), fill);
        });
    }
    column->addWidget(m_tiles);

    m_slider = new SliderRow(
        QStringLiteral("Corner roundness"), QStringLiteral("circle.dashed"),
        settingsGetter(store, &DockSettings::iconCornerFraction), setFraction,
        {SettingsRanges::iconCornerFraction.minimum, SettingsRanges::iconCornerFraction.maximum},
        std::nullopt, percentFormat, this);
    m_slider->setObjectName(QStringLiteral("IconShapePicker.roundness"));
    column->addWidget(m_slider);

    // Settings changes reach the toggle, tiles and slider; item changes can change which app is
    // the sample.
    connect(&m_store, &DockStore::settingsChanged, this, &IconShapePicker::refresh);
    connect(&m_store, &DockStore::itemsChanged, this, &IconShapePicker::refresh);
    // The tiles show the sample app's icon: a custom icon set or restored, or another icon pack,
    // shows in them at once. The icons are emptied after the store announces the change, so the
    // tiles are drawn again once that has happened too.
    connect(&m_icons, &IconCache::cleared, this, &IconShapePicker::refreshMiniatures);
    connect(&m_store, &DockStore::customIconsChanged, this, &IconShapePicker::refreshMiniatures);
    connect(&m_store, &DockStore::iconPackPathChanged, this, &IconShapePicker::refreshMiniatures);
    refresh();
}

void IconShapePicker::refresh()
{
    // Only the first pinned app is needed; with none the tiles fall back to the accent square.
    const QStringList apps = pinnedAppPaths(m_store.items(), 1);
    m_sampleApp = apps.isEmpty() ? QString() : apps.first();
    const bool shaped = m_store.settings().customIconShape;
    m_toggle->refresh();
    // The toggle row stays visible either way so the shape can be switched back on.
    m_tiles->setVisible(shaped);
    m_slider->setVisible(shaped);
    m_tiles->refresh();
    // Repainted here too because the sample app may have just changed.
    refreshMiniatures();
    m_slider->refresh();
}

void IconShapePicker::refreshMiniatures()
{
    // Each tile redraws its miniature through the painter lambda set up in the constructor.
    for (ChoiceTile* tile : m_tiles->tiles())
        tile->refreshMiniature();
}

} // namespace orvik
