// Start-up and the two loops of the application: the order of the start-up steps, the system
// Dock kept in step with the settings, the services kept in step with the dock, profiles
// switched by desktop, and the system Dock given back at the end.
#include "app/AppDelegate.h"
#include "app/SystemDock.h"
#include "app/SystemTools.h"
#include "system/DesktopScriptRunner.h"

#include "FakeWindowSystem.h"
#include "LogCapture.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace orvik::test {
namespace {

class CountingTools : public SystemTools {
public:
    using SystemTools::SystemTools;
    int run(const QString& executable, const QStringList& arguments) override
    {
        if (executable == killallTool)
            ++restarts;
        return SystemTools::run(executable, arguments);
    }
    int restarts = 0;
};

class AppDelegateTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_tools = std::make_unique<CountingTools>(defaults());
        SystemDock::Services dockServices;
        dockServices.defaults = &defaults();
        dockServices.tools = m_tools.get();
        dockServices.windows = &m_windows;
        dockServices.clock = &clock;
        dockServices.sleep = [](int) {};
        dockServices.runScript = [](const QString&) { return std::nullopt; };
        m_systemDock = std::make_unique<SystemDock>(std::move(dockServices));
    }

    void TearDown() override
    {
        m_delegate.reset();
        m_systemDock.reset();
        m_tools.reset();
        StoreFixture::TearDown();
    }

    AppDelegate& start()
    {
        AppDelegate::Services services;
        services.store = &store();
        services.defaults = &defaults();
        services.systemDock = m_systemDock.get();
        services.desktops = &desktops;
        services.showDock = [this] {
            steps.append(QStringLiteral("show dock"));
            hiddenWhenShown = m_systemDock->isSaved();
        };
        services.services.create = [this] {
            for (const char* name : {"BadgeMonitor", "TrashMonitor", "FolderCache"})
                steps.append(QString::fromLatin1(name));
        };
        services.services.refresh = [this] { ++refreshes; };
        m_delegate = std::make_unique<AppDelegate>(std::move(services));
        m_delegate->setLastResortKeeper([this](const QString& path, const QByteArray& bytes) {
            lastResort.append({path, bytes});
        });
        m_delegate->start();
        return *m_delegate;
    }

    static void settle() { QCoreApplication::processEvents(); }
    bool systemDockHidden()
    {
        return defaults().object(QStringLiteral("autohide-delay"), DesktopScriptRunner::systemDockDomain) ==
               QVariant(SystemDock::hidingDelay);
    }

    void setHideSystemDock(bool hide)
    {
        store().mutateSettings([hide](DockSettings& settings) { settings.hideSystemDock = hide; });
    }

    FakeWindowSystem m_windows;
    std::unique_ptr<CountingTools> m_tools;
    std::unique_ptr<SystemDock> m_systemDock;
    std::unique_ptr<AppDelegate> m_delegate;
    QStringList steps;
    bool hiddenWhenShown = true;
    int refreshes = 0;
    QList<QPair<QString, QByteArray>> lastResort;
};

TEST_F(AppDelegateTest, HidesTheSystemDockOnceAfterTheDockIsShownAndTheLoopsAreArmed)
{
    setHideSystemDock(true);
    start();
    EXPECT_EQ(steps, (QStringList{"show dock", "BadgeMonitor", "TrashMonitor", "FolderCache"}));
    EXPECT_FALSE(hiddenWhenShown);
    EXPECT_FALSE(m_systemDock->isSaved()) << "hidden before start-up was over";

    settle();
    EXPECT_TRUE(m_systemDock->isSaved());
    EXPECT_TRUE(systemDockHidden());
    EXPECT_EQ(m_tools->restarts, 1);

    // An unrelated setting runs the settings loop, which leaves the hidden Dock alone.
    store().mutateSettings([](DockSettings& settings) { settings.iconSize = 60; });
    settle();
    EXPECT_EQ(m_tools->restarts, 1);
}

// Once the system Dock is hidden, the copy a termination with a stuck GUI thread would write is
// kept in step: what restoring gives back while it is hidden, the domain as it is once given back.
TEST_F(AppDelegateTest, KeepsTheSystemDockToGiveBackForATerminationThatIsStuck)
{
    const QString& dockDomain = DesktopScriptRunner::systemDockDomain;
    defaults().set(QStringLiteral("autohide"), false, dockDomain);
    defaults().set(QStringLiteral("autohide-delay"), 0.5, dockDomain);
    const auto lastKept = [this] {
        return QCborValue::fromCbor(lastResort.last().second).toMap().toVariantMap();
    };
    const QVariantMap asTheUserHadIt{{QStringLiteral("autohide"), false},
                                     {QStringLiteral("autohide-delay"), 0.5}};

    start();
    settle();
    EXPECT_TRUE(lastResort.isEmpty()) << "nothing hidden, nothing to give back";

    setHideSystemDock(true);
    settle();
    ASSERT_TRUE(systemDockHidden());
    ASSERT_FALSE(lastResort.isEmpty());
    EXPECT_EQ(lastResort.last().first, defaults().filePath(dockDomain));
    EXPECT_EQ(lastKept(), asTheUserHadIt);

    setHideSystemDock(false);
    settle();
    ASSERT_FALSE(systemDockHidden());
    EXPECT_EQ(lastKept(), asTheUserHadIt);
}

TEST_F(AppDelegateTest, TheSettingsLoopRunsOncePerPassWithTheLatestSettings)
{
    start();
    settle();

    // Turned on and off again in one pass: one run, which sees it off and does nothing.
    setHideSystemDock(true);
    setHideSystemDock(false);
    settle();
    EXPECT_FALSE(m_systemDock->isSaved());
    EXPECT_EQ(m_tools->restarts, 0);

    setHideSystemDock(true);
    settle();
    EXPECT_TRUE(systemDockHidden());

    // "Restore System Dock": the loop gives it back.
    setHideSystemDock(false);
    settle();
    EXPECT_FALSE(m_systemDock->isSaved());
    EXPECT_FALSE(systemDockHidden());
}

// A system Dock that an earlier run hid and never gave back (it was killed) comes back when the
// next run starts, unless that run is to keep it hidden; then it is given back at the end, as
// that earlier run had found it.
TEST_F(AppDelegateTest, AStaleHiddenStateIsGivenBackAtStartUpUnlessItIsToStayHidden)
{
    defaults().set(QStringLiteral("autohide-delay"), 0.5, DesktopScriptRunner::systemDockDomain);
    setHideSystemDock(true);
    m_systemDock->hide();
    ASSERT_TRUE(systemDockHidden());

    setHideSystemDock(false);
    start();
    EXPECT_TRUE(m_systemDock->isSaved()) << "given back before start-up was over";
    settle();
    EXPECT_FALSE(m_systemDock->isSaved());
    EXPECT_EQ(defaults().object(QStringLiteral("autohide-delay"), DesktopScriptRunner::systemDockDomain),
              QVariant(0.5));
}

TEST_F(AppDelegateTest, AStaleHiddenStateStaysHiddenWhileTheSettingsSaySoAndIsGivenBackAtTheEnd)
{
    defaults().set(QStringLiteral("autohide-delay"), 0.5, DesktopScriptRunner::systemDockDomain);
    setHideSystemDock(true);
    m_systemDock->hide();
    start();
    settle();
    EXPECT_TRUE(m_systemDock->isSaved());
    EXPECT_EQ(m_tools->restarts, 1) << "hidden a second time";
    m_delegate->terminate();
    EXPECT_EQ(defaults().object(QStringLiteral("autohide-delay"), DesktopScriptRunner::systemDockDomain),
              QVariant(0.5));
    EXPECT_TRUE(m_delegate->ending().systemDockWasHidden);
    EXPECT_TRUE(m_delegate->ending().systemDockGivenBack);
}

TEST_F(AppDelegateTest, TheDockLoopRefreshesTheServicesOncePerPass)
{
    start();
    settle();
    refreshes = 0;

    store().addSeparator();
    store().addTrash();
    store().mutateSettings([](DockSettings& settings) { settings.iconSize = 64; });
    EXPECT_EQ(refreshes, 0) << "refreshed in the middle of the changes";
    settle();
    EXPECT_EQ(refreshes, 1);

    store().addWidget(WidgetKind::weather);
    settle();
    EXPECT_EQ(refreshes, 2);
    settle();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(AppDelegateTest, ADesktopChangeSwitchesToItsLinkedProfile)
{
    desktops.setCurrent(1);
    store().createProfile(QStringLiteral("Work"), QStringLiteral("briefcase"), false);
    const QUuid work = *store().activeProfileID();
    store().assignCurrentSpace(work);
    store().activateProfile(store().profiles().constFirst().id);
    start();
    settle();
    refreshes = 0;

    // Automatic switching off: nothing changes.
    desktops.setCurrent(2);
    desktops.setCurrent(1);
    settle();
    EXPECT_NE(store().activeProfileID(), work);

    store().setAutoSwitchProfilesBySpace(true);
    desktops.setCurrent(2);
    desktops.setCurrent(std::nullopt); // no desktop: ignored
    EXPECT_NE(store().activeProfileID(), work);
    desktops.setCurrent(1);
    EXPECT_EQ(store().activeProfileID(), work);
    settle();
    EXPECT_EQ(refreshes, 1) << "one profile switch, one run of the dock loop";
}

TEST_F(AppDelegateTest, TerminationGivesTheSystemDockBackAndWritesItOut)
{
    setHideSystemDock(true);
    start();
    settle();
    ASSERT_TRUE(m_systemDock->isSaved());

    m_delegate->terminate();
    m_delegate->terminate();
    EXPECT_FALSE(m_systemDock->isSaved());
    EXPECT_FALSE(systemDockHidden());

    // On disk at once, not after the defaults' usual delay.
    platform::Defaults reread(configHome() + QStringLiteral("/orvik"));
    EXPECT_FALSE(reread.contains(SystemDock::savedKey));
    EXPECT_TRUE(reread.domainExists(DesktopScriptRunner::systemDockDomain));
    EXPECT_FALSE(reread.contains(QStringLiteral("autohide-delay"), DesktopScriptRunner::systemDockDomain));
    EXPECT_TRUE(m_delegate->ending().savedEverything);
    EXPECT_TRUE(m_delegate->ending().systemDockGivenBack);
}

// A settings file that still cannot be written at the end: the ending says so, for the
// program's exit status and last words.
TEST_F(AppDelegateTest, TerminationTellsWhatCouldNotBeWritten)
{
    start();
    settle();
    const QString file = configHome() + QStringLiteral("/orvik/orvik.cbor");
    defaults().flush();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    store().mutateSettings([](DockSettings& settings) { settings.autoHide = !settings.autoHide; });
    {
        LogCapture log;
        m_delegate->terminate();
        EXPECT_EQ(log.warningsContaining(QStringLiteral("before the program ends")).size(), 1);
    }
    EXPECT_FALSE(m_delegate->ending().savedEverything);
    EXPECT_FALSE(m_delegate->ending().systemDockWasHidden);
    QDir(file).removeRecursively();
}

// What waits for the dock to be on screen (the tray icon, the bus name) starts after start-up,
// once, and never after the program has begun to end.
TEST_F(AppDelegateTest, SaysTheDockIsOnScreenOnceAfterStartUp)
{
    AppDelegate& delegate = start();
    int announced = 0;
    QObject::connect(&delegate, &AppDelegate::dockOnScreen, [&announced] { ++announced; });
    EXPECT_EQ(announced, 0) << "announced during start-up";
    settle();
    EXPECT_EQ(announced, 1);
    settle();
    EXPECT_EQ(announced, 1);
}

TEST_F(AppDelegateTest, AProgramEndedDuringStartUpNeverSaysTheDockIsOnScreen)
{
    AppDelegate& delegate = start();
    int announced = 0;
    QObject::connect(&delegate, &AppDelegate::dockOnScreen, [&announced] { ++announced; });
    delegate.terminate();
    settle();
    EXPECT_EQ(announced, 0);
}

TEST_F(AppDelegateTest, SettingsAreOpenedThroughTheOneOpener)
{
    AppDelegate& delegate = start();
    delegate.openSettings(); // nothing to open yet
    int opened = 0;
    delegate.setSettingsOpener([&opened] { ++opened; });
    delegate.openSettings();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace orvik::test
