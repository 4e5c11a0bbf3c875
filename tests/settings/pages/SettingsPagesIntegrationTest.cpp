// The Profiles and General pages against a real X server with openbox: a profile linked from
// the page to a real desktop becomes active when the window manager switches back to it, and
// the autostart entry the page writes is started by GLib's launcher from an install path with
// spaces and shell characters.
#include "model/DockStore.h"
#include "platform/linux/gio/XdgAutostart.h"
#include "platform/linux/x11/XcbDesktops.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/pages/general/GeneralPage.h"
#include "settings/pages/profiles/ProfileCard.h"
#include "settings/pages/profiles/ProfilesPage.h"

#include "DesktopSwitching.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class SettingsPagesIntegrationTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
};

} // namespace

TEST_F(SettingsPagesIntegrationTest, AProfileLinkedFromThePageFollowsTheRealDesktop)
{
    std::unique_ptr<platform::XcbDesktops> desktops = platform::XcbDesktops::createForSession();
    ASSERT_TRUE(desktops);
    DockStore::Services services = this->services();
    services.desktops = desktops.get();
    DockStore linked(services);
    ASSERT_TRUE(linked.spacesAvailable());
    // As the application shell does on a desktop change.
    QObject::connect(desktops.get(), &platform::Desktops::currentDesktopChanged, &linked,
                     [&] { linked.switchProfile(linked.currentSpaceIDOrZero()); });
    const QUuid home = linked.profiles().at(0).id;
    linked.createProfile(QStringLiteral("Work"), QStringLiteral("briefcase.fill"), false);
    const QUuid work = *linked.activeProfileID();

    SettingsContext ctx = context();
    ctx.store = &linked;
    QScrollArea window;
    window.setWidgetResizable(true);
    auto* page = new ProfilesPage(ctx);
    window.setWidget(page);
    window.resize(690, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(page->desktopSwitchRow()->subtitleLabel()->text(), ProfilesPage::desktopSwitchSubtitle(true));

    // On the second desktop (wmctrl -s 1), link "Work" from its card's menu.
    ASSERT_TRUE(test::switchAndReport(*desktops, 1));
    ProfileCard* workCard = page->card(work);
    ASSERT_NE(workCard, nullptr);
    QAction* link = menuAction(workCard->profileMenu(), QStringLiteral("Link to This Desktop"));
    ASSERT_TRUE(link && link->isEnabled());
    link->trigger();
    EXPECT_EQ(linked.profiles().at(1).spaceIDs, QList<qint64>{2});
    EXPECT_EQ(workCard->detailLabel()->text(),
              ProfileCard::detailLine(linked.profiles().at(1).items.size(), 1));

    // Back to the first profile and on with automatic switching, both from the page.
    QTest::mouseClick(page->card(home)->switchButton(), Qt::LeftButton);
    EXPECT_EQ(linked.activeProfileID(), home);
    QTest::mouseClick(page->desktopSwitchRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(linked.autoSwitchProfilesBySpace());

    // Away to desktop 1 (linked to nothing) and back to desktop 2.
    ASSERT_TRUE(test::switchAndReport(*desktops, 0));
    EXPECT_EQ(linked.activeProfileID(), home);
    ASSERT_TRUE(test::switchAndReport(*desktops, 1));
    EXPECT_EQ(linked.activeProfileID(), work);
    EXPECT_TRUE(workCard->isActive());
    EXPECT_TRUE(workCard->activeBadge()->isVisible());
    EXPECT_TRUE(page->card(home)->switchButton()->isVisible());
    ASSERT_TRUE(test::switchToDesktop(0));
}

TEST_F(SettingsPagesIntegrationTest, TheAutostartEntryWrittenByThePageStartsTheProgramFromAPathWithSpaces)
{
    // An install folder that a naive Exec line would split or hand to a shell. (No "%": GLib's
    // launcher looks the program up before it turns "%%" back into "%", so it refuses such a
    // path; XdgAutostartTest reads the "%%" form back as the session's key-file rules say.)
    const QString folder = homePath() + QStringLiteral("/My Apps/it's $HOME & (more) `x`");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/orvik");
    const QString marker = homePath() + QStringLiteral("/started");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$ORVIK_TEST_MARKER\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    platform::XdgAutostart autostart(program, configHome(), QStringList());

    SettingsContext ctx = context();
    ctx.loginItem = &autostart;
    GeneralPage page(ctx);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* launch = page.findChild<ToggleRow*>(QStringLiteral("GeneralPage.launchAtLogin"));
    ASSERT_NE(launch, nullptr);
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    ASSERT_TRUE(launch->isOn());
    const QString entry = configHome() + QStringLiteral("/autostart/orvik.desktop");
    ASSERT_TRUE(QFileInfo(entry).isFile());

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    // GLib's launcher reads the entry as a session starts it at login.
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVIK_TEST_MARKER"), marker);
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    ASSERT_TRUE(gio.waitForFinished(10000));
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(started.readAll()), program);

    // Turned off again, the entry is gone.
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_FALSE(launch->isOn());
    EXPECT_FALSE(QFileInfo::exists(entry));
}
