#pragma once

#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "FakeFilePanels.h"
#include "FakeRandomSource.h"
#include "TempHomeTest.h"

#include <QObject>

#include <memory>

namespace orvik::test {

// A store over fresh defaults in a temporary home, with fakes for everything it reaches, and
// a count of its saves.
class StoreFixture : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        // Every save writes the automatic-switching flag last; replacing it with a marker after
        // each write makes the next save write it again, so each save is seen once.
        QObject::connect(m_defaults.get(), &platform::Defaults::changed, m_defaults.get(),
                         [this](const QString& domain, const QString& key) {
                             if (m_marking || domain != platform::Defaults::appDomain ||
                                 key != DockStore::autoSwitchProfilesKey)
                                 return;
                             ++m_saves;
                             m_marking = true;
                             m_defaults->set(key, QStringLiteral("marker"));
                             m_marking = false;
                         });
    }

    void TearDown() override {
        m_store.reset();
        m_defaults.reset();
        TempHomeTest::TearDown();
    }

    platform::Defaults& defaults() { return *m_defaults; }

    DockStore::Services services() {
        DockStore::Services services;
        services.defaults = m_defaults.get();
        services.apps = &apps;
        services.clock = &clock;
        services.random = &random;
        services.desktops = &desktops;
        services.filePanels = &panels;
        services.downloadsFolder = homePath() + QStringLiteral("/Downloads");
        services.iconsFolder = dataHome() + QStringLiteral("/Orvik/Icons");
        return services;
    }

    // The store, created on first use over the defaults as they are then. Dropped app paths are
    // taken as they are unless a test sets another normalizer.
    DockStore& store() {
        if (!m_store) {
            m_store = std::make_unique<DockStore>(services());
            m_store->setBeep([this] { ++beeps; });
            m_store->setAppPathNormalizer([](const QString& path) { return path; });
            m_saves = 0;
        }
        return *m_store;
    }

    // Saves since the store was made or since the last call.
    int takeSaves() {
        const int saves = m_saves;
        m_saves = 0;
        return saves;
    }

    FakeAppResolver apps;
    FakeClock clock;
    FakeRandomSource random;
    FakeDesktops desktops;
    FakeFilePanels panels;
    int beeps = 0;

private:
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<DockStore> m_store;
    int m_saves = 0;
    bool m_marking = false;
};

} // namespace orvik::test
