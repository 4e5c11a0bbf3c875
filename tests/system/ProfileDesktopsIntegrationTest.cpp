// Profiles linked to the desktops of a real X server with openbox, switched with wmctrl.
#include "model/DockStore.h"
#include "platform/linux/XcbDesktops.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

using namespace orvik;
using platform::XcbDesktops;

namespace {

bool switchToDesktop(int index)
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QString::number(index)});
    return wmctrl.waitForFinished(1500) && wmctrl.exitStatus() == QProcess::NormalExit &&
           wmctrl.exitCode() == 0;
}

bool waitForDesktop(XcbDesktops& desktops, std::uint64_t id)
{
    QSignalSpy changed(&desktops, &platform::Desktops::currentDesktopChanged);
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (desktops.currentDesktopID() == id)
            return true;
        changed.wait(250);
    }
    return desktops.currentDesktopID() == id;
}

// Switches to the desktop `index` and waits until the backend has reported it, as the running
// application would see it. A window manager that has only just started may drop a request,
// so it is repeated.
bool switchAndReport(XcbDesktops& desktops, int index)
{
    const std::uint64_t id = std::uint64_t(index) + 1;
    QSignalSpy changed(&desktops, &platform::Desktops::currentDesktopChanged);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!switchToDesktop(index))
            return false;
        for (int wait = 0; wait < 5; ++wait) {
            if (!changed.isEmpty() && desktops.currentDesktopID() == id)
                return true;
            changed.wait(200);
        }
    }
    return false;
}

} // namespace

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
