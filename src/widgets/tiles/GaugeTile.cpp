#include "widgets/tiles/GaugeTile.h"

#include "widgets/SystemMonitor.h"
#include "widgets/tiles/RingGauge.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <cmath>

namespace orvik {

namespace {

const QString emDash = QStringLiteral("\u2014");

} // namespace

GaugeTile::GaugeTile(WidgetKind kind, SystemMonitor& monitor, AnimationDriver& driver, QObject* parent)
    : TileContent(parent)
    , m_kind(kind)
    , m_monitor(monitor)
    , m_arc(driver)
{
    switch (kind) {
    case WidgetKind::battery:
        connect(&monitor, &SystemMonitor::batteryLevelChanged, this, &GaugeTile::readingChanged);
        connect(&monitor, &SystemMonitor::isChargingChanged, this, &GaugeTile::readingChanged);
        m_need = monitor.need({SystemMonitor::Source::battery});
        break;
    case WidgetKind::cpu:
        connect(&monitor, &SystemMonitor::cpuUsageChanged, this, &GaugeTile::readingChanged);
        m_need = monitor.need({SystemMonitor::Source::cpu});
        break;
    case WidgetKind::memory:
        connect(&monitor, &SystemMonitor::memoryUsageChanged, this, &GaugeTile::readingChanged);
        m_need = monitor.need({SystemMonitor::Source::memory});
        break;
    default:
        connect(&monitor, &SystemMonitor::diskUsageChanged, this, &GaugeTile::readingChanged);
        m_need = monitor.need({SystemMonitor::Source::disk});
        break;
    }
    // A new tile shows the reading as it is; only later readings glide.
    m_arc.setValue(RingGauge::drawnFraction(reading().value));
    connect(&m_arc, &Glide::moved, this, &TileContent::changed);
}

void GaugeTile::readingChanged()
{
    // The label, symbol and colour show the new reading at once; the arc glides to it.
    m_arc.setTarget(RingGauge::drawnFraction(reading().value), RingGauge::valueAnimation);
    emit changed();
}

QString GaugeTile::percentLabel(double fraction)
{
    const double percent = fraction * 100;
    // A reading that is no number (or none a label can hold) shows as missing.
    if (!std::isfinite(percent) || std::abs(percent) > 1e15)
        return emDash;
    return QString::number(static_cast<long long>(std::llround(percent)));
}

GaugeTile::Reading GaugeTile::batteryReading(std::optional<qint64> level, bool isCharging)
{
    Reading r;
    const qint64 shown = level.value_or(0);
    r.value = static_cast<double>(shown) / 100.0;
    r.label = level ? QString::number(*level) : emDash;
    r.symbol = isCharging ? QStringLiteral("bolt.fill") : QString();
    r.color = standardColor(shown > 19 ? StandardColor::green : StandardColor::yellow);
    return r;
}

GaugeTile::Reading GaugeTile::usageReading(WidgetKind kind, double fraction)
{
    Reading r;
    r.value = fraction;
    r.label = percentLabel(fraction);
    switch (kind) {
    case WidgetKind::cpu:
        r.symbol = QStringLiteral("cpu");
        r.color = standardColor(StandardColor::orange);
        break;
    case WidgetKind::memory:
        r.symbol = QStringLiteral("memorychip");
        r.color = standardColor(StandardColor::purple);
        break;
    default:
        r.symbol = QStringLiteral("internaldrive");
        r.color = standardColor(fraction > 0.9 ? StandardColor::red : StandardColor::teal);
        break;
    }
    return r;
}

GaugeTile::Reading GaugeTile::reading() const
{
    switch (m_kind) {
    case WidgetKind::battery:
        return batteryReading(m_monitor.batteryLevel(), m_monitor.isCharging());
    case WidgetKind::cpu:
        return usageReading(m_kind, m_monitor.cpuUsage());
    case WidgetKind::memory:
        return usageReading(m_kind, m_monitor.memoryUsage());
    default:
        return usageReading(WidgetKind::disk, m_monitor.diskUsage());
    }
}

void GaugeTile::paint(QPainter& painter, const TileLayout& layout)
{
    const Reading r = reading();
    RingGauge::noteRing(m_arc, RingGauge::ringSide(layout.size), TileDrawing::pixelScale(painter));
    RingGauge::paint(painter, layout.box, m_arc.value(), r.label, r.symbol, r.color, layout.size);
}

} // namespace orvik
