#pragma once

#include "model/JsonCodec.h"

#include <QByteArray>

#include <optional>

namespace orvik {

// The stored bytes of a value, kept until the value changes. The store writes every key on
// every change; with this, only the value that changed is encoded again. Lists share their
// data with the kept copy, so an unchanged list is recognised without walking it.
template <typename T> class EncodedCache {
public:
    // The JSON bytes of `value` (none when it can't be encoded), from the cache when `value`
    // equals the one encoded last.
    template <typename Encode> const std::optional<QByteArray>& bytes(const T& value, Encode&& encode) {
        if (!m_value || !(*m_value == value)) {
            m_value = value;
            m_bytes = serializeJson(encode(value));
        }
        return m_bytes;
    }

private:
    std::optional<T> m_value;
    std::optional<QByteArray> m_bytes;
};

} // namespace orvik
