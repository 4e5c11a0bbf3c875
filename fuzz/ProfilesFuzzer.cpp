// The profiles ("dock.profiles.v1"): each with its own items and settings, read as the current
// ones are.
#include "model/DockProfile.h"

#include "support/FuzzEnvironment.h"
#include "support/RecordRoundTrip.h"

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::checkRoundTrip(data, size, DockProfile::listFromJson, DockProfile::listToJson);
    return 0;
}
