#include "model/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvik {

namespace {

// Values built by our own encoders are at most a few levels deep; the bound only keeps a
// hand-made value from exhausting the stack.
bool onlyFiniteNumbers(const QJsonValue& value, int depth = 0) {
    if (depth > 256)
        return false;
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (!onlyFiniteNumbers(element, depth + 1))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!onlyFiniteNumbers(it.value(), depth + 1))
                return false;
        }
    }
    return true;
}

// The byte ranges [first, second) of the later members of objects that name a member more than
// once, each with the comma before it, in order and apart; none in valid JSON without repeats.
// Names are compared as written. Bytes that are no JSON give whatever ranges they give: the
// parser judges them.
QList<std::pair<qsizetype, qsizetype>> laterRepeatedMembers(const QByteArray& bytes)
{
    struct Member {
        QByteArrayView name;
        qsizetype from = 0;
        qsizetype to = 0;
    };
    struct Open {
        bool object = false;
        bool expectingName = false;
        qsizetype memberFrom = 0;
        qsizetype firstMember = 0; // in `members`
    };
    std::vector<Open> open;
    std::vector<Member> members; // of every open object, the innermost last
    QList<std::pair<qsizetype, qsizetype>> later;

    // Notes the repeats among the members of the innermost object, and forgets them.
    const auto closeObject = [&] {
        const auto begin = members.begin() + open.back().firstMember;
        std::stable_sort(begin, members.end(),
                         [](const Member& a, const Member& b) { return a.name < b.name; });
        for (auto it = begin; it != members.end(); ++it) {
            if (it != begin && it->name == std::prev(it)->name)
                later.append({it->from, it->to});
        }
        members.erase(begin, members.end());
    };
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char c = data[at];
        if (c == '"') {
            qsizetype end = at + 1;
            while (end < size && data[end] != '"')
                end += data[end] == '\\' ? 2 : 1;
            if (!open.empty() && open.back().object && open.back().expectingName) {
                members.push_back({QByteArrayView(data + at + 1, std::min(end, size) - at - 1),
                                   open.back().memberFrom, size});
                open.back().expectingName = false;
            }
            at = end;
        } else if (c == '{' || c == '[') {
            open.push_back({c == '{', c == '{', at + 1, qsizetype(members.size())});
        } else if (open.empty()) {
            continue;
        } else if (c == ',' && open.back().object) {
            if (members.size() > size_t(open.back().firstMember))
                members.back().to = at;
            open.back().memberFrom = at;
            open.back().expectingName = true;
        } else if (c == '}' || c == ']') {
            if (open.back().object) {
                if (members.size() > size_t(open.back().firstMember))
                    members.back().to = at;
                closeObject();
            }
            open.pop_back();
        }
    }
    std::sort(later.begin(), later.end());
    QList<std::pair<qsizetype, qsizetype>> apart;
    for (const auto& range : later) {
        if (apart.isEmpty() || range.first >= apart.last().second)
            apart.append(range);
    }
    return apart;
}

} // namespace

Decoded<QJsonValue> parseJson(const QByteArray& bytes) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The parser keeps the last of a member named twice in an object; a stored value keeps its
    // first, as a settings file keeps the first of a key it names twice.
    if (error.error == QJsonParseError::NoError) {
        if (const auto later = laterRepeatedMembers(bytes); !later.isEmpty()) {
            QByteArray firsts;
            qsizetype from = 0;
            for (const auto& [cut, resume] : later) {
                firsts += bytes.sliced(from, cut - from);
                from = resume;
            }
            firsts += bytes.sliced(from);
            document = QJsonDocument::fromJson(firsts, &error);
        }
    }
    if (error.error != QJsonParseError::NoError)
        return Decoded<QJsonValue>::failure(
            QStringLiteral("The given data was not valid JSON: %1 at offset %2.")
                .arg(error.errorString())
                .arg(error.offset));
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return Decoded<QJsonValue>::failure(QStringLiteral("The given data was not valid JSON."));
}

std::optional<JsonArrayHead> jsonArrayHead(const QByteArray& bytes, qsizetype most)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size && isSpace(data[at]))
        ++at;
    if (at == size || data[at] != '[' || most < 1)
        return std::nullopt;
    qsizetype depth = 0;
    qsizetype commas = 0;
    qsizetype cut = -1;
    bool anyElement = false;
    bool inString = false;
    for (; at < size; ++at) {
        const char c = data[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '[' || c == '{') {
            anyElement = anyElement || depth > 0;
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0)
                break;
        } else if (c == ',' && depth == 1) {
            if (++commas == most)
                cut = at;
        } else if (!isSpace(c)) {
            anyElement = true;
            inString = c == '"';
        }
    }
    if (cut < 0)
        return std::nullopt;
    return JsonArrayHead{bytes.left(cut) + ']', commas + (anyElement ? 1 : 0)};
}

std::optional<QByteArray> serializeJson(const QJsonValue& value) {
    if (!onlyFiniteNumbers(value))
        return std::nullopt;
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return std::nullopt;
}

} // namespace orvik
