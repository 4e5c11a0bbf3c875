/*
 * Creates the content widget for a settings page. Each of the eight enumerators maps to its own
 * page class, which is built from the shared SettingsContext alone.
 */
#include "settings/frame/SettingsPageFactory.h"

#include "settings/blocks/SettingsContext.h"
#include "settings/pages/appearance/AppearancePage.h"
#include "settings/pages/behavior/BehaviorPage.h"
#include "settings/pages/general/GeneralPage.h"
#include "settings/pages/icons/IconsPage.h"
#include "settings/pages/items/DockItemsPage.h"
#include "settings/pages/profiles/ProfilesPage.h"
#include "settings/pages/themes/ThemesPage.h"
#include "settings/pages/widgets/WidgetsPage.h"

namespace orvik {

QWidget* SettingsPageFactory::create(SettingsPage page, const SettingsContext& context)
{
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
    // Only a value outside the eight enumerators gets here. Q_UNREACHABLE marks that case, and the
    // null return satisfies the function's return type.
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace orvik
