// The colour a system tray names for its icons, read from a real X server: followed as a tray
// starts, changes its colours and goes, and read at start from a tray that runs already.
#include "platform/linux/x11/XcbTrayColors.h"

#include "XTestClient.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvik;
using test::waitUntil;

namespace {

// Foreground, error, warning and success, 16 bits a component, as a tray writes them.
QList<std::uint32_t> trayColors(std::uint32_t foreground)
{
    const auto wide = [](std::uint32_t byte) { return byte * 0x101; };
    return {wide(foreground >> 16 & 0xff),
            wide(foreground >> 8 & 0xff),
            wide(foreground & 0xff),
            0xffff,
            0,
            0,
            0xffff,
            0xffff,
            0,
            0,
            0xffff,
            0};
}

std::string text(const std::optional<std::uint32_t>& color)
{
    return color ? QString::number(*color, 16).toStdString() : "none";
}

} // namespace

TEST(XcbTrayColorsIntegrationTest, FollowsTheTrayAsItComesChangesItsColoursAndGoes)
{
    test::XTestClient x;
    ASSERT_TRUE(x.waitForWindowManager());
    platform::XcbTrayColors colors;
    int changes = 0;
    QObject::connect(&colors, &platform::TrayColors::iconColorChanged, [&] { ++changes; });
    // No tray yet.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(text(colors.iconColor()), "none");
    EXPECT_EQ(changes, 0);

    const std::uint32_t tray = x.create({"tray", "Tray", 0, {}, {}, 0, {}});
    x.setCardinals(tray, "_NET_SYSTEM_TRAY_COLORS", trayColors(0xeeeeec));
    x.claimManagerSelection(tray, "_NET_SYSTEM_TRAY_S0");
    EXPECT_TRUE(waitUntil([&] { return colors.iconColor() == 0xeeeeecu; })) << text(colors.iconColor());
    EXPECT_EQ(changes, 1);

    // The tray's theme changes.
    x.setCardinals(tray, "_NET_SYSTEM_TRAY_COLORS", trayColors(0x2e3436));
    EXPECT_TRUE(waitUntil([&] { return colors.iconColor() == 0x2e3436u; })) << text(colors.iconColor());
    // Too short to hold a foreground: none named.
    x.setCardinals(tray, "_NET_SYSTEM_TRAY_COLORS", {0xffff, 0xffff});
    EXPECT_TRUE(waitUntil([&] { return !colors.iconColor(); })) << text(colors.iconColor());
    x.setCardinals(tray, "_NET_SYSTEM_TRAY_COLORS", trayColors(0x102030));
    EXPECT_TRUE(waitUntil([&] { return colors.iconColor() == 0x102030u; })) << text(colors.iconColor());

    // The tray goes; another that names no colours takes its place.
    x.destroy(tray);
    EXPECT_TRUE(waitUntil([&] { return !colors.iconColor(); })) << text(colors.iconColor());
    const std::uint32_t plain = x.create({"plain-tray", "Tray", 0, {}, {}, 0, {}});
    x.claimManagerSelection(plain, "_NET_SYSTEM_TRAY_S0");
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(text(colors.iconColor()), "none");
    // …and names them later.
    const int before = changes;
    x.setCardinals(plain, "_NET_SYSTEM_TRAY_COLORS", trayColors(0xfafafa));
    EXPECT_TRUE(waitUntil([&] { return colors.iconColor() == 0xfafafau; })) << text(colors.iconColor());
    EXPECT_EQ(changes, before + 1);

    // Read at start from the tray that runs.
    platform::XcbTrayColors later;
    EXPECT_TRUE(waitUntil([&] { return later.iconColor() == 0xfafafau; })) << text(later.iconColor());
    x.destroy(plain);
}
