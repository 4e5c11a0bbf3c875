#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace orvik::platform {

// Plain HTTP GET requests for the widgets' web services and artwork. Requests never block the
// caller: the answer arrives later on the GUI thread.
class HttpFetcher {
public:
    // Bounds on one request; a request that passes either counts as failed.
    struct Limits {
        // From the start of the request to the last byte of the body.
        int timeoutMs = 15000;
        // The largest body taken; a larger one is abandoned as soon as it is seen to be larger.
        qint64 maximumBytes = 8 * 1024 * 1024;
    };

    // The body of a successful answer (status 2xx), or nothing for any failure.
    using Done = std::function<void(std::optional<QByteArray> body)>;

    virtual ~HttpFetcher() = default;

    // Starts a GET of `url` and calls `done` exactly once, on the GUI thread and never before
    // this call has returned. Only http and https addresses are fetched; any other fails. When
    // `context` is destroyed first, the request is abandoned and `done` is never called.
    virtual void get(const QUrl& url, const Limits& limits, const QObject* context, Done done) = 0;
};

} // namespace orvik::platform
