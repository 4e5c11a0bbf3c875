#include "platform/Desktops.h"
#include "platform/FilePanels.h"
#include "platform/linux/x11/XcbDesktops.h"

#include "FakeDesktops.h"
#include "FakeFilePanels.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvik;

TEST(DesktopsTest, NoX11SessionMeansNoBackend)
{
    // Unit tests run offscreen, where no desktop ids can be had.
    EXPECT_FALSE(platform::XcbDesktops::createForSession());
}

TEST(DesktopsTest, SharedDesktopsReachABackendInstalledLater)
{
    platform::Desktops& shared = platform::Desktops::shared();
    EXPECT_FALSE(shared.isAvailable());
    EXPECT_FALSE(shared.currentDesktopID());

    test::FakeDesktops backend(2);
    QSignalSpy changed(&shared, &platform::Desktops::currentDesktopChanged);
    platform::Desktops::setShared(&backend);
    EXPECT_TRUE(shared.isAvailable());
    EXPECT_EQ(shared.currentDesktopID(), 2u);

    backend.setCurrent(4);
    EXPECT_EQ(shared.currentDesktopID(), 4u);
    EXPECT_EQ(changed.count(), 2); // the installation and the switch

    platform::Desktops::setShared(nullptr);
    backend.setCurrent(5);
    EXPECT_FALSE(shared.currentDesktopID());
    EXPECT_EQ(changed.count(), 3);
}

TEST(DesktopsTest, SharedPanelsCancelUntilABackendIsInstalled)
{
    platform::FilePanels& shared = platform::FilePanels::shared();
    EXPECT_TRUE(shared.open({}).isEmpty());
    EXPECT_FALSE(shared.save({}));

    test::FakeFilePanels backend;
    backend.scriptSave(QUrl::fromLocalFile(QStringLiteral("/tmp/x.orviktheme")));
    platform::FilePanels::setShared(&backend);
    EXPECT_EQ(shared.save({}), QUrl::fromLocalFile(QStringLiteral("/tmp/x.orviktheme")));
    platform::FilePanels::setShared(nullptr);
    EXPECT_FALSE(shared.save({}));
}
