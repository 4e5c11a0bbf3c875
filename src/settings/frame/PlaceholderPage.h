#pragma once

#include "settings/frame/SettingsPage.h"

#include <QWidget>

namespace orvik {

// The content of a page that is not built yet: one card saying so.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(SettingsPage page, QWidget* parent = nullptr);
};

} // namespace orvik
