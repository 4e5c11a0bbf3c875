/*
 * Drives the general settings page through real clicks on a shown, dark-styled window and checks
 * the results in the store, on disk and at the login item. Each test opens a fresh page with
 * open(), which puts the given login item into a copy of the fixture's context. Switches are then
 * found by object name under the GeneralPage. prefix. The login item is either a fake that records
 * each enable request or the real autostart writer, pointed at the fixture's home and config
 * folders.
 */
#include "settings/pages/general/GeneralPage.h"
#include "model/DockStore.h"
#include "platform/linux/gio/XdgAutostart.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"

#include "DiskDefaults.h"
#include "FakeLoginItem.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class GeneralPageTest : public test::SettingsFixture {
protected:
    // Builds a page for one login item and waits until its window is exposed, so that the mouse
    // clicks that follow reach a mapped widget. The wait uses EXPECT rather than ASSERT because
    // gtest's fatal assertions can only be used in functions that return void.
    std::unique_ptr<GeneralPage> open(platform::LoginItem& loginItem)
    {
        SettingsContext ctx = context();
        ctx.loginItem = &loginItem;
        auto page = std::make_unique<GeneralPage>(ctx);
        SettingsStyle::applyDark(*page);
        page->resize(690, 400);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page;
    }

    // Returns null when no ToggleRow has that object name, so callers that dereference the result
    // without checking depend on the name existing.
    static ToggleRow* row(GeneralPage& page, const char* name)
    {
        return page.findChild<ToggleRow*>(QLatin1String("GeneralPage.") + QLatin1String(name));
    }
};

} // namespace

TEST_F(GeneralPageTest, HideTheSystemDockIsOnlyASettingSavedAtOnce)
{
    test::FakeLoginItem login;
    auto page = open(login);
    ToggleRow* hide = row(*page, "hideSystemDock");
    ASSERT_NE(hide, nullptr);
    EXPECT_FALSE(hide->isOn());
    // One click turns the switch on. The store, the saved JSON and the empty request list together
    // show that the value is stored at once and that the login item is never asked.
    QTest::mouseClick(hide->toggle(), Qt::LeftButton);
    EXPECT_TRUE(store().settings().hideSystemDock);
    EXPECT_TRUE(
        test::jsonOnDisk(defaults(), DockStore::settingsKey)[QStringLiteral("hideSystemDock")].toBool());
    EXPECT_TRUE(login.requests.isEmpty());

    // Changed elsewhere (the tray menu): the switch follows.
    store().mutateSettings([](DockSettings& s) { s.hideSystemDock = false; });
    EXPECT_FALSE(hide->isOn());
}

TEST_F(GeneralPageTest, LaunchAtLoginShowsTheSessionsStateAndFlipsBackWhenRegistrationFails)
{
    test::FakeLoginItem login;
    login.enabled = true;
    {
        auto page = open(login);
        EXPECT_TRUE(row(*page, "launchAtLogin")->isOn());
        EXPECT_TRUE(login.requests.isEmpty()); // reading the state asks for nothing
        QTest::mouseClick(row(*page, "launchAtLogin")->toggle(), Qt::LeftButton);
        // Turning the switch off sends exactly one disable request, and the switch shows the new
        // state.
        EXPECT_EQ(login.requests, QList<bool>{false});
        EXPECT_FALSE(row(*page, "launchAtLogin")->isOn());
    }

    // Registration fails and the item stays off: the switch flips back, asking once more for
    // the state the session has.
    login.requests.clear();
    // With failing set, the expected requests {true, false} show that the click asked to enable
    // and the page then asked again. The switch and launchAtLogin() both end up off.
    login.failing = true;
    auto page = open(login);
    ToggleRow* launch = row(*page, "launchAtLogin");
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_FALSE(launch->isOn());
    EXPECT_FALSE(page->launchAtLogin());
    EXPECT_EQ(login.requests, (QList<bool>{true, false}));
}

TEST_F(GeneralPageTest, AnInstallPathWithControlCharactersIsRefusedAndTheSwitchFlipsBack)
{
    // The install path contains a newline followed by a desktop-entry header and an Exec line. The
    // switch must fall back to off, and no user entry file may be written.
    platform::XdgAutostart autostart(homePath() +
                                         QStringLiteral("/bin\n[Desktop Entry]\nExec=/bin/evil/orvik"),
                                     configHome(), QStringList());
    auto page = open(autostart);
    ToggleRow* launch = row(*page, "launchAtLogin");
    EXPECT_FALSE(launch->isOn());
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_FALSE(launch->isOn());
    EXPECT_FALSE(QFileInfo::exists(autostart.userEntryPath()));

    // A sound path is registered, and the switch stays on.
    platform::XdgAutostart good(homePath() + QStringLiteral("/My Apps/orvik"), configHome(), QStringList());
    auto second = open(good);
    // A path containing a space is accepted: the switch stays on, and the autostart writer reports
    // itself enabled.
    QTest::mouseClick(row(*second, "launchAtLogin")->toggle(), Qt::LeftButton);
    EXPECT_TRUE(row(*second, "launchAtLogin")->isOn());
    EXPECT_TRUE(good.isEnabled());
    saveScreenshot(*second, QStringLiteral("general-page.png"));
}

TEST_F(GeneralPageTest, AboutShowsTheProgramsVersionOrOnePointZero)
{
    test::FakeLoginItem login;
    // The application version is process-wide, so it is saved first and restored after the loop
    // for later tests. An empty version is expected to show as 1.0.
    const QString before = QCoreApplication::applicationVersion();
    for (const auto& [version, shown] : {std::pair{QString(), QStringLiteral("Version 1.0")},
                                         std::pair{QStringLiteral("2.3"), QStringLiteral("Version 2.3")}}) {
        QCoreApplication::setApplicationVersion(version);
        auto page = open(login);
        auto* label = page->findChild<QLabel*>(QStringLiteral("GeneralPage.version"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), shown);
    }
    QCoreApplication::setApplicationVersion(before);
}
