// The stored settings ("dock.settings.v1"): an object merged over the defaults, so that keys of
// other versions, missing keys and wrong types each fall back on their own.
#include "model/DockSettings.h"

#include "support/FuzzEnvironment.h"
#include "support/RecordRoundTrip.h"

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::checkRoundTrip(data, size, DockSettings::fromJsonMergedOverDefaults,
                         [](const DockSettings& settings) { return settings.toJson(); });
    // The strict reading, as the theme records use it.
    fuzz::checkRoundTrip(data, size, DockSettings::fromJson,
                         [](const DockSettings& settings) { return settings.toJson(); });
    return 0;
}
