#pragma once

#include "model/DockSettings.h"
#include "model/DockTheme.h"

#include <QString>
#include <QUuid>

namespace orvik {

// Copies the theme's 17 appearance fields into `settings`; every other field keeps its value.
void applyTheme(const DockTheme& theme, DockSettings& settings);

// A theme holding the 17 appearance fields of `settings`.
DockTheme themeFromSettings(const QUuid& id, const QString& name, const DockSettings& settings);

} // namespace orvik
