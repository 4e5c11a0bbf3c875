/*
 * Lays out a dock miniature by fixed arithmetic: 26 px icons 5 px apart inside 6 px padding,
 * followed by one more slot for the widget placeholder. The widget keeps copies of the settings
 * and icon paths, fixes its size to sizeFor() whenever the path count can change, and repaints
 * through the static paint(), which cards may call on their own painter. A change in the icon
 * cache triggers a repaint.
 */
#include "settings/blocks/MiniDock.h"

#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"
#include "dock/look/DockBackground.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockColors.h"
#include "platform/linux/themes/Symbols.h"

#include <QPainter>

namespace orvik {

MiniDock::MiniDock(const DockSettings& settings, const QStringList& iconPaths, IconCache& icons,
                   QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_iconPaths(iconPaths)
    , m_icons(icons)
{
    setObjectName(QStringLiteral("MiniDock"));
    // The size is fixed to the icon count; setIconPaths() fixes it again.
    setFixedSize(sizeHint());
    connect(&icons, &IconCache::changed, this, qOverload<>(&QWidget::update));
}

void MiniDock::setSettings(const DockSettings& settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    update();
}

void MiniDock::setIconPaths(const QStringList& iconPaths)
{
    if (iconPaths == m_iconPaths)
        return;
    m_iconPaths = iconPaths;
    setFixedSize(sizeHint());
    update();
}

QSize MiniDock::sizeFor(int iconCount)
{
    // Three icons make four items: width 12 + 4 × 26 + 3 × 5 = 131, height 12 + 26 = 38.
    const int items = iconCount + 1; // the widget placeholder
    return QSize(2 * padding + items * iconSide + (items - 1) * spacing, 2 * padding + iconSide);
}

QRectF MiniDock::iconFrame(int index)
{
    return QRectF(padding + index * (iconSide + spacing), padding, iconSide, iconSide);
}

QRectF MiniDock::placeholderFrame(int iconCount)
{
    const QRectF slot = iconFrame(iconCount);
    // (26 − 22) / 2 = 2 px on each side centres the 22 px placeholder in a 26 px slot.
    const double inset = (iconSide - placeholderSide) / 2.0;
    return slot.adjusted(inset, inset, -inset, -inset);
}

void MiniDock::paint(QPainter& painter, const QPointF& origin, const DockSettings& settings,
                     const QStringList& iconPaths, IconCache& icons)
{
    // save and restore leave the caller's painter as it was after the translate and render hints.
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate(QPointF(0, 0), sizeFor(int(iconPaths.size())));
    DockBackground::paint(painter, plate, settings, false, true, settings.cornerRadius * 0.55);

    for (int i = 0; i < iconPaths.size(); ++i)
        AppIconView::paint(painter, iconFrame(i), iconPaths[i], settings, icons);

    const QRectF placeholder = placeholderFrame(int(iconPaths.size()));
    // A custom icon shape scales the corner with the icon corner fraction, so 0.25 gives 5.5 px;
    // otherwise the corner is a fixed 6 px.
    const double radius = settings.customIconShape ? settings.iconCornerFraction * placeholderSide : 6.0;
    painter.fillPath(ContinuousRoundedRect::path(placeholder, radius), toQColor(settings.widgetTileColor));
    const int glyph = 14;
    // The glyph is rendered at the device's pixel ratio so it stays sharp on dense screens; 1 when
    // the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(
        QPointF(placeholder.center().x() - glyph / 2.0, placeholder.center().y() - glyph / 2.0),
        platform::Symbols::pixmap(QStringLiteral("clock"), glyph, Qt::white, ratio));
    painter.restore();
}

void MiniDock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_settings, m_iconPaths, m_icons);
}

} // namespace orvik
