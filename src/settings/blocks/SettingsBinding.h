#pragma once

#include "model/DockSettings.h"
#include "model/DockStore.h"

#include <utility>

namespace orvik {

// Two-way bindings of one field of the store's settings, for the rows of a page: the getter
// reads the field, the setter assigns the whole changed settings back, so the store compares,
// publishes a real change and saves in either case.
template <typename T> auto settingsGetter(DockStore& store, T DockSettings::*field)
{
    return [&store, field] { return store.settings().*field; };
}

template <typename T> auto settingsSetter(DockStore& store, T DockSettings::*field)
{
    return [&store, field](const T& value) {
        DockSettings settings = store.settings();
        settings.*field = value;
        store.setSettings(std::move(settings));
    };
}

} // namespace orvik
