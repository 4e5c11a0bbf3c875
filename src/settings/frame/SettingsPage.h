#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvik {

// The eight pages of the settings window, in sidebar order. The raw value is what
// "settings.page" stores.
enum class SettingsPage { dock, widgets, themes, appearance, icons, behavior, profiles, general };

struct SettingsPages {
    static constexpr std::array<SettingsPage, 8> all = {
        SettingsPage::dock,  SettingsPage::widgets,  SettingsPage::themes,   SettingsPage::appearance,
        SettingsPage::icons, SettingsPage::behavior, SettingsPage::profiles, SettingsPage::general};

    // The defaults key that remembers the selected page, and the page shown without one.
    static inline const QString defaultsKey = QStringLiteral("settings.page");
    static constexpr SettingsPage defaultPage = SettingsPage::dock;

    static QString rawValue(SettingsPage page);
    // Matches the raw values exactly (case-sensitive); anything else is none.
    static std::optional<SettingsPage> fromRawValue(const QString& raw);

    static QString title(SettingsPage page);
    static QString symbol(SettingsPage page);
    static QString subtitle(SettingsPage page);
};

} // namespace orvik
