#include "platform/OutsideText.h"

#include <algorithm>
#include <cstring>

namespace orvik::platform {
namespace {

// A UTF-16 unit comes from at most three bytes of UTF-8: this many bytes give more units than
// are kept, so a sequence cut short at their end is cut off too.
constexpr qsizetype longestDecoded = outsideTextLimit * 4;

} // namespace

QString boundedText(QString text)
{
    if (text.size() <= outsideTextLimit)
        return text;
    const qsizetype length =
        text.at(outsideTextLimit - 1).isHighSurrogate() ? outsideTextLimit - 1 : outsideTextLimit;
    text.truncate(length);
    text.squeeze();
    return text;
}

QString boundedText(const char* utf8)
{
    if (!utf8)
        return {};
    return boundedText(QString::fromUtf8(utf8, qsizetype(::strnlen(utf8, std::size_t(longestDecoded)))));
}

QString boundedText(const QByteArray& utf8)
{
    return boundedText(QString::fromUtf8(utf8.constData(), std::min(utf8.size(), longestDecoded)));
}

} // namespace orvik::platform
