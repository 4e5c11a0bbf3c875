// The tray icon follows what tells it what lies beneath it: the tray's own colour for its icons
// as trays come, change and go, and the desktop's colour scheme as it changes.
#include "app/MenuBarExtra.h"

#include "FakeAppearance.h"
#include "FakeTrayColors.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

namespace orvik::test {
namespace {

class MenuBarExtraTest : public StoreFixture {
protected:
    MenuBarExtra& extra()
    {
        if (!m_extra)
            m_extra = std::make_unique<MenuBarExtra>(
                store(), [] {}, [] {}, m_tray, m_appearance);
        return *m_extra;
    }

    // The colour of the bar near the icon's bottom, as the tray is given it: the pixel at x 9,
    // 6.2 units up, lies within the bar whether or not it is drawn smaller within an edge.
    QColor shownBar()
    {
        const QImage image =
            extra().trayIcon().icon().pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
        return image.pixelColor(9, 11);
    }

    void TearDown() override
    {
        m_extra.reset();
        StoreFixture::TearDown();
    }

    FakeTrayColors m_tray;
    FakeAppearance m_appearance;

private:
    std::unique_ptr<MenuBarExtra> m_extra;
};

TEST_F(MenuBarExtraTest, FollowsTheTraysColourAndTheColourScheme)
{
    // Nothing told: light on a dark edge.
    m_appearance.dark = std::nullopt;
    EXPECT_EQ(extra().ink(), menuBarInk(std::nullopt, std::nullopt));
    EXPECT_EQ(shownBar().lightness(), 255);

    m_appearance.dark = false;
    m_appearance.announce();
    EXPECT_EQ(extra().ink(), menuBarInk(std::nullopt, false));
    EXPECT_LT(shownBar().lightness(), 30);

    // A tray that names its icons' colour, which beats the scheme, then names another.
    m_tray.setIconColor(0x336699);
    EXPECT_EQ(extra().ink().fill, QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(shownBar().name(), QStringLiteral("#336699"));
    m_appearance.dark = true;
    m_appearance.announce();
    EXPECT_EQ(extra().ink().fill, QColor(0x33, 0x66, 0x99));
    m_tray.setIconColor(0xdddddd);
    EXPECT_EQ(shownBar().name(), QStringLiteral("#dddddd"));

    // The tray goes: the scheme again.
    m_tray.setIconColor(std::nullopt);
    EXPECT_EQ(extra().ink(), menuBarInk(std::nullopt, true));
    EXPECT_GT(shownBar().lightness(), 240);
    m_appearance.dark = std::nullopt;
    m_appearance.announce();
    EXPECT_EQ(extra().ink(), menuBarInk(std::nullopt, std::nullopt));
}

} // namespace
} // namespace orvik::test
