#pragma once

#include "settings/frame/SettingsPage.h"

#include <QWidget>

namespace orvik {

// The title and subtitle above a page's content.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(SettingsPage page, QWidget* parent = nullptr);

    SettingsPage page() const { return m_page; }

private:
    SettingsPage m_page;
};

} // namespace orvik
