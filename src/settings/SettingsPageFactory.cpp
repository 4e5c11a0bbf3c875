#include "settings/SettingsPageFactory.h"

#include "settings/DockItemsPage.h"
#include "settings/PlaceholderPage.h"
#include "settings/SettingsContext.h"
#include "settings/WidgetsPage.h"

namespace orvik {

QWidget* SettingsPageFactory::create(SettingsPage page, const SettingsContext& context)
{
    (void)context;
    // One case per page, kept apart so that pages landing from different branches touch
    // different lines.
    switch (page) {
    case SettingsPage::dock:
        return new DockItemsPage(context);

    case SettingsPage::widgets:
        return new WidgetsPage(context);

    case SettingsPage::themes:
        return new PlaceholderPage(page);

    case SettingsPage::appearance:
        return new PlaceholderPage(page);

    case SettingsPage::icons:
        return new PlaceholderPage(page);

    case SettingsPage::behavior:
        return new PlaceholderPage(page);

    case SettingsPage::profiles:
        return new PlaceholderPage(page);

    case SettingsPage::general:
        return new PlaceholderPage(page);
    }
    return new PlaceholderPage(page);
}

} // namespace orvik
