#pragma once

#include "platform/PanelWindows.h"

#include <QList>

namespace orvik::test {

// Records the visible regions the dock's windows are given, instead of shaping them.
class RecordingPanelWindows final : public platform::PanelWindows {
public:
    void prepareDockPanel(QWindow&) override {}
    void setInputRegion(QWindow&, const QList<QRect>&) override {}
    void setVisibleRegion(QWindow&, const std::optional<QRegion>& region) override { regions.append(region); }

    // Every region given, oldest first.
    QList<std::optional<QRegion>> regions;
};

} // namespace orvik::test
