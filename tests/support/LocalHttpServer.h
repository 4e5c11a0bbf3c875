#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace orvik::test {

// A small HTTP server on 127.0.0.1 for tests: answers GET requests by path with what the test
// set, records every request, and can misbehave on purpose (never answer, answer late, send an
// endless body).
class LocalHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Answer only after this long.
        int delayMs = 0;
        // Accept the request and never answer.
        bool neverAnswer = false;
        // Instead of `body`, send this many bytes of filler without a length, until the client
        // gives up.
        qint64 streamBytes = 0;
        // Announce a body of this length (and send only `body`), when not 0.
        qint64 declaredLength = 0;
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    // Listens on a free port of 127.0.0.1.
    bool listen();
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    // Answers requests of `path` (the query is not part of it) with `response`; paths without a
    // route get 404.
    void route(const QString& path, const Response& response);

    // Every request so far, with its query.
    const QList<QUrl>& requests() const { return m_requests; }
    int requestCount(const QString& path) const;
    // How many filler bytes streamed answers have sent.
    qint64 streamedBytes() const { return m_streamed; }

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void stream(QTcpSocket* socket, qint64 remaining);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QList<QUrl> m_requests;
    qint64 m_streamed = 0;
};

} // namespace orvik::test
