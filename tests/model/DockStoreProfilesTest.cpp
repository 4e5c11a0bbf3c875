/*
 * Tests how the store keeps several dock profiles, each holding its own items, settings and linked
 * desktop ids, next to the live items and settings. SetUp records the id of the profile made at
 * the first start. addProfileB writes a second profile straight into the list through
 * mutateProfiles. takeSaves drains the save count, so each test counts only the saves it causes.
 * recordSignals appends the name of each store change signal to m_signals, which lets a test check
 * both how many signals came and in what order. The fake desktops set the current desktop id for
 * the tests on linking and on switching by desktop.
 */
#include "model/DockStore.h"

#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace orvik;

namespace {

// Builds an app item whose path is "/apps/<name>.desktop". Items compare by value, so tests keep
// the list they build rather than building it a second time.
DockItem appItem(const QString& name) {
    return DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/") + name + QStringLiteral(".desktop")));
}

} // namespace

class DockStoreProfilesTest : public test::StoreFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it makes the store that profiles() reads below.
        StoreFixture::SetUp();
        // The first start makes the profile "Default" from the first-run items.
        defaultID = store().profiles().at(0).id;
    }

    // Adds a profile "B" holding `items` and `settings`, and goes back to "Default".
    QUuid addProfileB(QList<DockItem> items, DockSettings settings) {
        // A fresh id, so that B can never share an id with Default.
        const QUuid id = QUuid::createUuid();
        // Appending through mutateProfiles only changes the list. The active profile and the live
        // dock stay Default's throughout.
        store().mutateProfiles([&](QList<DockProfile>& profiles) {
            profiles.append(
                DockProfile{id, QStringLiteral("B"), QStringLiteral("sparkles"), items, settings, {}});
        });
        // Discards the saves that the append caused, so the calling test starts counting from
        // zero.
        takeSaves();
        return id;
    }

    // Finds a profile by a linear search and returns a reference into the store's list. That
    // reference is only valid until the next change to the list.
    const DockProfile& profile(const QUuid& id) {
        for (const DockProfile& p : store().profiles()) {
            if (p.id == id)
                return p;
        }
        // With an unknown id the test gets a failure plus a default profile to compare against,
        // instead of a dangling reference.
        static DockProfile none;
        ADD_FAILURE() << "no such profile";
        return none;
    }

    // Every change signal of the store, in the order emitted.
    QStringList recordSignals() {
        QStringList* log = &m_signals;
        // Makes one logging slot per signal name. Each slot captures the log pointer and a name
        // with static storage, and both outlive the connection.
        const auto record = [log](const char* name) {
            return [log, name] { log->append(QString::fromLatin1(name)); };
        };
        // These connections have no context object, so they stay connected for the life of the
        // store. Call this once per test, or every signal will be logged twice.
        QObject::connect(&store(), &DockStore::itemsChanged, record("items"));
        QObject::connect(&store(), &DockStore::settingsChanged, record("settings"));
        QObject::connect(&store(), &DockStore::profilesChanged, record("profiles"));
        QObject::connect(&store(), &DockStore::activeProfileIDChanged, record("activeProfileID"));
        // The log lives in m_signals. The returned list is always empty.
        return {};
    }

    QUuid defaultID;
    // Signal names in the order they were emitted, filled only after recordSignals.
    QStringList m_signals;
};

TEST_F(DockStoreProfilesTest, ActivatingKeepsTheLeftProfileThenTakesTheNewOne) {
    DockSettings bSettings;
    bSettings.iconSize = 70;
    const QList<DockItem> bItems = {appItem("b")};
    const QUuid b = addProfileB(bItems, bSettings);

    // Edits the live dock before the switch, so the test can check that the edits move into
    // Default rather than being lost.
    store().setItems({appItem("edited")});
    store().mutateSettings([](DockSettings& s) { s.spacing = 12; });
    const QList<DockItem> editedItems = store().items();
    const DockSettings editedSettings = store().settings();
    // Clears the saves from the edits above, so that only the saves of the switch are counted
    // below.
    takeSaves();
    recordSignals();

    store().activateProfile(b);
    // Two profile-list changes come before the active id changes, and items and settings are
    // loaded last. Code that reacts to itemsChanged therefore already sees the new active id.
    EXPECT_EQ(m_signals, QStringList({"profiles", "profiles", "activeProfileID", "items", "settings"}));
    // One save per emitted signal: five signals, five saves.
    EXPECT_EQ(takeSaves(), 5);
    EXPECT_EQ(store().activeProfileID(), b);
    EXPECT_EQ(store().activeProfile()->name, QStringLiteral("B"));
    EXPECT_EQ(store().items(), bItems);
    EXPECT_EQ(store().settings(), bSettings);
    // Leaving a profile writes the live items and settings back into it, so Default now holds the
    // edits made before the switch.
    EXPECT_EQ(profile(defaultID).items, editedItems);
    EXPECT_EQ(profile(defaultID).settings, editedSettings);

    // Activating the active profile, or one that does not exist, changes and saves nothing.
    store().activateProfile(b);
    store().activateProfile(QUuid::createUuid());
    EXPECT_EQ(takeSaves(), 0);
    // Still the five signals from the first switch. Neither of the two calls above emitted
    // anything.
    EXPECT_EQ(m_signals.size(), 5);
}

TEST_F(DockStoreProfilesTest, HidingTheSystemDockStaysAsItWasAcrossSwitches) {
    // Running both values makes sure the setting is kept as it was, and is not just reset to a
    // default.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        DockSettings bSettings;
        // B stores the opposite value, so taking B's value would flip the setting and fail the
        // check.
        bSettings.hideSystemDock = !hidden;
        // Shows that the rest of B's settings do take effect on the switch.
        bSettings.autoHide = true;
        const QUuid b = addProfileB({}, bSettings);
        store().mutateSettings([&](DockSettings& s) { s.hideSystemDock = hidden; });

        store().activateProfile(b);
        EXPECT_EQ(store().settings().hideSystemDock, hidden);
        EXPECT_TRUE(store().settings().autoHide);

        // Goes back to Default and removes B, so the next run of the loop starts again with just
        // one profile.
        store().activateProfile(defaultID);
        store().mutateProfiles([&](QList<DockProfile>& profiles) {
            profiles.removeIf([&](const DockProfile& p) { return p.id == b; });
        });
    }
}

TEST_F(DockStoreProfilesTest, CreatingAProfileStartsFromTheFirstRunItemsOrACopy) {
    store().setItems({appItem("custom"), DockItem::make(DockItem::Kind::trash())});
    store().mutateSettings([](DockSettings& s) { s.iconSize = 64; });
    const QList<DockItem> custom = store().items();

    // With false, the new profile starts from the first-run items. The settings carry over from
    // the live dock, which is why iconSize is still 64 below.
    store().createProfile(QStringLiteral("Work"), QStringLiteral("briefcase.fill"), false);
    const DockProfile work = *store().activeProfile();
    EXPECT_EQ(work.name, QStringLiteral("Work"));
    EXPECT_EQ(work.symbol, QStringLiteral("briefcase.fill"));
    EXPECT_TRUE(work.spaceIDs.isEmpty());
    EXPECT_EQ(profile(defaultID).items, custom);
    EXPECT_NE(store().items(), custom);
    // A clock widget is part of the first-run dock, so finding one shows the custom items were
    // replaced.
    EXPECT_TRUE(store().hasWidget(WidgetKind::clock)); // the first-run dock
    EXPECT_EQ(store().settings().iconSize, 64);

    // With true, the live items are copied, which at this point are Work's. An empty name and
    // symbol are accepted.
    store().createProfile(QString(), QString(), true);
    ASSERT_EQ(store().profiles().size(), 3);
    EXPECT_EQ(store().activeProfile()->name, QString());
    // Copied items keep their ids.
    EXPECT_EQ(store().items(), work.items);
}

TEST_F(DockStoreProfilesTest, DeletingNeverRemovesTheLastProfileAndLeavesTheActiveOneFirst) {
    // Default is the only profile here, so nothing is deleted and nothing is saved.
    store().deleteProfile(defaultID);
    EXPECT_EQ(store().profiles().size(), 1);
    EXPECT_EQ(takeSaves(), 0);

    DockSettings bSettings;
    bSettings.iconSize = 40;
    const QUuid b = addProfileB({appItem("b")}, bSettings);
    store().deleteProfile(QUuid::createUuid());
    // A random id matches no profile, so the list keeps both entries.
    EXPECT_EQ(store().profiles().size(), 2);
    EXPECT_EQ(takeSaves(), 1);

    // Deleting the active profile activates the one that remains, and its settings (iconSize 40)
    // are loaded into the live dock.
    store().deleteProfile(defaultID);
    ASSERT_EQ(store().profiles().size(), 1);
    EXPECT_EQ(store().profiles()[0].id, b);
    EXPECT_EQ(store().activeProfileID(), b);
    EXPECT_EQ(store().settings().iconSize, 40);
}

TEST_F(DockStoreProfilesTest, DeletingNeverEmptiesAListWhoseProfilesShareOneId) {
    // A hand-edited list can hold one id twice; deleting it must neither switch to a profile
    // that is not there nor leave the dock without profiles.
    store().mutateProfiles([](QList<DockProfile>& profiles) { profiles.append(profiles.at(0)); });
    takeSaves();
    // Deleting by id would remove both entries and leave no profile. The store refuses: the count,
    // the active id and the save count all stay as they were.
    store().deleteProfile(defaultID);
    EXPECT_EQ(store().profiles().size(), 2);
    EXPECT_EQ(store().activeProfileID(), defaultID);
    EXPECT_EQ(takeSaves(), 0);
}

TEST_F(DockStoreProfilesTest, RenamingAndSymbols) {
    // An empty name is stored as given. Each call saves once, so two calls make two saves.
    store().renameProfile(defaultID, QString());
    store().setProfileSymbol(defaultID, QStringLiteral("moon.stars.fill"));
    EXPECT_EQ(takeSaves(), 2);
    EXPECT_EQ(profile(defaultID).name, QString());
    EXPECT_EQ(profile(defaultID).symbol, QStringLiteral("moon.stars.fill"));

    // Unknown ids change nothing and save nothing.
    store().renameProfile(QUuid::createUuid(), QStringLiteral("x"));
    store().setProfileSymbol(QUuid::createUuid(), QStringLiteral("x"));
    EXPECT_EQ(takeSaves(), 0);
}

TEST_F(DockStoreProfilesTest, ADesktopIsLinkedToOneProfileAtMost) {
    const QUuid b = addProfileB({}, DockSettings());
    // The fake desktops now report desktop 7 as the current one.
    desktops.setCurrent(7);

    store().assignCurrentSpace(defaultID);
    // Assigning the same desktop twice still stores 7 only once.
    store().assignCurrentSpace(defaultID);
    EXPECT_EQ(profile(defaultID).spaceIDs, QList<qint64>({7}));
    takeSaves();

    // Desktop 7 moves from Default to B. That is one change to unlink it from Default and one to
    // link it to B; the existing comment explains the count of three.
    store().assignCurrentSpace(b);
    // One change per profile to unlink, one to link.
    EXPECT_EQ(takeSaves(), 3);
    EXPECT_TRUE(profile(defaultID).spaceIDs.isEmpty());
    EXPECT_EQ(profile(b).spaceIDs, QList<qint64>({7}));

    desktops.setCurrent(2);
    store().assignCurrentSpace(b);
    desktops.setCurrent(7);
    store().assignCurrentSpace(b);
    // A profile can hold several desktops, kept in the order they were assigned.
    EXPECT_EQ(profile(b).spaceIDs, QList<qint64>({2, 7}));

    // A profile that does not exist still takes the desktop away from every other one.
    store().assignCurrentSpace(QUuid::createUuid());
    // The unknown id gets no link, but 7 is still taken from B, leaving only 2.
    EXPECT_EQ(profile(b).spaceIDs, QList<qint64>({2}));

    store().clearSpaces(b);
    EXPECT_TRUE(profile(b).spaceIDs.isEmpty());
}

TEST_F(DockStoreProfilesTest, NoDesktopIdMeansNoLink) {
    // No id, the id 0, and one past the qint64 maximum, which cannot be stored as a qint64 desktop
    // id.
    const std::optional<std::uint64_t> unusable[] = {std::nullopt, 0,
                                                     std::uint64_t(std::numeric_limits<qint64>::max()) + 1};
    for (const auto& id : unusable) {
        desktops.setCurrent(id);
        store().assignCurrentSpace(defaultID);
        EXPECT_TRUE(profile(defaultID).spaceIDs.isEmpty());
    }
    // No link was added and nothing was saved for any of the three values.
    EXPECT_EQ(takeSaves(), 0);
}

TEST_F(DockStoreProfilesTest, CurrentSpaceComesFromTheDesktops) {
    desktops.setCurrent(3);
    EXPECT_TRUE(store().spacesAvailable());
    // The id comes straight from the fake desktops.
    EXPECT_EQ(store().currentSpaceID(), 3u);
    desktops.setCurrent(0);
    // An id of 0 counts as no desktop, while currentSpaceIDOrZero still reports 0.
    EXPECT_FALSE(store().currentSpaceID());
    EXPECT_EQ(store().currentSpaceIDOrZero(), 0u);
    desktops.setCurrent(3);
    desktops.setAvailable(false);
    EXPECT_FALSE(store().spacesAvailable());
    // When desktops are not available, no id is reported even though 3 is set.
    EXPECT_FALSE(store().currentSpaceID());
}

TEST_F(DockStoreProfilesTest, SwitchingByDesktop) {
    const QUuid b = addProfileB({appItem("b")}, DockSettings());
    store().mutateProfiles([&](QList<DockProfile>& profiles) {
        // Default is linked to desktop 1, and B to -3 and 4.
        profiles[0].spaceIDs = {1};
        profiles[1].spaceIDs = {-3, 4};
    });

    // Automatic switching is off by default, so a linked desktop changes nothing.
    store().switchProfile(4);
    EXPECT_EQ(store().activeProfileID(), defaultID) << "automatic switching is off";

    store().setAutoSwitchProfilesBySpace(true);
    // Drops the save caused by turning switching on, so the zero below counts only the switches.
    takeSaves();
    // Desktop 9 is linked to no profile, and desktop 1 is Default's, which is already active.
    store().switchProfile(9);
    store().switchProfile(1);
    // A stored link of -3 is no desktop, and a desktop id beyond the stored range is none.
    store().switchProfile(std::uint64_t(-3));
    EXPECT_EQ(store().activeProfileID(), defaultID);
    EXPECT_EQ(takeSaves(), 0);

    // Desktop 4 is linked to B, so B becomes active and its items become the live items.
    store().switchProfile(4);
    EXPECT_EQ(store().activeProfileID(), b);
    EXPECT_EQ(store().items(), QList<DockItem>({profile(b).items}));
}

TEST_F(DockStoreProfilesTest, ADockThatBelongsToNoProfileIsKeptBeforeASwitch) {
    const QUuid b = addProfileB({appItem("b")}, DockSettings());
    store().setItems({appItem("unsaved")});
    store().mutateSettings([](DockSettings& s) { s.iconSize = 33; });
    const QList<DockItem> unsavedItems = store().items();
    const DockSettings unsavedSettings = store().settings();
    // Points the active id at no profile, so the live dock belongs to no profile.
    store().setActiveProfileID(QUuid::createUuid());

    EXPECT_FALSE(store().activeProfile());
    takeSaves();
    // With no matching profile there is nothing to sync into, so nothing is saved.
    store().syncActiveProfile();
    EXPECT_EQ(takeSaves(), 0);

    // Before switching, the store keeps the unsaved dock as a new profile named "Recovered", added
    // at the end of the list after Default and B.
    store().activateProfile(b);
    EXPECT_EQ(store().activeProfileID(), b);
    ASSERT_EQ(store().profiles().size(), 3);
    const DockProfile& recovered = store().profiles()[2];
    EXPECT_EQ(recovered.name, QStringLiteral("Recovered"));
    EXPECT_EQ(recovered.items, unsavedItems);
    EXPECT_EQ(recovered.settings, unsavedSettings);
    EXPECT_EQ(profile(defaultID).items, store().profiles()[0].items);
}

TEST_F(DockStoreProfilesTest, ADockThatBelongsToNoProfileIsKeptBeforeCreatingOne) {
    store().setItems({appItem("unsaved")});
    const QList<DockItem> unsavedItems = store().items();
    // A nullopt active id also counts as a dock that belongs to no profile.
    store().setActiveProfileID(std::nullopt);

    store().createProfile(QStringLiteral("New"), QStringLiteral("sparkles"), false);
    // The list becomes Default, then Recovered, then New, so the unsaved items are kept before the
    // new profile is added.
    ASSERT_EQ(store().profiles().size(), 3);
    EXPECT_EQ(store().profiles()[1].name, QStringLiteral("Recovered"));
    EXPECT_EQ(store().profiles()[1].items, unsavedItems);
    EXPECT_EQ(store().activeProfile()->name, QStringLiteral("New"));
}
