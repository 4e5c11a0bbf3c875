// A file worker that misbehaves once, for the tests of how the dock meets one: the first start
// that finds the file ORVIK_HOSTILE_WORKER_ONCE names takes it away and answers the first request
// (a folder listing) as ORVIK_HOSTILE_WORKER says, having written its process id beside that
// file ("<file>.pid"); every other start is the real file worker.
//   unasked   answers a request id never sent
//   twice     answers the request, then answers it again
//   wrongKind answers with what another request would be answered with (kinds by path)
//   tooMany   answers with one name more than the listing's limit
//   huge      answers with 3 million names, a 60 MB frame
//   garbage   answers with a frame of bytes that are no CBOR
//   flood     sends answers to ids never sent, as fast as the dock takes them, for ever
// Whatever it sent, it then reads on until its input closes.
#include "platform/linux/filework/FileWorker.h"
#include "platform/linux/filework/FileWorkerProtocol.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QtEndian>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

using orvik::platform::FileWorkerProtocol;

namespace {

bool writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QCborMap listingAnswer(qint64 id, const QStringList& names)
{
    return QCborMap{{QStringLiteral("id"), id},
                    {QStringLiteral("result"),
                     QCborMap{{QStringLiteral("listings"), QCborArray{QCborArray::fromStringList(names)}},
                              {QStringLiteral("kinds"), QCborMap()}}}};
}

QStringList names(int count, int width)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("f%1.txt").arg(i, width, 10, QLatin1Char('0')));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray once = qgetenv("ORVIK_HOSTILE_WORKER_ONCE");
    if (once.isEmpty() || ::unlink(once.constData()) != 0)
        return orvik::platform::FileWorker::run(argc, argv);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QFile pid(QFile::decodeName(once) + QStringLiteral(".pid"));
    if (!pid.open(QIODevice::WriteOnly) || pid.write(QByteArray::number(::getpid())) <= 0)
        return 1;
    pid.close();

    const QByteArray mode = qgetenv("ORVIK_HOSTILE_WORKER");
    // Made before the request comes, so that it is sent at once: the listing of 3 million names
    // of 19 letters, as CBOR.
    QByteArray hugeListing;
    if (mode == "huge") {
        constexpr int count = 3000000;
        hugeListing.reserve(5 + qsizetype(count) * 20);
        hugeListing.append('\x9a');
        char counted[4];
        qToBigEndian<quint32>(count, counted);
        hugeListing.append(counted, 4);
        // Each a text string of 19 bytes: its head, then the name.
        char name[21] = {char(0x60 + 19)};
        for (int i = 0; i < count; ++i) {
            std::snprintf(name + 1, sizeof name - 1, "f%014d.txt", i);
            hugeListing.append(name, 20);
        }
    }

    // The first request: a length field and that many bytes of CBOR.
    QByteArray received;
    char buffer[65536];
    while (received.size() < 4 || received.size() < 4 + qFromLittleEndian<quint32>(received.constData())) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            return 0;
        received.append(buffer, got);
    }
    const QCborMap request =
        QCborValue::fromCbor(received.mid(4, qFromLittleEndian<quint32>(received.constData()))).toMap();
    const qint64 id = request[QStringLiteral("id")].toInteger();
    const int limit = int(request[QStringLiteral("limit")].toInteger());
    const QString folder = request[QStringLiteral("folder")].toString();
    if (mode == "unasked") {
        writeAll(FileWorkerProtocol::frame(listingAnswer(id + 1000, {QStringLiteral("a.txt")})));
    } else if (mode == "twice") {
        const QByteArray answer = FileWorkerProtocol::frame(listingAnswer(id, {QStringLiteral("a.txt")}));
        writeAll(answer + answer);
    } else if (mode == "wrongKind") {
        const QCborMap kind{{QStringLiteral("exists"), true},
                            {QStringLiteral("folder"), false},
                            {QStringLiteral("type"), QStringLiteral("text/plain")}};
        writeAll(FileWorkerProtocol::frame(
            QCborMap{{QStringLiteral("id"), id},
                     {QStringLiteral("result"), QCborMap{{folder + QStringLiteral("/a.txt"), kind}}}}));
    } else if (mode == "tooMany") {
        writeAll(FileWorkerProtocol::frame(listingAnswer(id, names(limit + 1, 3))));
    } else if (mode == "huge") {
        // {"id": id, "result": {"listings": [hugeListing], "kinds": {}}}
        const QByteArray body = "\xa2" + QCborValue(QStringLiteral("id")).toCbor() + QCborValue(id).toCbor() +
                                QCborValue(QStringLiteral("result")).toCbor() + "\xa2" +
                                QCborValue(QStringLiteral("listings")).toCbor() + "\x81" + hugeListing +
                                QCborValue(QStringLiteral("kinds")).toCbor() + "\xa0";
        QByteArray length(4, '\0');
        qToLittleEndian<quint32>(quint32(body.size()), length.data());
        writeAll(length + body);
    } else if (mode == "garbage") {
        writeAll(QByteArray("\x10\0\0\0", 4) + QByteArray(16, '\xff'));
    } else if (mode == "flood") {
        for (qint64 unasked = id + 1;; ++unasked) {
            if (!writeAll(FileWorkerProtocol::frame(listingAnswer(unasked, {QStringLiteral("a.txt")}))))
                return 0;
        }
    }
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
