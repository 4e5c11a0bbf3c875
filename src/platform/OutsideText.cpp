#include "platform/OutsideText.h"

#include <algorithm>
#include <cstring>

namespace orvik::platform {
namespace {

// A UTF-16 unit comes from at most three bytes of UTF-8: this many bytes give more units than
// are kept, so a sequence cut short at their end is cut off too.
constexpr qsizetype longestDecoded = outsideTextLimit * 4;

bool isBidiControl(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace

QString withoutBidiControls(QString text)
{
    const auto first =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return isBidiControl(c.unicode()); });
    if (first == text.cend())
        return text;
    text.removeIf([](QChar c) { return isBidiControl(c.unicode()); });
    return text;
}

QString isolatedText(const QString& text)
{
    return QChar(0x2068) + withoutBidiControls(text) + QChar(0x2069);
}

QString boundedText(QString text)
{
    text = withoutBidiControls(std::move(text));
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
