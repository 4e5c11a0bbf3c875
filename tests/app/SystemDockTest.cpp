// Hiding and giving back the system Dock against its simulated preferences domain: the exact
// command lines, the four keys that record its state, and the focus given back after a restart.
#include "app/SystemDock.h"
#include "app/SystemTools.h"
#include "platform/files/Defaults.h"
#include "system/DesktopScriptRunner.h"
#include "system/ScriptTexts.h"

#include "FakeClock.h"
#include "FakeWindowSystem.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QStringList>

#include <memory>

namespace orvik::test {
namespace {

// Every Dock-side read and write in these tests goes through the runner's domain, while the
// expected command lines spell their domain out literally.
const QString& dockDomain()
{
    return DesktopScriptRunner::systemDockDomain;
}

// The tools, with every command line they were given.
class RecordingTools : public SystemTools {
public:
    using SystemTools::SystemTools;
    // Records the whole command line, executable first, before handing it on, so even command
    // lines the base rejects are kept, together with the status the base returns.
    int run(const QString& executable, const QStringList& arguments) override
    {
        commands.append(QStringList{executable} + arguments);
        return SystemTools::run(executable, arguments);
    }
    // Appended in call order; takeCommands empties it so each assertion sees only what ran since
    // the last take.
    QList<QStringList> commands;
};

// Command lines are compared element by element, so the delay text must match exactly what
// SystemTools::delayText gives for 1000.
const QStringList hideDelay{"/usr/bin/defaults", "write",  "com.apple.dock",
                            "autohide-delay",    "-float", "1000.0"};
const QStringList autohideOn{"/usr/bin/defaults", "write", "com.apple.dock", "autohide", "-bool", "true"};
const QStringList autohideOff{"/usr/bin/defaults", "write", "com.apple.dock", "autohide", "-bool", "false"};
const QStringList deleteDelay{"/usr/bin/defaults", "delete", "com.apple.dock", "autohide-delay"};
const QStringList killDock{"/usr/bin/killall", "Dock"};

QStringList writeDelay(const QString& text)
{
    return {"/usr/bin/defaults", "write", "com.apple.dock", "autohide-delay", "-float", text};
}

class SystemDockTest : public TempHomeTest {
protected:
    // The Defaults live under the temporary config home, so each test starts with empty domains;
    // the tools share it, so the command lines they accept change the simulated Dock domain that
    // the assertions read.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        m_tools = std::make_unique<RecordingTools>(*m_defaults);
        SystemDock::Services services;
        services.defaults = m_defaults.get();
        services.tools = m_tools.get();
        services.windows = &windows;
        services.clock = &clock;
        // Keeps the window active at the moment of the wait, so a test can tell whether the focus
        // was still on the other app's window when the restart wait began.
        services.sleep = [this](int ms) {
            sleeps.append(ms);
            activeWhenSleeping = windows.active;
        };
        // System Events, as the desktop runner plays it: the flag is set in the domain at once.
        services.runScript = [this](const QString& text) -> std::optional<QString> {
            // Every script text is kept, even when the script then fails.
            scripts.append(text);
            // With scripts off, restoring falls back to the defaults tool and a restart, as the
            // WithoutSystemEvents test shows.
            if (!scriptsWork)
                return std::nullopt;
            // Any text other than the exact "on" script counts as turning auto-hide off.
            const bool on = text == ScriptTexts::setSystemDockAutohide(true);
            m_defaults->set(QStringLiteral("autohide"), on, dockDomain());
            return on ? QStringLiteral("true") : QStringLiteral("false");
        };
        // Window 20 below carries this pid, so it counts as our own window when deciding whether
        // to give the focus back.
        services.ownProcessId = ownPid;
        m_dock = std::make_unique<SystemDock>(std::move(services));
        // Window 10 belongs to another process (pid 500); window 20 is ours.
        windows.setWindows({normalWindow(10, 500, QStringLiteral("Editor")),
                            normalWindow(20, ownPid, QStringLiteral("Orvik"))});
    }

    // Reset in reverse dependency order: the dock holds raw pointers to the tools and the
    // Defaults, and the tools hold the Defaults.
    void TearDown() override
    {
        m_dock.reset();
        m_tools.reset();
        m_defaults.reset();
        TempHomeTest::TearDown();
    }

    // The system Dock as the user had it.
    void setSystemDock(std::optional<bool> autohide, std::optional<QVariant> delay)
    {
        // An empty optional leaves the key absent, modelling a user who never set it.
        if (autohide)
            m_defaults->set(QStringLiteral("autohide"), *autohide, dockDomain());
        if (delay)
            m_defaults->set(QStringLiteral("autohide-delay"), *delay, dockDomain());
    }

    // Gives an invalid QVariant for an absent key, which is how the tests check that the delay was
    // deleted.
    QVariant dockValue(const char* key) const
    {
        return m_defaults->object(QString::fromLatin1(key), dockDomain());
    }
    // Looks in the app's own domain, where SystemDock keeps its record keys, not in the Dock
    // domain.
    bool hasKey(const QString& key) const { return m_defaults->contains(key); }
    // Returns the recorded commands and leaves the list empty in one step.
    QList<QStringList> takeCommands() { return std::exchange(m_tools->commands, {}); }

    static constexpr qint64 ownPid = 4242;
    FakeWindowSystem windows;
    FakeClock clock;
    QList<int> sleeps;
    std::uint32_t activeWhenSleeping = 0;
    QStringList scripts;
    bool scriptsWork = true;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<RecordingTools> m_tools;
    std::unique_ptr<SystemDock> m_dock;
};

TEST_F(SystemDockTest, AutoHideOffWithoutDelayIsHiddenAndGivenBackThroughSystemEvents)
{
    // Auto-hide off and no delay: hiding writes the hiding delay, turns auto-hide on and restarts
    // once, recording that no delay existed.
    setSystemDock(false, std::nullopt);

    m_dock->hide();
    EXPECT_EQ(takeCommands(), (QList<QStringList>{hideDelay, autohideOn, killDock}));
    EXPECT_TRUE(m_defaults->boolValue(SystemDock::savedKey));
    EXPECT_EQ(m_defaults->object(SystemDock::autohideKey), QVariant(false));
    EXPECT_FALSE(hasKey(SystemDock::originalDelayKey));
    EXPECT_TRUE(m_defaults->boolValue(SystemDock::originalDelayRecordedKey));
    EXPECT_EQ(dockValue("autohide-delay"), QVariant(1000.0));
    EXPECT_EQ(dockValue("autohide"), QVariant(true));
    EXPECT_EQ(m_tools->restarts(), 1);

    // Nothing was recorded for the delay, so it is deleted rather than written back.
    m_dock->restore(false);
    // The hiding delay goes with the hiding; auto-hide goes off through System Events, with no
    // restart.
    EXPECT_EQ(takeCommands(), (QList<QStringList>{deleteDelay}));
    EXPECT_EQ(scripts, QStringList{ScriptTexts::setSystemDockAutohide(false)});
    EXPECT_EQ(m_tools->restarts(), 1);
    EXPECT_FALSE(dockValue("autohide-delay").isValid());
    EXPECT_EQ(dockValue("autohide"), QVariant(false));
    // After a restore, none of the four record keys is left in the app domain.
    for (const QString& key : {SystemDock::savedKey, SystemDock::autohideKey, SystemDock::originalDelayKey,
                               SystemDock::originalDelayRecordedKey})
        EXPECT_FALSE(hasKey(key)) << qPrintable(key);
}

TEST_F(SystemDockTest, AutoHideOnWithItsOwnDelayComesBackWithThatDelay)
{
    // Auto-hide on with 0.5 s: restoring writes 0.5 back and restarts, with no script needed.
    setSystemDock(true, 0.5);

    m_dock->hide();
    EXPECT_EQ(m_defaults->object(SystemDock::autohideKey), QVariant(true));
    EXPECT_EQ(m_defaults->object(SystemDock::originalDelayKey), QVariant(0.5));
    takeCommands();

    m_dock->restore(false);
    EXPECT_EQ(takeCommands(), (QList<QStringList>{writeDelay("0.5"), autohideOn, killDock}));
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_EQ(dockValue("autohide-delay"), QVariant(0.5));
    EXPECT_EQ(dockValue("autohide"), QVariant(true));
    for (const QString& key : {SystemDock::savedKey, SystemDock::autohideKey, SystemDock::originalDelayKey,
                               SystemDock::originalDelayRecordedKey})
        EXPECT_FALSE(hasKey(key)) << qPrintable(key);
}

// The fault mended: with auto-hide recorded off, the user's own delay also comes back, so a
// later auto-hide is not left with a Dock that never comes out.
TEST_F(SystemDockTest, AutoHideOffGetsItsRecordedDelayBackToo)
{
    // With auto-hide recorded off, only the delay write runs; auto-hide goes off through the
    // script, as in the first test.
    setSystemDock(false, 0.7);
    m_dock->hide();
    takeCommands();

    m_dock->restore(false);
    EXPECT_EQ(takeCommands(), (QList<QStringList>{writeDelay("0.7")}));
    EXPECT_EQ(dockValue("autohide-delay"), QVariant(0.7));
    EXPECT_EQ(dockValue("autohide"), QVariant(false));
    EXPECT_FALSE(hasKey(SystemDock::originalDelayKey));
    EXPECT_FALSE(hasKey(SystemDock::originalDelayRecordedKey));

    // Hidden again, the user's state is recorded afresh rather than taken for a hidden Dock.
    m_dock->hide();
    // The value recorded is the 0.7 just given back, not the hiding delay.
    EXPECT_EQ(m_defaults->object(SystemDock::originalDelayKey), QVariant(0.7));
    EXPECT_EQ(takeCommands(), (QList<QStringList>{hideDelay, autohideOn, killDock}));
}

TEST_F(SystemDockTest, WithoutSystemEventsTheDefaultsToolAndARestartTurnAutoHideOff)
{
    setSystemDock(false, std::nullopt);
    m_dock->hide();
    takeCommands();
    // Scripts fail only from the restore on; hiding from auto-hide off used the defaults tool, not
    // a script.
    scriptsWork = false;

    m_dock->restore(false);
    EXPECT_EQ(takeCommands(), (QList<QStringList>{deleteDelay, autohideOff, killDock}));
    EXPECT_EQ(dockValue("autohide"), QVariant(false));
}

TEST_F(SystemDockTest, HidingWhileHiddenRecordsAndRunsNothing)
{
    setSystemDock(true, 0.5);
    m_dock->hide();
    takeCommands();
    // A snapshot of the record; a second hide must leave it as it is, so the user's state is not
    // overwritten by the hidden state.
    const QVariantMap recorded = m_defaults->domain(platform::Defaults::appDomain);

    m_dock->hide();
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_EQ(m_defaults->domain(platform::Defaults::appDomain), recorded);
}

// Every delay from 999 s up is the hiding delay; a delay of another type is no delay at all.
TEST_F(SystemDockTest, DelaysFromTheThresholdUpCountAsAlreadyHidden)
{
    // Per case: 999 with auto-hide on needs nothing; 999 with auto-hide off needs only the script;
    // 998.9 and a string delay get the full hide; an integer 2000 with no auto-hide key counts as
    // hidden and needs only the script.
    const struct {
        std::optional<bool> autohide;
        QVariant delay;
        bool recordedAutohide;
        bool delayRecorded;
        QList<QStringList> commands;
        QStringList scripts;
    } cases[] = {
        {true, 999.0, false, false, {}, {}},
        {false, 999.0, false, false, {}, {ScriptTexts::setSystemDockAutohide(true)}},
        {true, 998.9, true, true, {hideDelay, autohideOn, killDock}, {}},
        {true, QStringLiteral("0.5"), true, true, {hideDelay, autohideOn, killDock}, {}},
        {std::nullopt, 2000, false, false, {}, {ScriptTexts::setSystemDockAutohide(true)}},
    };
    // Both domains are emptied between cases, since the dock's record from one hide would
    // otherwise make the next hide do nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay.toString().toStdString());
        for (const QString& key : m_defaults->domain(platform::Defaults::appDomain).keys())
            m_defaults->remove(key);
        for (const QString& key : m_defaults->domain(dockDomain()).keys())
            m_defaults->remove(key, dockDomain());
        setSystemDock(c.autohide, c.delay);
        scripts.clear();
        takeCommands();

        m_dock->hide();
        EXPECT_EQ(m_defaults->object(SystemDock::autohideKey), QVariant(c.recordedAutohide));
        EXPECT_EQ(m_defaults->boolValue(SystemDock::originalDelayRecordedKey), c.delayRecorded);
        EXPECT_EQ(takeCommands(), c.commands);
        EXPECT_EQ(scripts, c.scripts);
    }
}

// The copy a stuck termination writes is exactly the domain that restoring leaves, for every
// state the system Dock was hidden from (and whether System Events answers or not).
TEST_F(SystemDockTest, TheLastResortCopyIsTheDomainThatRestoringLeaves)
{
    const struct {
        const char* name;
        std::optional<bool> autohide;
        std::optional<QVariant> delay;
        bool scriptsWork;
    } cases[] = {
        {"auto-hide off, no delay", false, std::nullopt, true},
        {"auto-hide off, no delay, no System Events", false, std::nullopt, false},
        {"auto-hide on with a delay", true, 0.5, true},
        {"auto-hide off with a delay", false, 0.25, true},
        {"auto-hide on, no delay", true, std::nullopt, true},
        {"already hidden that way", true, 1000.0, true},
        {"a delay of another type", true, QStringLiteral("0.5"), false},
    };
    // Before any hide there is no record, so no copy is produced.
    EXPECT_FALSE(SystemDock::restoredDomainFile(*m_defaults)) << "nothing hidden, nothing to give back";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& key : m_defaults->domain(platform::Defaults::appDomain).keys())
            m_defaults->remove(key);
        for (const QString& key : m_defaults->domain(dockDomain()).keys())
            m_defaults->remove(key, dockDomain());
        // An unrelated Dock key that must come through both the copy and the restore unchanged.
        m_defaults->set(QStringLiteral("persistent-apps"), QVariantList{QStringLiteral("kept as it is")},
                        dockDomain());
        setSystemDock(c.autohide, c.delay);
        scriptsWork = c.scriptsWork;
        m_dock->hide();

        // Taken while hidden and before restoring, just as a stuck termination would take it.
        const std::optional<QByteArray> copy = SystemDock::restoredDomainFile(*m_defaults);
        ASSERT_TRUE(copy.has_value());
        m_dock->restore(true);
        // Writes the Dock domain to its file so the bytes on disk can be compared.
        m_defaults->flush();
        QFile file(m_defaults->filePath(dockDomain()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Both sides are decoded as CBOR maps before the comparison.
        EXPECT_EQ(QCborValue::fromCbor(*copy).toMap(), QCborValue::fromCbor(file.readAll()).toMap());
    }
}

TEST_F(SystemDockTest, RestoringWhenNotHiddenRunsNothingAndKeepsTheRecord)
{
    // Only the delay record is present, without the saved flag that a hide writes.
    m_defaults->set(SystemDock::originalDelayKey, 0.5);
    m_defaults->set(SystemDock::originalDelayRecordedKey, true);

    m_dock->restore(true);
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_EQ(m_defaults->object(SystemDock::originalDelayKey), QVariant(0.5));
    EXPECT_TRUE(m_defaults->boolValue(SystemDock::originalDelayRecordedKey));
}

TEST_F(SystemDockTest, ARestartAtQuitWaitsAndGivesTheFocusBackBeforeReturning)
{
    setSystemDock(true, 0.5);
    m_dock->hide();
    // Drops the activations left by the hide so only those of the restore are counted.
    windows.activated.clear();
    windows.setActive(10);

    m_dock->restore(true);
    // At quit the restore blocks with a single 600 ms wait instead of timers, so nothing is left
    // to fire afterwards.
    EXPECT_EQ(sleeps, QList<int>{600});
    EXPECT_EQ(activeWhenSleeping, 10u);
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{10});
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(SystemDockTest, NothingIsGivenTheFocusBackWhenOursOrNoneOrGoneHadIt)
{
    const struct {
        const char* name;
        std::uint32_t active;
        bool closeIt;
    } cases[] = {{"ours", 20, false}, {"none", 0, false}, {"closed meanwhile", 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows.setWindows({normalWindow(10, 500, QStringLiteral("Editor")),
                            normalWindow(20, ownPid, QStringLiteral("Orvik"))});
        windows.setActive(c.active);
        windows.activated.clear();
        sleeps.clear();
        // The restart runs first, and the window can close before the focus is given back.
        m_tools->commands.clear();
        // Window 10 is gone from the list but still marked active, so the restart must find that
        // the window no longer exists before giving focus to it.
        if (c.closeIt) {
            windows.setWindows({normalWindow(20, ownPid, QStringLiteral("Orvik"))});
            windows.active = 10;
        }
        // Called directly, so the only command recorded is the restart itself.
        m_dock->restart(true);
        EXPECT_EQ(m_tools->commands, (QList<QStringList>{killDock}));
        EXPECT_TRUE(windows.activated.isEmpty());
    }
}

TEST_F(SystemDockTest, ARestartWhileRunningGivesTheFocusBackThreeTimesUnlessItIsBack)
{
    windows.setActive(10);
    // While running, the restart does not block; the focus checks run on clock timers.
    m_dock->restart(false);
    EXPECT_TRUE(sleeps.isEmpty());
    EXPECT_TRUE(windows.activated.isEmpty());

    windows.setActive(0); // the restarted Dock took the focus
    // First check at 300 ms: the focus is gone, so window 10 gets it back.
    clock.advance(300);
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{10});
    windows.setActive(10); // it came back
    // Second check at 800 ms: window 10 already has the focus, so nothing is activated.
    clock.advance(500);
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{10});
    windows.setActive(0);
    // Third check at 1500 ms finds the focus gone again; after it no timer is left.
    clock.advance(700);
    EXPECT_EQ(windows.activated, (QList<std::uint32_t>{10, 10}));
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(SystemDockTest, TheToolsUnderstandExactlyTheDockCommandLines)
{
    // Status 0 is success, 1 is an accepted command whose value or target is refused, and -1 is a
    // command line the tools do not run at all.
    const struct {
        QStringList command;
        int status;
    } cases[] = {
        {hideDelay, 0},
        {writeDelay("0.25"), 0},
        {writeDelay("fast"), 1},
        {writeDelay("nan"), 1},
        {autohideOn, 0},
        {{"/usr/bin/defaults", "write", "com.apple.dock", "autohide", "-bool", "yes"}, 1},
        {deleteDelay, 0},
        {deleteDelay, 1}, // nothing left to delete
        {killDock, 0},
        {{"/usr/bin/killall", "Finder"}, -1},
        {{"/usr/bin/killall", "-9", "Dock"}, -1},
        {{"/usr/bin/defaults", "write", "com.apple.finder", "autohide", "-bool", "true"}, -1},
        {{"/usr/bin/defaults", "write", "com.apple.dock", "persistent-apps", "-array"}, -1},
        {{"/bin/sh", "-c", "killall Dock"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.join(u' ').toStdString());
        EXPECT_EQ(m_tools->run(c.command.constFirst(), c.command.mid(1)), c.status);
    }
    // Of all these lines, only the single accepted killall counts as a restart.
    EXPECT_EQ(m_tools->restarts(), 1);
    EXPECT_EQ(dockValue("autohide"), QVariant(true));
    EXPECT_FALSE(dockValue("autohide-delay").isValid());
    // The delay was written twice and then deleted, so only auto-hide remains in the Dock domain.
    EXPECT_EQ(m_defaults->domain(dockDomain()).size(), 1);
}

TEST_F(SystemDockTest, DelaysAreWrittenAsTheShortestTextThatReadsBack)
{
    // Whole numbers get a ".0", e.g. 0 gives "0.0"; 1/3 needs 16 digits to read back; 2.5e-7 is
    // written with an exponent.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{1000, "1000.0"},   {0.5, "0.5"}, {0.1, "0.1"}, {0, "0.0"}, {1.0 / 3, "0.3333333333333333"},
                 {2.5e-7, "2.5e-07"}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemTools::delayText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

} // namespace
} // namespace orvik::test
