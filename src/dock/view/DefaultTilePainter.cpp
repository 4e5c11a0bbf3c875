#include "dock/view/DefaultTilePainter.h"

#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"
#include "dock/icons/TrashIcon.h"
#include "dock/look/DockLabel.h"
#include "dock/look/DockSeparator.h"
#include "dock/look/RunningIndicator.h"
#include "painting/DockColors.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace orvik {

DefaultTilePainter::DefaultTilePainter(IconCache* icons, QObject* parent)
    : TilePainter(parent)
    , m_icons(icons)
{}

void DefaultTilePainter::paint(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                               const TileState& state, const DockSettings& settings)
{
    if (state.isPlaceholder || state.isCollapsed || frame.isEmpty())
        return;
    using Case = DockEntry::Content::Case;
    switch (entry.content.which()) {
    case Case::spacer:
        return;
    case Case::separator:
        DockSeparator::paint(painter, frame, settings, state.isVertical());
        return;
    case Case::app:
        if (m_icons)
            AppIconView::paint(painter, frame, entry.content.asApp()->path, settings, *m_icons);
        else
            paintPlaceholder(painter, entry, frame, settings);
        break;
    case Case::folder:
        if (m_icons)
            m_icons->icon(entry.content.asFolder()->path).paint(&painter, frame.toAlignedRect());
        else
            paintPlaceholder(painter, entry, frame, settings);
        break;
    case Case::trash:
        if (m_icons)
            TrashIcon::paint(painter, frame, false, std::min(frame.width(), frame.height()), *m_icons);
        else
            paintPlaceholder(painter, entry, frame, settings);
        break;
    case Case::widget:
        paintPlaceholder(painter, entry, frame, settings);
        break;
    }

    if (state.isRunning && entry.content.is(Case::app)) {
        const QRectF mark =
            RunningIndicator::frameFor(frame, settings.indicatorStyle, state.position, settings.padding);
        RunningIndicator::paint(painter, mark, settings.indicatorStyle, toQColor(settings.indicatorColor));
    }
}

void DefaultTilePainter::paintPlaceholder(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                          const DockSettings& settings)
{
    using Case = DockEntry::Content::Case;
    // A calm colour per tile, stable across runs, so neighbouring placeholders differ.
    const int hue = static_cast<int>(qHash(entry.id, 7) % 360);
    const QColor fill =
        entry.content.is(Case::widget) ? toQColor(settings.widgetTileColor) : QColor::fromHsv(hue, 90, 170);
    const QRectF icon = frame.adjusted(frame.width() * 0.04, frame.height() * 0.04, -frame.width() * 0.04,
                                       -frame.height() * 0.04);
    const double radius = std::min(icon.width(), icon.height()) * 0.22;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(icon, radius, radius);
    const QString label = labelFor(entry);
    if (!label.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::min(icon.width(), icon.height()) * 0.45)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 230));
        painter.drawText(icon, Qt::AlignCenter, label.left(1).toUpper());
    }
    painter.restore();
}

void DefaultTilePainter::paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                      const TileState& state, const DockSettings&)
{
    if (!state.showsLabel || state.isPlaceholder || state.isCollapsed)
        return;
    const QString label = labelFor(entry);
    if (label.isEmpty())
        return;
    DockLabel::paint(painter,
                     DockLabel::frameFor(frame, label, state.position, painter.device(), state.labelWidth),
                     label);
}

} // namespace orvik
