#pragma once

#include "platform/HttpFetcher.h"

#include <memory>

class QNetworkAccessManager;

namespace orvik::platform {

// HTTP through Qt Network. Each request is bounded twice: by the total time of its limits and by
// a silence of that length, and its body is dropped the moment it grows past the size limit, so
// a server that never answers or sends without end costs one timer and no memory.
class NetworkHttpFetcher final : public HttpFetcher {
public:
    NetworkHttpFetcher();
    ~NetworkHttpFetcher() override;

    void get(const QUrl& url, const Limits& limits, const QObject* context, Done done) override;

private:
    // Made at the first request: a dock that fetches nothing never starts Qt's network access.
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace orvik::platform
