/*
 * Runs one Qt Network GET per call around a shared Transfer that the reply's handlers read and
 * write. A one-shot timer and the Content-Length and readyRead checks mark it failed and abort.
 * The context's destruction marks it abandoned. The finished handler turns it into the body or
 * into nothing. The reply deletes itself once finished, and its timer and connections go with it.
 */
#include "platform/linux/network/module/NetworkHttpFetcher.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace orvik::platform {
namespace {

// Shared by every handler of one reply; it lives as long as the last of them.
struct Transfer {
    QByteArray body;
    bool failed = false;
    // The requester is being destroyed: its handler must not run, not even for the abort.
    bool abandoned = false;
};

} // namespace

NetworkHttpFetcher::NetworkHttpFetcher() = default;
NetworkHttpFetcher::~NetworkHttpFetcher() = default;

void NetworkHttpFetcher::get(const QUrl& url, const Limits& limits, const QObject* context, Done done)
{
    const QString scheme = url.scheme().toLower();
    // Anything but an http or https URL with a host is refused without a request and answered
    // later through the context's event loop.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        QMetaObject::invokeMethod(
            const_cast<QObject*>(context), [done = std::move(done)] { done(std::nullopt); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(limits.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = m_manager->get(request);

    auto transfer = std::make_shared<Transfer>();
    const qint64 maximumBytes = limits.maximumBytes;
    // Clearing the body frees what was read at once. The abort still ends in finished, which then
    // reports nothing because `failed` is set.
    auto abandon = [reply, transfer] {
        transfer->failed = true;
        transfer->body.clear();
        reply->abort();
    };

    // The silence time-out of the request does not stop a server that sends a byte now and then.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, abandon);
    deadline->start(limits.timeoutMs);

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumBytes, abandon] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumBytes)
            abandon();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, maximumBytes, abandon] {
        if (transfer->failed)
            return;
        // At most one byte past the limit is read. With a 1000-byte limit and 600 bytes held, up
        // to 401 more are read, and 1001 bytes trip the abort.
        transfer->body += reply->read(maximumBytes + 1 - transfer->body.size());
        if (transfer->body.size() > maximumBytes)
            abandon();
    });
    // The context going away abandons the request; its answer then reaches nobody.
    QObject::connect(context, &QObject::destroyed, reply, [transfer, abandon] {
        transfer->abandoned = true;
        abandon();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { reply->deleteLater(); });
    QObject::connect(
        reply, &QNetworkReply::finished, context, [reply, transfer, maximumBytes, done = std::move(done)] {
            if (transfer->abandoned)
                return;
            if (!transfer->failed && reply->error() == QNetworkReply::NoError) {
                // This reads what the last readyRead left. The same one-byte margin tells an
                // oversized tail from one that fits.
                transfer->body += reply->read(maximumBytes + 1 - transfer->body.size());
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Only a 2xx status with a body within the limit counts as an answer; by this
                // point the redirects allowed above have been followed.
                if (transfer->body.size() <= maximumBytes && status >= 200 && status < 300) {
                    done(std::move(transfer->body));
                    return;
                }
            }
            done(std::nullopt);
        });
}

} // namespace orvik::platform
