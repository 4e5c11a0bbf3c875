#include "platform/linux/filework/FileWorkerAnswers.h"

#include "platform/files/FileName.h"
#include "platform/linux/filework/FileWorkerProtocol.h"

#include <QCborArray>
#include <QSet>

#include <algorithm>
#include <climits>

namespace orvik::platform {
namespace {

// The most bytes of CBOR that a text of `characters` UTF-16 units takes: three a unit at most,
// and the head of the string.
constexpr qint64 cborHeadBytes = 9;
constexpr qint64 textBytes(qint64 characters)
{
    return 3 * characters + cborHeadBytes;
}
// A name read from a folder: at most NAME_MAX bytes on the disk, each of which may be read as a
// character of its own (a byte that is no UTF-8 is).
constexpr qint64 nameBytes = textBytes(NAME_MAX);
constexpr qint64 pathBytes = textBytes(PATH_MAX);
// What a file is: whether it exists, whether it is a folder, and its MIME type.
constexpr qsizetype longestMimeType = 255;
constexpr qint64 kindBytes = 64 + textBytes(longestMimeType);
// Why a file was not written: the system's reason, and where a link leads.
constexpr qsizetype longestReason = 256 + PATH_MAX;
// The length field, the map, the id and the key of the result.
constexpr qint64 envelopeBytes = 4 + 64;

qint64 textsBytes(const QCborValue& texts, qint64 eachBeside)
{
    qint64 bytes = 0;
    for (const QCborValue& text : texts.toArray())
        bytes += textBytes(text.toString().size()) + eachBeside;
    return bytes;
}

// The strings of `value` when it is an array of at most `most` strings.
std::optional<QStringList> textList(const QCborValue& value, qsizetype most)
{
    if (!value.isArray() || value.toArray().size() > most)
        return std::nullopt;
    QStringList texts;
    for (const QCborValue& text : value.toArray()) {
        if (!text.isString())
            return std::nullopt;
        texts.append(text.toString());
    }
    return texts;
}

std::optional<FileKind> kindOf(const QCborValue& value)
{
    const QCborValue exists = value[QStringLiteral("exists")];
    const QCborValue folder = value[QStringLiteral("folder")];
    const QCborValue type = value[QStringLiteral("type")];
    if (!value.isMap() || !exists.isBool() || !folder.isBool() || !type.isString() ||
        type.toString().size() > longestMimeType)
        return std::nullopt;
    return FileKind{exists.toBool(), folder.toBool(), type.toString()};
}

// The entries of `value` when it is a map from the texts `allowed` takes to what `read` takes.
template <typename Value, typename Allowed, typename Read>
std::optional<QHash<QString, Value>> mapOf(const QCborValue& value, Allowed allowed, Read read)
{
    if (!value.isMap())
        return std::nullopt;
    QHash<QString, Value> out;
    const QCborMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().isString() || !allowed(it.key().toString()))
            return std::nullopt;
        std::optional<Value> taken = read(it.value());
        if (!taken)
            return std::nullopt;
        out.insert(it.key().toString(), std::move(*taken));
    }
    return out;
}

// What `value` tells of each of `paths`, read by `read`, when it is a map that tells of those
// paths only; a path it leaves out is what `unknown` makes of it. An undefined value (no answer)
// tells of none.
template <typename Value, typename Read, typename Unknown>
std::optional<QHash<QString, Value>> perPath(const QCborValue& value, const QStringList& paths, Read read,
                                             Unknown unknown)
{
    QHash<QString, Value> told;
    if (!value.isUndefined()) {
        const QSet<QString> asked(paths.cbegin(), paths.cend());
        std::optional<QHash<QString, Value>> map = mapOf<Value>(
            value, [&asked](const QString& path) { return asked.contains(path); }, read);
        if (!map)
            return std::nullopt;
        told = std::move(*map);
    }
    for (const QString& path : paths) {
        if (!told.contains(path))
            told.insert(path, unknown(path));
    }
    return told;
}

// A name a folder's listing may hold: one entry of it, and not a hidden one.
bool isListableName(const QString& name)
{
    return isSingleFileName(name) && !name.startsWith(u'.');
}

QString folderPrefix(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

qint64 FileWorkerAnswers::largestFrame(const QCborMap& request)
{
    const QString op = request[QStringLiteral("op")].toString();
    const QCborValue paths = request[QStringLiteral("paths")];
    const qint64 folder = textBytes(request[QStringLiteral("folder")].toString().size());
    qint64 result = 0;
    if (op == QLatin1String("probe")) {
        result = textsBytes(paths, kindBytes);
    } else if (op == QLatin1String("presence")) {
        result = textsBytes(paths, 1);
    } else if (op == QLatin1String("launchers")) {
        result = textsBytes(paths, 64 + cborHeadBytes + LauncherFile::largestBytes);
    } else if (op == QLatin1String("read")) {
        const qint64 largest = std::clamp<qint64>(request[QStringLiteral("largest")].toInteger(), 0,
                                                  FileWorkerProtocol::maxFrameBytes);
        result = textsBytes(paths, cborHeadBytes + largest);
    } else if (op == QLatin1String("write")) {
        result = 64 + textBytes(longestReason);
    } else if (op == QLatin1String("list")) {
        const qint64 orders = request[QStringLiteral("orders")].toArray().size();
        const qint64 limit = std::clamp<qint64>(request[QStringLiteral("limit")].toInteger(), 0, INT_MAX);
        result = 64 + orders * (cborHeadBytes + limit * nameBytes);
        if (request[QStringLiteral("kinds")].toBool())
            result += (1 + orders * limit) * (folder + nameBytes + kindBytes);
    } else if (op == QLatin1String("move")) {
        result = cborHeadBytes + request[QStringLiteral("sources")].toArray().size() * (folder + nameBytes);
    } else if (op == QLatin1String("trash.look")) {
        // The home trash, and two trash folders on each mount.
        const qint64 folders = 1 + 2 * request[QStringLiteral("mounts")].toArray().size();
        result = 64 + cborHeadBytes + folders * pathBytes;
    } else if (op == QLatin1String("trash.move")) {
        result = pathBytes;
    } else if (op == QLatin1String("trash.empty")) {
        result = 1;
    }
    return std::min(envelopeBytes + result, FileWorkerProtocol::maxFrameBytes);
}

std::optional<QHash<QString, FileKind>> FileWorkerAnswers::kinds(const QCborValue& result,
                                                                 const QStringList& paths)
{
    return perPath<FileKind>(result, paths, &kindOf, &FileKinds::byName);
}

std::optional<QHash<QString, FileWork::Presence>> FileWorkerAnswers::presence(const QCborValue& result,
                                                                              const QStringList& paths)
{
    if (result.isUndefined())
        return QHash<QString, FileWork::Presence>();
    const QSet<QString> asked(paths.cbegin(), paths.cend());
    return mapOf<FileWork::Presence>(
        result, [&asked](const QString& path) { return asked.contains(path); },
        [](const QCborValue& exists) -> std::optional<FileWork::Presence> {
            if (!exists.isBool())
                return std::nullopt;
            return FileWork::Presence{exists.toBool(), true};
        });
}

std::optional<QHash<QString, LauncherFile>> FileWorkerAnswers::launchers(const QCborValue& result,
                                                                         const QStringList& paths)
{
    return perPath<LauncherFile>(
        result, paths,
        [](const QCborValue& value) -> std::optional<LauncherFile> {
            const qint64 trust = value[QStringLiteral("trust")].toInteger(-1);
            const QCborValue text = value[QStringLiteral("text")];
            if (!value.isMap() || trust < int(LauncherTrust::trusted) ||
                trust > int(LauncherTrust::notUsersOwn) || !text.isByteArray() ||
                text.toByteArray().size() > LauncherFile::largestBytes)
                return std::nullopt;
            return LauncherFile{LauncherTrust(trust), text.toByteArray()};
        },
        [](const QString&) { return LauncherFile(); });
}

std::optional<QHash<QString, std::optional<QByteArray>>>
FileWorkerAnswers::files(const QCborValue& result, const QStringList& paths, qint64 largest)
{
    return perPath<std::optional<QByteArray>>(
        result, paths,
        [largest](const QCborValue& bytes) -> std::optional<std::optional<QByteArray>> {
            if (!bytes.isByteArray() || bytes.toByteArray().size() > largest)
                return std::nullopt;
            return std::optional(bytes.toByteArray());
        },
        [](const QString&) { return std::optional<QByteArray>(); });
}

std::optional<std::optional<QString>> FileWorkerAnswers::written(const QCborValue& result)
{
    const QString noAnswer = QStringLiteral("its file system gave no answer");
    if (result.isUndefined())
        return std::optional(noAnswer);
    const QCborValue written = result[QStringLiteral("written")];
    const QCborValue why = result[QStringLiteral("why")];
    if (!result.isMap() || !written.isBool() || !why.isString() || why.toString().size() > longestReason)
        return std::nullopt;
    if (written.toBool())
        return std::optional<QString>();
    return std::optional(why.toString().isEmpty() ? noAnswer : why.toString());
}

std::optional<FileWork::Listed> FileWorkerAnswers::listed(const QCborValue& result, const QString& folder,
                                                          qsizetype orders, int limit)
{
    FileWork::Listed listed;
    if (!result.isUndefined()) {
        const QCborValue listings = result[QStringLiteral("listings")];
        if (!result.isMap() || !listings.isArray() || listings.toArray().size() > orders)
            return std::nullopt;
        QSet<QString> shown;
        for (const QCborValue& names : listings.toArray()) {
            std::optional<QStringList> listing = textList(names, limit);
            if (!listing || !std::all_of(listing->cbegin(), listing->cend(), &isListableName))
                return std::nullopt;
            shown.unite(QSet<QString>(listing->cbegin(), listing->cend()));
            listed.listings.append(std::move(*listing));
        }
        // Of the folder itself and of the entries listed only.
        const QString prefix = folderPrefix(folder);
        std::optional<QHash<QString, FileKind>> kinds = mapOf<FileKind>(
            result[QStringLiteral("kinds")],
            [&](const QString& path) {
                return path == folder || (path.startsWith(prefix) && shown.contains(path.mid(prefix.size())));
            },
            &kindOf);
        if (!kinds)
            return std::nullopt;
        listed.kinds = std::move(*kinds);
    }
    // One listing per order asked for, whatever came.
    listed.listings.resize(orders);
    return listed;
}

std::optional<QStringList> FileWorkerAnswers::moved(const QCborValue& result, qsizetype sources,
                                                    const QString& folder)
{
    if (result.isUndefined())
        return QStringList();
    std::optional<QStringList> paths = textList(result, sources);
    const QString prefix = folderPrefix(folder);
    if (!paths || !std::all_of(paths->cbegin(), paths->cend(), [&prefix](const QString& path) {
            return path.startsWith(prefix) && isSingleFileName(path.mid(prefix.size()));
        }))
        return std::nullopt;
    return paths;
}

std::optional<FileWork::TrashLook> FileWorkerAnswers::trashLook(const QCborValue& result,
                                                                const FileWork::TrashPlaces& places)
{
    FileWork::TrashLook look;
    // What a worker looks at is not watched: the owner looks again at an interval.
    look.watches.partial = true;
    if (result.isUndefined()) {
        // An answer that never came says nothing of the trash there: it is taken as unreadable.
        look.state = TrashState::Unreadable;
        return look;
    }
    const QCborValue state = result[QStringLiteral("state")];
    const qint64 number = state.toInteger(-1);
    std::optional<QStringList> folders =
        textList(result[QStringLiteral("folders")], (places.home ? 1 : 0) + 2 * places.mounts.size());
    if (!result.isMap() || !state.isInteger() || number < int(TrashState::Empty) ||
        number > int(TrashState::Unreadable) || !folders)
        return std::nullopt;
    look.state = TrashState(number);
    look.folders = std::move(*folders);
    return look;
}

std::optional<QString> FileWorkerAnswers::inTrash(const QCborValue& result)
{
    if (result.isUndefined())
        return QString();
    if (!result.isString() || result.toString().size() > PATH_MAX)
        return std::nullopt;
    return result.toString();
}

std::optional<bool> FileWorkerAnswers::complete(const QCborValue& result)
{
    if (result.isUndefined())
        return false;
    if (!result.isBool())
        return std::nullopt;
    return result.toBool();
}

} // namespace orvik::platform
