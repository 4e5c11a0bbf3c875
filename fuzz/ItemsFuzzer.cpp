// The stored dock items ("dock.items.v1"): a JSON list of tagged unions.
#include "model/DockItem.h"

#include "support/FuzzEnvironment.h"
#include "support/RecordRoundTrip.h"

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::checkRoundTrip(data, size, DockItem::listFromJson, DockItem::listToJson);
    return 0;
}
