#pragma once

#include "settings/frame/SettingsPage.h"

class QWidget;

namespace orvik {

struct SettingsContext;

// Makes the content of one page (below its header), fresh each time the window shows that
// page. Adding a page is one line in the .cpp: its case returns the page's widget.
struct SettingsPageFactory {
    static QWidget* create(SettingsPage page, const SettingsContext& context);
};

} // namespace orvik
