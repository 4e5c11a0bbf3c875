#pragma once

namespace orvik::platform {
class HttpFetcher;
}

// The one function of the HTTP module (orvik-http.so), which holds the fetcher over Qt Network:
// a new fetcher, owned by the caller. The program finds it by name once it opens the module, so
// a dock that fetches nothing never loads Qt Network and the libraries it brings.
extern "C" orvik::platform::HttpFetcher* orvik_new_http_fetcher();

namespace orvik::platform {
inline constexpr char httpModuleEntryName[] = "orvik_new_http_fetcher";
}
