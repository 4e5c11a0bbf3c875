#pragma once

#include "platform/Sounds.h"
#include "platform/LoadedLibrary.h"

#include <cstdint>

struct ca_context;

namespace orvik::platform {

// Event sounds from the desktop's sound theme through libcanberra, and the display's bell.
// libcanberra (with its codecs) is opened when the first sound plays, not at start-up: most
// starts play none before the dock is on screen, many play none at all.
class CanberraSounds final : public Sounds {
public:
    // `library` names the libcanberra to open; without it, or lacking a function, no sound plays.
    explicit CanberraSounds(QByteArray library = QByteArrayLiteral("libcanberra.so.0"));
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    static CanberraSounds& shared();

    // Plays the first theme event of `name` that the theme has; plays nothing for unknown
    // names, missing sounds, a missing libcanberra or when no sound device can be opened.
    // Returns without waiting for the sound to end. What the sound libraries would print goes
    // nowhere; a sound that cannot play is said once, in orvik.platform's information.
    void play(const QString& name) override;
    void beep() override;

    // Whether sounds can be played: libcanberra was opened with every function needed and gave
    // a context. False until the first sound is asked for.
    bool canPlay() const { return m_context != nullptr; }

private:
    using Play = int(ca_context*, std::uint32_t, ...);
    using Destroy = int(ca_context*);
    using ErrorText = const char*(int);

    // The context, made on first use; null when libcanberra cannot give one.
    ca_context* context();

    LoadedLibrary m_library;
    // The ALSA library libcanberra's ALSA driver loads, to keep its complaints off standard error.
    LoadedLibrary m_alsa{QByteArrayLiteral("libasound.so.2")};
    bool m_saidNoSound = false;
    ca_context* m_context = nullptr;
    bool m_triedContext = false;
    Play* m_play = nullptr;
    Destroy* m_destroy = nullptr;
    ErrorText* m_errorText = nullptr;
};

} // namespace orvik::platform
