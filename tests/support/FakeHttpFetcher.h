#pragma once

#include "platform/HttpFetcher.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace orvik::test {

// Records requests and answers them only when the test says so.
class FakeHttpFetcher : public platform::HttpFetcher {
public:
    struct Request {
        QUrl url;
        Limits limits;
        QPointer<const QObject> context;
        Done done;
    };

    void get(const QUrl& url, const Limits& limits, const QObject* context, Done done) override
    {
        m_requests.append({url, limits, context, std::move(done)});
    }

    QList<Request>& requests() { return m_requests; }
    // Answers the oldest open request with `body` (nothing: a failure) and forgets it.
    void answerNext(std::optional<QByteArray> body)
    {
        Request request = m_requests.takeFirst();
        if (request.context)
            request.done(std::move(body));
    }

private:
    QList<Request> m_requests;
};

} // namespace orvik::test
