// Profiles linked to the desktops of a real X server with openbox, switched with wmctrl.
#include "model/DockStore.h"
#include "platform/linux/x11/XcbDesktops.h"

#include "StoreFixture.h"

#include "DesktopSwitching.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace orvik;
using platform::XcbDesktops;

using test::switchAndReport;
using test::switchToDesktop;
using test::waitForDesktop;

// The store links profiles to the real desktops and follows the window manager's switches.
class DesktopLinkingIntegrationTest : public test::StoreFixture {};

TEST_F(DesktopLinkingIntegrationTest, ProfilesFollowTheDesktopTheyAreLinkedTo)
{
    std::unique_ptr<XcbDesktops> desktops = XcbDesktops::createForSession();
    ASSERT_TRUE(desktops);
    DockStore::Services services = this->services();
    services.desktops = desktops.get();
    DockStore store(services);
    EXPECT_TRUE(store.spacesAvailable());
    QObject::connect(desktops.get(), &platform::Desktops::currentDesktopChanged, &store,
                     [&] { store.switchProfile(store.currentSpaceIDOrZero()); });

    const QUuid home = store.profiles().at(0).id;
    ASSERT_TRUE(switchToDesktop(0));
    ASSERT_TRUE(waitForDesktop(*desktops, 1));
    store.assignCurrentSpace(home);

    store.createProfile(QStringLiteral("Work"), QStringLiteral("briefcase.fill"), false);
    const QUuid work = *store.activeProfileID();
    ASSERT_TRUE(switchAndReport(*desktops, 1));
    store.assignCurrentSpace(work);
    EXPECT_EQ(store.profiles().at(1).spaceIDs, QList<qint64>({2}));
    store.setAutoSwitchProfilesBySpace(true);

    ASSERT_TRUE(switchAndReport(*desktops, 0));
    EXPECT_EQ(store.activeProfileID(), home);
    ASSERT_TRUE(switchAndReport(*desktops, 1));
    EXPECT_EQ(store.activeProfileID(), work);
    // A desktop linked to no profile leaves the dock as it is.
    ASSERT_TRUE(switchAndReport(*desktops, 3));
    EXPECT_EQ(store.activeProfileID(), work);
}
