#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace orvik::platform {

// The desktop's light or dark appearance.
class Appearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Appearance() override = default;

    // Reads which appearance the desktop asks for without blocking, and calls `done` once, on
    // the GUI thread, with the answer: dark (true), light (false), or nothing where the desktop
    // states no preference or has no such setting; at once or later, never once the object is
    // gone.
    virtual void readPreference(std::function<void(std::optional<bool> dark)> done) = 0;

    // Reads whether the appearance is dark, as readPreference() does; no preference is light.
    void readDark(std::function<void(bool dark)> done)
    {
        readPreference([done = std::move(done)](std::optional<bool> dark) { done(dark.value_or(false)); });
    }

signals:
    // The desktop announced a change of its appearance (read the new one with readDark()).
    void changed();
};

} // namespace orvik::platform
