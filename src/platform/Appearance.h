#pragma once

#include <QObject>

#include <functional>

namespace orvik::platform {

// The desktop's light or dark appearance.
class Appearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Appearance() override = default;

    // Reads whether the appearance is dark without blocking, and calls `done` once, on the GUI
    // thread, with the answer (false when the desktop does not say); at once or later, never
    // once the object is gone.
    virtual void readDark(std::function<void(bool dark)> done) = 0;

signals:
    // The desktop announced a change of its appearance (read the new one with readDark()).
    void changed();
};

} // namespace orvik::platform
