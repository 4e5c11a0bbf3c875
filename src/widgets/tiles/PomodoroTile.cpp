#include "widgets/tiles/PomodoroTile.h"

#include "widgets/tiles/RingGauge.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvik {

PomodoroTile::PomodoroTile(PomodoroTimer& timer, AnimationDriver& driver, QObject* parent)
    : TileContent(parent)
    , m_timer(timer)
    , m_arc(driver, RingGauge::drawnFraction(timer.progress()))
{
    connect(&m_timer, &PomodoroTimer::phaseChanged, this, &TileContent::changed);
    connect(&m_timer, &PomodoroTimer::isRunningChanged, this, &TileContent::changed);
    connect(&m_timer, &PomodoroTimer::remainingChanged, this, &TileContent::changed);
    connect(&m_timer, &PomodoroTimer::progressChanged, this, [this](double progress) {
        m_arc.setTarget(RingGauge::drawnFraction(progress), progressAnimation);
        emit changed();
    });
    connect(&m_arc, &Glide::moved, this, &TileContent::changed);
}

QString PomodoroTile::timeText(double remaining)
{
    const long long s = std::isfinite(remaining) && remaining > 0 ? static_cast<long long>(remaining) : 0;
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString PomodoroTile::symbolName(PomodoroTimer::Phase phase, bool isRunning)
{
    if (isRunning)
        return QStringLiteral("pause.fill");
    return phase == PomodoroTimer::Phase::focus ? QStringLiteral("brain.head.profile")
                                                : QStringLiteral("cup.and.saucer.fill");
}

QString PomodoroTile::toolTipText(PomodoroTimer::Phase phase)
{
    return phase == PomodoroTimer::Phase::focus
               ? QStringLiteral("Focus · click to start/pause, right-click for more")
               : QStringLiteral("Break");
}

void PomodoroTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double s = layout.size;
    const QColor color = standardColor(m_timer.phase() == PomodoroTimer::Phase::focus ? StandardColor::red
                                                                                      : StandardColor::green);
    const double pad = s * 0.15;
    const QRectF area = layout.box.adjusted(pad, pad, -pad, -pad);
    RingGauge::noteRing(m_arc, std::min(area.width(), area.height()), TileDrawing::pixelScale(painter));
    RingGauge::paintRing(painter, area, m_arc.value(), color, s * 0.07);

    const QString symbol = symbolName(m_timer.phase(), m_timer.isRunning());
    const QString time = timeText(m_timer.remaining());
    const double symbolSide = s * 0.12;
    const double timeHeight = TileDrawing::textSize(painter, time, s * 0.19, QFont::DemiBold).height();
    const double top = area.center().y() - (symbolSide + timeHeight) / 2;
    TileDrawing::symbol(painter, QPointF(area.center().x(), top + symbolSide / 2), symbol, symbolSide, color);
    // The time may reach over the ring's padding rather than be cut.
    TileDrawing::text(painter, QRectF(layout.box.left(), top + symbolSide, layout.box.width(), timeHeight),
                      time, s * 0.19, QFont::DemiBold, Qt::white);
}

QString PomodoroTile::buttonAt(const TileLayout& layout, const QPointF& point) const
{
    // The padding takes clicks too: the whole tile is the button.
    return layout.box.contains(point) ? toggleButton : QString();
}

void PomodoroTile::click(const QString& button)
{
    if (button == toggleButton)
        m_timer.toggle();
}

QString PomodoroTile::toolTip(const TileLayout&, const QPointF&) const
{
    return toolTipText(m_timer.phase());
}

} // namespace orvik
