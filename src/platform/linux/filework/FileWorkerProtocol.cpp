/*
 * Builds the messages the dock sends the file worker, frames them, and takes whole frames back out
 * of a stream of bytes. Each request builder puts its arguments in one flat map with "op" beside
 * them; FileWorkerProcess::send adds the "id" later, then frames the map. On the worker's side,
 * answer() reads the same keys back, hands the work to FileOperations or writeFileAtomically, and
 * wraps the outcome under "result" next to the request's id. The key names and value shapes
 * written by each builder must match those read by the matching branch of answer().
 */
#include "platform/linux/filework/FileWorkerProtocol.h"

#include "platform/files/AtomicFile.h"
#include "platform/linux/filework/FileOperations.h"

#include <QCborArray>
#include <QtEndian>

#include <algorithm>

namespace orvik::platform {
namespace {

// Both keys sit at the top level of a message, beside the operation's own arguments, so no
// argument may be named "op" or "id".
const QString opKey = QStringLiteral("op");
const QString idKey = QStringLiteral("id");

// Anything but an array gives an empty list, and an item that is not a string becomes an empty
// string in its place.
QStringList strings(const QCborValue& value)
{
    QStringList out;
    for (const QCborValue& item : value.toArray())
        out.append(item.toString());
    return out;
}

// The worker's answer for one path, whose keys FileWorkerAnswers reads on the dock's side.
QCborMap kindMap(const FileKind& kind)
{
    return QCborMap{{QStringLiteral("exists"), kind.exists},
                    {QStringLiteral("folder"), kind.isDirectory},
                    {QStringLiteral("type"), kind.mimeType}};
}

QCborMap kindsMap(const QHash<QString, FileKind>& kinds)
{
    QCborMap out;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        out.insert(it.key(), kindMap(it.value()));
    return out;
}

// Its keys are merged into the request itself, not nested, so placesFrom reads them from the
// request map directly.
QCborMap placesMap(const FileWork::TrashPlaces& places)
{
    return QCborMap{{QStringLiteral("home"), places.home},
                    {QStringLiteral("mounts"), QCborArray::fromStringList(places.mounts)}};
}

// A missing "home" reads as false and a missing "mounts" as no mounts.
FileWork::TrashPlaces placesFrom(const QCborMap& request)
{
    return FileWork::TrashPlaces{request[QStringLiteral("home")].toBool(),
                                 strings(request[QStringLiteral("mounts")])};
}

// Inserting replaces any "op" already among the arguments.
QCborMap request(const QString& op, QCborMap arguments)
{
    arguments.insert(opKey, op);
    return arguments;
}

} // namespace

// For a 300-byte CBOR body the frame is the four bytes 2C 01 00 00, then the body: 304 bytes in
// all.
QByteArray FileWorkerProtocol::frame(const QCborMap& message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

std::optional<FileWorkerProtocol::Frame> FileWorkerProtocol::takeFrame(QByteArray& buffer, qint64 largest,
                                                                       bool& broken)
{
    // Four bytes are needed before the length can be known; fewer is simply incomplete, not
    // broken.
    if (buffer.size() < 4)
        return std::nullopt;
    const qint64 length = qFromLittleEndian<quint32>(buffer.constData());
    // The limit counts the length field too. With `largest` at 1000, a length field of 997 breaks
    // the stream at once, before any of the body has come. When nothing is owed the reader passes
    // 0, so every frame, even an empty one, is broken.
    if (4 + length > std::min(largest, maxFrameBytes)) {
        broken = true;
        return std::nullopt;
    }
    // Nothing is removed until the whole frame is there, so a later call with more bytes starts
    // again at the same length field.
    if (buffer.size() < 4 + length)
        return std::nullopt;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(buffer.constData() + 4, length, &error);
    // The frame is taken out even when it cannot be decoded; the caller stops reading on `broken`
    // anyway.
    buffer.remove(0, 4 + length);
    if (error.error != QCborError::NoError || !value.isMap()) {
        broken = true;
        return std::nullopt;
    }
    // The size given back includes the four-byte length field, as the reader compares it with the
    // largest answer a request may get.
    return Frame{value.toMap(), 4 + length};
}

QCborMap FileWorkerProtocol::probe(const QStringList& paths)
{
    return request(QStringLiteral("probe"), {{QStringLiteral("paths"), QCborArray::fromStringList(paths)}});
}

QCborMap FileWorkerProtocol::findPresence(const QStringList& paths)
{
    return request(QStringLiteral("presence"),
                   {{QStringLiteral("paths"), QCborArray::fromStringList(paths)}});
}

QCborMap FileWorkerProtocol::readLaunchers(const QStringList& paths, const QStringList& applicationFolders)
{
    return request(QStringLiteral("launchers"),
                   {{QStringLiteral("paths"), QCborArray::fromStringList(paths)},
                    {QStringLiteral("folders"), QCborArray::fromStringList(applicationFolders)}});
}

QCborMap FileWorkerProtocol::readFiles(const QStringList& paths, qint64 largest)
{
    return request(QStringLiteral("read"), {{QStringLiteral("paths"), QCborArray::fromStringList(paths)},
                                            {QStringLiteral("largest"), largest}});
}

QCborMap FileWorkerProtocol::writeFile(const QString& path, const QByteArray& bytes)
{
    return request(QStringLiteral("write"),
                   {{QStringLiteral("path"), path}, {QStringLiteral("bytes"), bytes}});
}

// Orders travel as their enumerator values; answer() keeps only those from dateAdded to kind.
QCborMap FileWorkerProtocol::list(const QString& folder, const QList<FileWork::ListOrder>& orders, int limit,
                                  bool withKinds)
{
    QCborArray orderNumbers;
    for (const FileWork::ListOrder order : orders)
        orderNumbers.append(int(order));
    return request(QStringLiteral("list"), {{QStringLiteral("folder"), folder},
                                            {QStringLiteral("orders"), orderNumbers},
                                            {QStringLiteral("limit"), limit},
                                            {QStringLiteral("kinds"), withKinds}});
}

QCborMap FileWorkerProtocol::moveIntoFolder(const QStringList& sources, const QString& folder)
{
    return request(QStringLiteral("move"), {{QStringLiteral("sources"), QCborArray::fromStringList(sources)},
                                            {QStringLiteral("folder"), folder}});
}

QCborMap FileWorkerProtocol::lookAtTrash(const FileWork::TrashPlaces& places)
{
    return request(QStringLiteral("trash.look"), placesMap(places));
}

// The mount travels under "mount", which is the key answer() reads it from.
QCborMap FileWorkerProtocol::moveToTrash(const QString& path, const QString& stallingMount)
{
    return request(QStringLiteral("trash.move"),
                   {{QStringLiteral("path"), path}, {QStringLiteral("mount"), stallingMount}});
}

// The places' keys and "taken" share one map with "op".
QCborMap FileWorkerProtocol::emptyTrash(const FileWork::TrashPlaces& places, qint64 takenNs)
{
    QCborMap arguments = placesMap(places);
    arguments.insert(QStringLiteral("taken"), takenNs);
    return request(QStringLiteral("trash.empty"), arguments);
}

// The answer always carries the request's id as it came, of whatever type. An unknown or missing
// op gives a map with the id alone; FileWorkerReader::take wants exactly an id and a "result", so
// the dock then lets this worker go.
QCborMap FileWorkerProtocol::answer(const QCborMap& request)
{
    const QString op = request[opKey].toString();
    const QCborValue& id = request[idKey];
    QCborMap answer{{idKey, id}};
    const auto result = [&](const QCborValue& value) { answer.insert(QStringLiteral("result"), value); };
    if (op == QLatin1String("probe")) {
        result(kindsMap(FileOperations::probe(strings(request[QStringLiteral("paths")]))));
    } else if (op == QLatin1String("presence")) {
        // Only whether each path exists is sent back, not the rest of what findPresence found.
        QCborMap found;
        const QHash<QString, FileWork::Presence> presence =
            FileOperations::findPresence(strings(request[QStringLiteral("paths")]));
        for (auto it = presence.cbegin(); it != presence.cend(); ++it)
            found.insert(it.key(), it->exists);
        result(found);
    } else if (op == QLatin1String("launchers")) {
        QCborMap read;
        const QHash<QString, LauncherFile> launchers = FileOperations::readLaunchers(
            strings(request[QStringLiteral("paths")]), strings(request[QStringLiteral("folders")]));
        for (auto it = launchers.cbegin(); it != launchers.cend(); ++it)
            read.insert(it.key(), QCborMap{{QStringLiteral("trust"), int(it->trust)},
                                           {QStringLiteral("text"), it->text}});
        result(read);
    } else if (op == QLatin1String("read")) {
        QCborMap read;
        const QHash<QString, std::optional<QByteArray>> files = FileOperations::readFiles(
            strings(request[QStringLiteral("paths")]), request[QStringLiteral("largest")].toInteger());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // A file that gave no content is left out of the map, so a missing path on the dock's
            // side means it was not read.
            if (*it)
                read.insert(it.key(), **it);
        }
        result(read);
    } else if (op == QLatin1String("write")) {
        const std::optional<QString> failure = writeFileAtomically(
            request[QStringLiteral("path")].toString(), request[QStringLiteral("bytes")].toByteArray());
        // "why" is an empty string when the write succeeded.
        result(QCborMap{{QStringLiteral("written"), !failure},
                        {QStringLiteral("why"), failure.value_or(QString())}});
    } else if (op == QLatin1String("list")) {
        QList<FileWork::ListOrder> orders;
        for (const QCborValue& order : request[QStringLiteral("orders")].toArray()) {
            // A value that is not an integer turns into -1, falls outside the range and is
            // skipped, as are numbers beyond the last order.
            const qint64 number = order.toInteger(-1);
            if (number >= int(FileWork::ListOrder::dateAdded) && number <= int(FileWork::ListOrder::kind))
                orders.append(FileWork::ListOrder(number));
        }
        const FileWork::Listed listed = FileOperations::list(
            request[QStringLiteral("folder")].toString(), orders,
            int(request[QStringLiteral("limit")].toInteger()), request[QStringLiteral("kinds")].toBool(),
            nullptr, FileOperations::Reach::anyMount);
        QCborArray listings;
        for (const QStringList& names : listed.listings)
            listings.append(QCborArray::fromStringList(names));
        result(QCborMap{{QStringLiteral("listings"), listings},
                        {QStringLiteral("kinds"), kindsMap(listed.kinds)}});
    } else if (op == QLatin1String("move")) {
        result(QCborArray::fromStringList(FileOperations::moveIntoFolder(
            strings(request[QStringLiteral("sources")]), request[QStringLiteral("folder")].toString())));
    } else if (op == QLatin1String("trash.look")) {
        const FileWork::TrashLook look = FileOperations::lookAtTrash(placesFrom(request), nullptr);
        result(QCborMap{{QStringLiteral("state"), int(look.state)},
                        {QStringLiteral("folders"), QCborArray::fromStringList(look.folders)}});
    } else if (op == QLatin1String("trash.move")) {
        result(FileOperations::moveToTrash(request[QStringLiteral("path")].toString(),
                                           request[QStringLiteral("mount")].toString()));
    } else if (op == QLatin1String("trash.empty")) {
        result(FileOperations::emptyTrash(placesFrom(request), request[QStringLiteral("taken")].toInteger()));
    }
    return answer;
}

} // namespace orvik::platform
