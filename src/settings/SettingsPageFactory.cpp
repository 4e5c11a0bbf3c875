#include "settings/SettingsPageFactory.h"

#include "settings/AppearancePage.h"
#include "settings/BehaviorPage.h"
#include "settings/DockItemsPage.h"
#include "settings/GeneralPage.h"
#include "settings/IconsPage.h"
#include "settings/PlaceholderPage.h"
#include "settings/ProfilesPage.h"
#include "settings/SettingsContext.h"
#include "settings/ThemesPage.h"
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
        return new ThemesPage(context);

    case SettingsPage::appearance:
        return new AppearancePage(context);

    case SettingsPage::icons:
        return new IconsPage(context);

    case SettingsPage::behavior:
        return new BehaviorPage(context);

    case SettingsPage::profiles:
        return new ProfilesPage(context);

    case SettingsPage::general:
        return new GeneralPage(context);
    }
    return new PlaceholderPage(page);
}

} // namespace orvik
