#pragma once

#include "settings/blocks/SettingsStyle.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace orvik::test {

// A settings page in a scroll area as the window shows it (dark, page width), on screen.
class PageHost {
public:
    template <typename Page, typename Context>
    Page& open(const Context& context, QSize size = QSize(690, 700))
    {
        m_scroll = std::make_unique<QScrollArea>();
        m_scroll->setWidgetResizable(true);
        SettingsStyle::applyDark(*m_scroll);
        auto* page = new Page(context);
        m_scroll->setWidget(page);
        m_scroll->resize(size);
        m_scroll->show();
        m_exposed = QTest::qWaitForWindowExposed(m_scroll.get());
        return *page;
    }

    // The page with its layout brought up to date (rows shown or hidden since), for a screenshot.
    QWidget& settledPage()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return *m_scroll->widget();
    }

    QScrollArea* scrollArea() const { return m_scroll.get(); }
    // Whether the last page opened reached the screen.
    bool isExposed() const { return m_exposed; }

private:
    std::unique_ptr<QScrollArea> m_scroll;
    bool m_exposed = false;
};

} // namespace orvik::test
