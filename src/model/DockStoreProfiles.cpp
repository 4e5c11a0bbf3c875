// The store's profiles and their links to desktops.
#include "model/DockStore.h"
#include "platform/Desktops.h"

#include <algorithm>
#include <limits>

namespace orvik {

namespace {

qsizetype indexOfProfile(const QList<DockProfile>& profiles, QUuid id) {
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (profiles[i].id == id)
            return i;
    }
    return -1;
}

// Desktop ids are unsigned; the stored links are signed. An id that does not fit is never
// stored and matches nothing, and a negative stored link matches no desktop.
bool linksDesktop(qint64 link, std::uint64_t desktopID) {
    return link >= 0 && static_cast<std::uint64_t>(link) == desktopID;
}

} // namespace

std::optional<DockProfile> DockStore::activeProfile() const {
    if (!m_activeProfileID)
        return std::nullopt;
    const qsizetype index = indexOfProfile(m_profiles, *m_activeProfileID);
    if (index < 0)
        return std::nullopt;
    return m_profiles[index];
}

void DockStore::syncActiveProfile() {
    if (!m_activeProfileID)
        return;
    const qsizetype index = indexOfProfile(m_profiles, *m_activeProfileID);
    if (index < 0)
        return;
    const QList<DockItem> items = m_items;
    const DockSettings settings = m_settings;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].items = items; });
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].settings = settings; });
}

void DockStore::recoverDanglingActiveProfile() {
    if (activeProfile())
        return;
    // The current dock belongs to no profile (its id was lost); keep it as a profile of its own
    // before it is replaced, and make that the profile being left.
    DockProfile recovered{
        QUuid::createUuid(), recoveredProfileName, QStringLiteral("dock.rectangle"), m_items, m_settings, {}};
    const QUuid id = recovered.id;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles.append(std::move(recovered)); });
    setActiveProfileID(id);
}

void DockStore::activateProfile(QUuid id) {
    if (m_activeProfileID == id)
        return;
    const qsizetype index = indexOfProfile(m_profiles, id);
    if (index < 0)
        return;
    const DockProfile target = m_profiles[index];

    recoverDanglingActiveProfile();
    syncActiveProfile();

    // Hiding the system dock is one choice for the whole desktop, not per profile.
    const bool hideSystemDock = m_settings.hideSystemDock;
    DockSettings settings = target.settings;
    settings.hideSystemDock = hideSystemDock;

    setActiveProfileID(id);
    setItems(target.items);
    setSettings(std::move(settings));
}

void DockStore::createProfile(const QString& name, const QString& symbol, bool copyCurrentItems) {
    recoverDanglingActiveProfile();
    syncActiveProfile();

    DockProfile profile{QUuid::createUuid(), name, symbol, copyCurrentItems ? m_items : defaultItems(),
                        m_settings,          {}};
    const QUuid id = profile.id;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles.append(std::move(profile)); });
    activateProfile(id);
}

void DockStore::deleteProfile(QUuid id) {
    if (m_profiles.size() < 2)
        return;
    const auto other = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                    [&](const DockProfile& profile) { return profile.id != id; });
    // Stored profiles that all carry this id (a hand-edited or damaged list) would all go,
    // leaving none to switch to.
    if (other == m_profiles.cend())
        return;
    if (m_activeProfileID == id)
        activateProfile(other->id);
    mutateProfiles([&](QList<DockProfile>& profiles) {
        profiles.removeIf([&](const DockProfile& profile) { return profile.id == id; });
    });
}

void DockStore::renameProfile(QUuid id, QString name) {
    const qsizetype index = indexOfProfile(m_profiles, id);
    if (index < 0)
        return;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].name = name; });
}

void DockStore::setProfileSymbol(QUuid id, QString symbol) {
    const qsizetype index = indexOfProfile(m_profiles, id);
    if (index < 0)
        return;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].symbol = symbol; });
}

void DockStore::assignCurrentSpace(QUuid profileID) {
    const std::optional<std::uint64_t> desktop = currentSpaceID();
    if (!desktop || *desktop > std::uint64_t(std::numeric_limits<qint64>::max()))
        return;
    const qint64 link = static_cast<qint64>(*desktop);

    // A desktop is linked to one profile at most.
    for (qsizetype i = 0; i < m_profiles.size(); ++i)
        mutateProfiles([&](QList<DockProfile>& profiles) { profiles[i].spaceIDs.removeAll(link); });

    const qsizetype index = indexOfProfile(m_profiles, profileID);
    if (index < 0)
        return;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].spaceIDs.append(link); });
}

void DockStore::clearSpaces(QUuid profileID) {
    const qsizetype index = indexOfProfile(m_profiles, profileID);
    if (index < 0)
        return;
    mutateProfiles([&](QList<DockProfile>& profiles) { profiles[index].spaceIDs.clear(); });
}

void DockStore::switchProfile(std::uint64_t desktopID) {
    if (!m_autoSwitchProfilesBySpace)
        return;
    const auto linked = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const DockProfile& profile) {
        return std::any_of(profile.spaceIDs.cbegin(), profile.spaceIDs.cend(),
                           [&](qint64 link) { return linksDesktop(link, desktopID); });
    });
    if (linked != m_profiles.cend())
        activateProfile(linked->id);
}

std::optional<std::uint64_t> DockStore::currentSpaceID() const {
    if (!m_services.desktops)
        return std::nullopt;
    const std::optional<std::uint64_t> id = m_services.desktops->currentDesktopID();
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

bool DockStore::spacesAvailable() const {
    return m_services.desktops && m_services.desktops->isAvailable();
}

} // namespace orvik
