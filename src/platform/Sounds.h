#pragma once

#include <QString>
#include <QStringList>

namespace orvik::platform {

// Short event sounds and the beep. Callers name sounds the way the dock speaks of them
// ("Pop", "Glass", "drag to trash", "empty trash", "poof item off dock"); the backend maps
// those names to the desktop's sound theme. A name it does not know plays nothing.
class Sounds {
public:
    virtual ~Sounds() = default;

    virtual void play(const QString& name) = 0;
    // The alert sound for an action that could not be done.
    virtual void beep() = 0;

    // The freedesktop sound-theme event ids for a sound name, most fitting first (the theme
    // in use may lack the first); empty for an unknown name.
    static QStringList themeEventIds(const QString& name);
};

} // namespace orvik::platform
