#pragma once

#include "platform/Sounds.h"

struct ca_context;

namespace orvik::platform {

// Event sounds from the desktop's sound theme through libcanberra, and the display's bell.
class CanberraSounds final : public Sounds {
public:
    CanberraSounds();
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    static CanberraSounds& shared();

    // Plays the first theme event of `name` that the theme has; plays nothing for unknown
    // names, missing sounds or when no sound device can be opened. Returns without waiting for
    // the sound to end.
    void play(const QString& name) override;
    void beep() override;

private:
    ca_context* m_context = nullptr;
};

} // namespace orvik::platform
