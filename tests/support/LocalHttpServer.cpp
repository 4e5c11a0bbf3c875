#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace orvik::test {

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!buffer->contains("\r\n\r\n") || socket->property("served").toBool())
                    return;
                socket->setProperty("served", true);
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QUrl target = url(QString::fromLatin1(requestLine.value(1)));
                m_requests.append(target);
                const auto route = m_routes.constFind(target.path());
                if (route == m_routes.constEnd()) {
                    Response missing;
                    missing.status = 404;
                    missing.body = "{}";
                    answer(socket, missing);
                    return;
                }
                const Response response = *route;
                if (response.neverAnswer)
                    return;
                if (response.delayMs > 0) {
                    QTimer::singleShot(response.delayMs, socket,
                                       [this, socket, response] { answer(socket, response); });
                    return;
                }
                answer(socket, response);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::route(const QString& path, const Response& response)
{
    m_routes.insert(path, response);
}

int LocalHttpServer::requestCount(const QString& path) const
{
    int count = 0;
    for (const QUrl& request : m_requests) {
        if (request.path() == path)
            ++count;
    }
    return count;
}

void LocalHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                      " Status\r\nContent-Type: " + response.contentType + "\r\nConnection: close\r\n";
    if (response.streamBytes > 0) {
        socket->write(head + "\r\n");
        stream(socket, response.streamBytes);
        return;
    }
    const qint64 length = response.declaredLength > 0 ? response.declaredLength : response.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    socket->write(head + response.body);
    socket->disconnectFromHost();
}

void LocalHttpServer::stream(QTcpSocket* socket, qint64 remaining)
{
    // A block at a time, the next one only once the last has left, so the test process never
    // holds the whole endless body.
    constexpr qint64 block = 256 * 1024;
    if (remaining <= 0 || socket->state() != QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
        return;
    }
    const qint64 size = std::min(block, remaining);
    socket->write(QByteArray(size, 'x'));
    m_streamed += size;
    auto next = std::make_shared<QMetaObject::Connection>();
    *next = connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, remaining, size, next] {
        if (socket->bytesToWrite() > 0)
            return;
        disconnect(*next);
        stream(socket, remaining - size);
    });
}

} // namespace orvik::test
