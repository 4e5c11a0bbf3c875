#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace orvik::fuzz {

// Reads a fuzzer's bytes as a recipe: small numbers, texts, choices. Past the end every read
// gives zero or empty, so any input is a complete recipe.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    bool atEnd() const { return m_offset >= m_size; }

    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_offset++]; }

    template <typename T> T number()
    {
        T value{};
        auto* out = reinterpret_cast<std::uint8_t*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out[i] = byte();
        return value;
    }

    // Up to `maximum` bytes, their count taken from the input.
    QByteArray bytes(int maximum = 255)
    {
        const int length = std::min<int>(byte(), maximum);
        const int available =
            int(std::min<std::size_t>(std::size_t(length), m_size - std::min(m_offset, m_size)));
        QByteArray result(reinterpret_cast<const char*>(m_data + std::min(m_offset, m_size)), available);
        m_offset += std::size_t(available);
        return result;
    }

    // A text as a peer would send it: UTF-8 without NUL characters, which no D-Bus string holds.
    QString text()
    {
        QByteArray raw = bytes();
        raw.replace('\0', ' ');
        return QString::fromUtf8(raw);
    }

    // One of `words` most of the time (so that the keys a decoder looks for are reached at
    // once), any text otherwise.
    QString word(const QStringList& words)
    {
        const std::uint8_t choice = byte();
        if (!words.isEmpty() && choice < 0xc0)
            return words.at(choice % words.size());
        return text();
    }

    // Everything not read yet.
    QByteArray rest()
    {
        const std::size_t start = std::min(m_offset, m_size);
        m_offset = m_size;
        return QByteArray(reinterpret_cast<const char*>(m_data + start), qsizetype(m_size - start));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace orvik::fuzz
