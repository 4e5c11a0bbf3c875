#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace orvik {

// Why a stored value could not be read: `description` is the text of the failure (for the
// tagged unions exactly "Invalid number of keys found, expected one."), `codingPath` the
// dotted path of the value inside the document ("[2].kind"), empty at the top.
struct DecodeError {
    QString description;
    QString codingPath;

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// The result of decoding: a value or the error that stopped it.
template <typename T> class Decoded {
public:
    Decoded(T value)
        : m_state(std::move(value)) {}
    Decoded(DecodeError error)
        : m_state(std::move(error)) {}
    static Decoded failure(QString description, QString codingPath = {}) {
        return Decoded(DecodeError{std::move(description), std::move(codingPath)});
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // Only valid when !ok().
    const DecodeError& decodeError() const { return std::get<DecodeError>(m_state); }
    QString error() const { return ok() ? QString() : decodeError().description; }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    std::optional<T> toOptional() const { return ok() ? std::optional<T>(value()) : std::nullopt; }

    // Carries this failure over to a result of another type.
    template <typename U> Decoded<U> failureAs() const { return Decoded<U>(decodeError()); }

private:
    std::variant<T, DecodeError> m_state;
};

} // namespace orvik
