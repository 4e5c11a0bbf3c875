#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace orvik {

// One window in the preview panel: its picture as captured when the panel was filled.
struct WindowThumb {
    // The window's id on the display.
    std::uint32_t id = 0;
    // Empty when the window has none.
    QString title;
    // Null when the window could not be captured; the panel then shows a placeholder.
    QImage image;
    // The process that owns the window; 0 when the window doesn't tell.
    qint64 pid = 0;

    friend bool operator==(const WindowThumb& a, const WindowThumb& b)
    {
        return a.id == b.id && a.title == b.title && a.pid == b.pid && a.image == b.image;
    }
};

} // namespace orvik
