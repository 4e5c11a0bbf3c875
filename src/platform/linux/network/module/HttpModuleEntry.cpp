/*
 * Exports the module's entry: each call makes a new Qt Network fetcher that the caller owns.
 */
#include "platform/linux/network/HttpModuleEntry.h"

#include "platform/linux/network/module/NetworkHttpFetcher.h"

extern "C" __attribute__((visibility("default"))) orvik::platform::HttpFetcher* orvik_new_http_fetcher()
{
    return new orvik::platform::NetworkHttpFetcher();
}
