#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

namespace orvik::platform {

// The colour the desktop's system tray asks its icons to be drawn in, so that they read on
// whatever the tray draws behind them.
class TrayColors : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TrayColors() override = default;

    // The icons' colour as 0xRRGGBB; none while no tray runs, the tray names none, or its answer
    // has not come yet.
    virtual std::optional<std::uint32_t> iconColor() const = 0;

signals:
    // A tray came or went, or named another colour.
    void iconColorChanged();
};

} // namespace orvik::platform
