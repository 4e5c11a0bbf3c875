#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvik {

// String-backed enumerations: each case is stored and identified by its raw value, which is
// the case's own name. An enumeration joins by specialising EnumRawValues with the raw values
// in declaration order (the case numbers 0..N-1) and its type name.
template <typename E> struct EnumRawValues;

template <typename E>
concept RawValueEnum = requires {
    EnumRawValues<E>::values;
};

template <RawValueEnum E> constexpr std::size_t caseCount() {
    return EnumRawValues<E>::values.size();
}

template <RawValueEnum E> QString rawValue(E value) {
    const std::string_view text = EnumRawValues<E>::values.at(static_cast<std::size_t>(value));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The case whose raw value is exactly `text` (case-sensitive), or none.
template <RawValueEnum E> std::optional<E> fromRawValue(QStringView text) {
    const auto& values = EnumRawValues<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (text == QLatin1StringView(values[i].data(), static_cast<qsizetype>(values[i].size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Every case in declaration order.
template <RawValueEnum E> constexpr auto allCases() {
    std::array<E, caseCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

// Hashing of a case is hashing of its case number.
template <RawValueEnum E> constexpr std::size_t qHash(E value, std::size_t seed = 0) noexcept {
    return ::qHash(static_cast<std::size_t>(value), seed);
}

} // namespace orvik
