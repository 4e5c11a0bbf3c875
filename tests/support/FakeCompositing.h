#pragma once

#include "platform/Compositing.h"

#include <QImage>
#include <QRegion>

#include <optional>

namespace orvik::test {

// A desktop whose compositing manager is switched on and off by hand, with a wallpaper of one
// colour and, where `cover` says, another program's window of another colour over it.
class FakeCompositing final : public platform::Compositing {
public:
    static constexpr QRgb wallpaper = 0xff1478c8;
    static constexpr QRgb window = 0xff20b040;

    bool isActive() const override { return m_active; }
    QImage background(const QRect& area) override
    {
        ++reads;
        return filled(area, wallpaper);
    }
    QRegion bareBackground(const QRect& area, const QList<quint32>&) override
    {
        return m_covered ? QRegion(area).subtracted(*m_covered) : QRegion(area);
    }
    // Only where the window lies is any screen read (where the dock's own window is cut away).
    QImage screen(const QRect& area) override
    {
        ++screenReads;
        return filled(area, window);
    }

    void setActive(bool active)
    {
        m_active = active;
        emit activeChanged();
    }
    // Where the window lies, screen device pixels; none: nowhere.
    void cover(const std::optional<QRegion>& region)
    {
        m_covered = region;
        emit windowsChanged();
    }

    int reads = 0;
    int screenReads = 0;

private:
    static QImage filled(const QRect& area, QRgb colour)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    bool m_active = true;
    std::optional<QRegion> m_covered;
};

} // namespace orvik::test
