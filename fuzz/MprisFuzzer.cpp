// A media player's answer to Properties.GetAll: any shape, any types in Metadata. Whatever is
// read is text of the expected kind, and a track is reported only with a playback status.
#include "platform/linux/dbus/MprisPlayers.h"

#include "support/DBusPeer.h"
#include "support/DBusValues.h"
#include "support/FuzzEnvironment.h"

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::FuzzInput input(data, size);
    fuzz::DBusValues values(input, {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing"),
                                    QStringLiteral("Metadata"), QStringLiteral("xesam:title"),
                                    QStringLiteral("xesam:artist"), QStringLiteral("xesam:album"),
                                    QStringLiteral("mpris:artUrl"), QStringLiteral("file:///tmp/a.png")});
    QVariantList arguments;
    switch (input.byte() % 4) {
    case 0:
        arguments << values.value();
        break;
    case 1:
        arguments << values.properties() << values.value();
        break;
    default:
        arguments << values.properties();
        break;
    }
    const auto reply = fuzz::DBusPeer::shared().reply(arguments);
    if (!reply)
        return 0;
    const auto state = platform::MprisPlayers::stateFromReply(*reply);
    if (state && state->playbackStatus.isEmpty())
        std::abort();
    if (state && !state->hasTrack && (!state->title.isEmpty() || !state->artists.isEmpty()))
        std::abort();
    return 0;
}
