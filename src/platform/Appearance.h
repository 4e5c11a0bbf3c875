#pragma once

#include <QObject>

namespace orvik::platform {

// The desktop's light or dark appearance.
class Appearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Appearance() override = default;

    // Whether the appearance is dark now; false when the desktop does not say.
    virtual bool isDark() = 0;

signals:
    // The desktop announced a change of its appearance (read the new one with isDark()).
    void changed();
};

} // namespace orvik::platform
