#include "widgets/tiles/QuickTogglesTile.h"

#include "widgets/QuickToggles.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

#include <algorithm>

namespace orvik {

namespace {

constexpr QuickTogglesTile::Button allButtons[] = {
    QuickTogglesTile::Button::darkMode, QuickTogglesTile::Button::sound, QuickTogglesTile::Button::wifi,
    QuickTogglesTile::Button::sleepDisplay};

bool isOneRow(const TileLayout& layout)
{
    return layout.height > 0 && layout.width / layout.height >= 2.6;
}

} // namespace

QuickTogglesTile::QuickTogglesTile(QuickToggles& toggles, QObject* parent)
    : TileContent(parent)
    , m_toggles(toggles)
{
    connect(&toggles, &QuickToggles::isDarkModeChanged, this, &TileContent::changed);
    connect(&toggles, &QuickToggles::isMutedChanged, this, &TileContent::changed);
    connect(&toggles, &QuickToggles::isWiFiOnChanged, this, &TileContent::changed);
}

double QuickTogglesTile::buttonSide(const TileLayout& layout)
{
    if (isOneRow(layout))
        return std::min(layout.width * 0.25 * 0.72, layout.height * 0.52);
    return std::min(layout.width, layout.height) * 0.3;
}

QRectF QuickTogglesTile::buttonFrame(const TileLayout& layout, Button button)
{
    const double b = buttonSide(layout);
    const double g = b * 0.28;
    const int index = static_cast<int>(button);
    const QPointF c = layout.box.center();
    if (isOneRow(layout)) {
        const double left = c.x() - (4 * b + 3 * g) / 2;
        return {left + index * (b + g), c.y() - b / 2, b, b};
    }
    const double left = c.x() - (2 * b + g) / 2;
    const double top = c.y() - (2 * b + g) / 2;
    return {left + (index % 2) * (b + g), top + (index / 2) * (b + g), b, b};
}

QString QuickTogglesTile::id(Button button)
{
    switch (button) {
    case Button::darkMode:
        return QStringLiteral("darkMode");
    case Button::sound:
        return QStringLiteral("sound");
    case Button::wifi:
        return QStringLiteral("wifi");
    case Button::sleepDisplay:
        break;
    }
    return QStringLiteral("sleepDisplay");
}

QString QuickTogglesTile::toolTipText(Button button)
{
    switch (button) {
    case Button::darkMode:
        return QStringLiteral("Dark Mode");
    case Button::sound:
        return QStringLiteral("Sound");
    case Button::wifi:
        return QStringLiteral("Wi-Fi");
    case Button::sleepDisplay:
        break;
    }
    return QStringLiteral("Sleep Display");
}

QString QuickTogglesTile::symbolName(Button button) const
{
    switch (button) {
    case Button::darkMode:
        return QStringLiteral("moon.fill");
    case Button::sound:
        return m_toggles.isMuted() ? QStringLiteral("speaker.slash.fill")
                                   : QStringLiteral("speaker.wave.2.fill");
    case Button::wifi:
        return m_toggles.isWiFiOn() ? QStringLiteral("wifi") : QStringLiteral("wifi.slash");
    case Button::sleepDisplay:
        break;
    }
    return QStringLiteral("display");
}

bool QuickTogglesTile::isOn(Button button) const
{
    switch (button) {
    case Button::darkMode:
        return m_toggles.isDarkMode();
    case Button::sound:
        return !m_toggles.isMuted();
    case Button::wifi:
        return m_toggles.isWiFiOn();
    case Button::sleepDisplay:
        break;
    }
    return false;
}

void QuickTogglesTile::paint(QPainter& painter, const TileLayout& layout)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Button button : allButtons) {
        const QRectF frame = buttonFrame(layout, button);
        const bool on = isOn(button);
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? TileDrawing::white() : TileDrawing::white(0.15));
        painter.drawEllipse(frame);
        TileDrawing::symbol(painter, frame.center(), symbolName(button), frame.width() * 0.45,
                            on ? QColor(Qt::black) : QColor(Qt::white));
    }
    painter.restore();
}

std::optional<QuickTogglesTile::Button> QuickTogglesTile::hit(const TileLayout& layout,
                                                              const QPointF& point) const
{
    for (const Button button : allButtons) {
        if (buttonFrame(layout, button).contains(point))
            return button;
    }
    return std::nullopt;
}

QString QuickTogglesTile::buttonAt(const TileLayout& layout, const QPointF& point) const
{
    const auto button = hit(layout, point);
    return button ? id(*button) : QString();
}

void QuickTogglesTile::click(const QString& button)
{
    if (button == id(Button::darkMode))
        m_toggles.toggleDarkMode();
    else if (button == id(Button::sound))
        m_toggles.toggleMute();
    else if (button == id(Button::wifi))
        m_toggles.toggleWiFi();
    else if (button == id(Button::sleepDisplay))
        m_toggles.sleepDisplay();
}

QString QuickTogglesTile::toolTip(const TileLayout& layout, const QPointF& point) const
{
    const auto button = hit(layout, point);
    return button ? toolTipText(*button) : QString();
}

} // namespace orvik
