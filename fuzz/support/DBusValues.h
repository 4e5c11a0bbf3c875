#pragma once

#include "FuzzInput.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace orvik::fuzz {

// D-Bus values a peer could send, built from a fuzzer's input: every basic type, strings, object
// paths and signatures, string and byte arrays, arrays of variants, string-to-variant maps and
// variants inside variants, nested up to a few levels. Keys and strings come mostly from `words`,
// the names a decoder looks for.
class DBusValues {
public:
    DBusValues(FuzzInput& input, QStringList words)
        : m_input(input)
        , m_words(std::move(words))
    {}

    // Any value, as the contents of a variant.
    QVariant value(int depth = 0);
    // A map from string to variant ("a{sv}"), the shape of property sets.
    QVariantMap properties(int depth = 0);

private:
    FuzzInput& m_input;
    QStringList m_words;
};

} // namespace orvik::fuzz
