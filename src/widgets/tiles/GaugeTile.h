#pragma once

#include "animation/Glide.h"
#include "widgets/SystemMonitor.h"
#include "widgets/tiles/TileContent.h"

#include <QColor>
#include <QString>

#include <optional>

namespace orvik {

// The battery, CPU, memory and disk widgets: one ring gauge over the system monitor's reading.
// A tile repaints only when the reading its kind shows changes, and while its arc glides to it.
class GaugeTile : public TileContent {
    Q_OBJECT

public:
    struct Reading {
        double value = 0;
        QString label;
        QString symbol;
        QColor color;
    };

    GaugeTile(WidgetKind kind, SystemMonitor& monitor, AnimationDriver& driver, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    // The share of the ring the arc shows now: on its way to the reading's after a change.
    double shownFraction() const { return m_arc.value(); }
    const Glide& arc() const { return m_arc; }

    // What the gauge of `kind` shows for the monitor's current values.
    Reading reading() const;
    static Reading batteryReading(std::optional<qint64> level, bool isCharging);
    static Reading usageReading(WidgetKind kind, double fraction);
    // A share as a whole percentage, halves away from zero, no percent sign: 0.125 → "13".
    static QString percentLabel(double fraction);

private:
    void readingChanged();

    WidgetKind m_kind;
    SystemMonitor& m_monitor;
    SystemMonitor::Need m_need;
    Glide m_arc;
};

} // namespace orvik
