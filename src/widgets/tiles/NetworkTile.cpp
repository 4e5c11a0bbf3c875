#include "widgets/tiles/NetworkTile.h"

#include "widgets/SystemMonitor.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvik {

NetworkTile::NetworkTile(SystemMonitor& monitor, QObject* parent)
    : TileContent(parent)
    , m_monitor(monitor)
{
    connect(&monitor, &SystemMonitor::downloadSpeedChanged, this, &TileContent::changed);
    connect(&monitor, &SystemMonitor::uploadSpeedChanged, this, &TileContent::changed);
    m_need = monitor.need({SystemMonitor::Source::network});
}

QString NetworkTile::formatSpeed(double bytesPerSecond)
{
    const double k = bytesPerSecond / 1000;
    if (!std::isfinite(k) || k < 1)
        return QStringLiteral("0 KB/s");
    if (k < 1000)
        return QString::number(std::floor(k), 'f', 0) + QStringLiteral(" KB/s");
    const double m = k / 1000;
    if (m < 100) {
        // Rounded as C's "%.1f" rounds (1.25 gives 1.2), whatever the locale; Qt's formatting
        // rounds halves up.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, m, std::chars_format::fixed, 1).ptr;
        return QString::fromLatin1(digits, end - digits) + QStringLiteral(" MB/s");
    }
    return QString::number(std::floor(m), 'f', 0) + QStringLiteral(" MB/s");
}

void NetworkTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double s = layout.scaledSize();
    const bool compact = layout.compact;
    const double symbolSide = s * (compact ? 0.13 : 0.16);
    const double textSize = s * (compact ? 0.13 : 0.17);
    const double spacing = s * 0.06;
    const double pad = compact ? 0 : s * 0.16;
    const QRectF area = layout.box.adjusted(pad, 0, -pad, 0);
    struct Row {
        QString symbol;
        StandardColor color;
        QString text;
    };
    const Row rows[] = {
        {QStringLiteral("arrow.down"), StandardColor::cyan, formatSpeed(m_monitor.downloadSpeed())},
        {QStringLiteral("arrow.up"), StandardColor::pink, formatSpeed(m_monitor.uploadSpeed())}};
    const double rowHeight = std::max(
        symbolSide, TileDrawing::textSize(painter, QStringLiteral("0"), textSize, QFont::DemiBold).height());
    double top = area.center().y() - (2 * rowHeight + spacing) / 2;
    for (const Row& row : rows) {
        const double textWidth = TileDrawing::textSize(painter, row.text, textSize, QFont::DemiBold).width();
        const double rowWidth = std::min(symbolSide + spacing + textWidth, area.width());
        const double left = compact ? area.center().x() - rowWidth / 2 : area.left();
        TileDrawing::symbol(painter, QPointF(left + symbolSide / 2, top + rowHeight / 2), row.symbol,
                            symbolSide, standardColor(row.color));
        const double textLeft = left + symbolSide + spacing;
        TileDrawing::text(painter, QRectF(textLeft, top, std::max(area.right() - textLeft, 0.0), rowHeight),
                          row.text, textSize, QFont::DemiBold, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        top += rowHeight + spacing;
    }
}

} // namespace orvik
