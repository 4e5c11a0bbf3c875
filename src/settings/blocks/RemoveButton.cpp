/*
 * A borderless, auto-raised tool button showing the xmark.circle.fill symbol. The symbol is tinted
 * secondary, or red after setAlert(true). The tool tip doubles as the accessible name.
 */
#include "settings/blocks/RemoveButton.h"

#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

namespace orvik {

namespace {
const QString symbolName = QStringLiteral("xmark.circle.fill");
} // namespace

RemoveButton::RemoveButton(const QString& toolTip, QWidget* parent)
    : QToolButton(parent)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(17, 17));
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    setIcon(platform::Symbols::icon(symbolName, SettingsStyle::secondary()));
}

QColor RemoveButton::red()
{
    return QColor(255, 69, 58);
}

void RemoveButton::setAlert(bool alert)
{
    // Returning early on an unchanged state avoids rebuilding the symbol icon on repeated calls.
    if (m_alert == alert)
        return;
    m_alert = alert;
    setIcon(platform::Symbols::icon(symbolName, alert ? red() : SettingsStyle::secondary()));
}

} // namespace orvik
