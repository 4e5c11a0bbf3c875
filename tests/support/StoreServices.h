#pragma once

#include "model/DockStore.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "FakeFilePanels.h"
#include "FakeRandomSource.h"

namespace orvik::test {

// What a store reaches outside its defaults, as fakes: no test or fuzzed input may start an app,
// open a panel or look at the real desktop through the store.
struct StoreServices {
    test::FakeAppResolver apps;
    test::FakeClock clock;
    test::FakeRandomSource random;
    test::FakeDesktops desktops;
    test::FakeFilePanels panels;

    // The services over `defaults`, with the downloads and icons folders inside `home`.
    DockStore::Services over(platform::Defaults& defaults, const QString& home)
    {
        DockStore::Services services;
        services.defaults = &defaults;
        services.apps = &apps;
        services.clock = &clock;
        services.random = &random;
        services.desktops = &desktops;
        services.filePanels = &panels;
        services.downloadsFolder = home + QStringLiteral("/Downloads");
        services.iconsFolder = home + QStringLiteral("/data/Orvik/Icons");
        return services;
    }
};

} // namespace orvik::test
