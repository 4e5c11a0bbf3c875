// The saved themes ("dock.themes.v1"): a JSON list of themes with their settings and colours.
#include "model/DockTheme.h"

#include "support/FuzzEnvironment.h"
#include "support/RecordRoundTrip.h"

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::checkRoundTrip(data, size, DockTheme::listFromJson, DockTheme::listToJson);
    return 0;
}
