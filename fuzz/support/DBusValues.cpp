/*
 * Builds random D-Bus values from choice bytes read off the shared FuzzInput. value() and
 * properties() call each other for nesting, and each container level raises `depth`. Once depth
 * reaches maximumDepth, only the scalar kinds 0 to 12 remain, so recursion always stops.
 * maximumElements caps every list or map at 7 entries.
 */
#include "DBusValues.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>

namespace orvik::fuzz {
namespace {

constexpr int maximumDepth = 4;
constexpr int maximumElements = 8;

} // namespace

QVariant DBusValues::value(int depth)
{
    // For example, at depth 4 a byte of 15 gives 15 % 13 = 2, a qint16, and never a container.
    const int kinds = depth < maximumDepth ? 18 : 13;
    switch (m_input.byte() % kinds) {
    case 0:
        return bool(m_input.byte() & 1);
    case 1:
        return QVariant::fromValue(m_input.byte());
    case 2:
        return QVariant::fromValue(m_input.number<qint16>());
    case 3:
        return QVariant::fromValue(m_input.number<quint16>());
    case 4:
        return QVariant::fromValue(m_input.number<qint32>());
    case 5:
        return QVariant::fromValue(m_input.number<quint32>());
    case 6:
        return QVariant::fromValue(m_input.number<qint64>());
    case 7:
        return QVariant::fromValue(m_input.number<quint64>());
    case 8:
        return m_input.number<double>();
    case 9:
    case 10:
        return m_input.word(m_words);
    case 11:
        // Object paths and signatures must be well formed, or nothing is sent at all.
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/fuzz/p%1").arg(m_input.byte())));
    case 12:
        return QVariant::fromValue(
            QDBusSignature(m_input.byte() & 1 ? QStringLiteral("a{sv}") : QStringLiteral("s")));
    case 13: {
        QStringList list;
        // byte % 8 gives 0 to 7 words. Past the end the byte is 0, so the list is empty.
        for (int n = m_input.byte() % maximumElements; n > 0; --n)
            list.append(m_input.word(m_words));
        return list;
    }
    case 14:
        return m_input.bytes();
    case 15: {
        QVariantList list;
        for (int n = m_input.byte() % maximumElements; n > 0; --n)
            list.append(value(depth + 1));
        return list;
    }
    case 16:
        // Its entries are built by value() at this deeper depth, so a map counts as one level.
        return properties(depth + 1);
    default:
        // Only kind 17 reaches here: a variant wrapped in a variant.
        return QVariant::fromValue(QDBusVariant(value(depth + 1)));
    }
}

QVariantMap DBusValues::properties(int depth)
{
    QVariantMap map;
    // Stops early at the end of input. A repeated key overwrites the earlier entry, so the map can
    // hold fewer than n entries.
    for (int n = m_input.byte() % maximumElements; n > 0 && !m_input.atEnd(); --n)
        map.insert(m_input.word(m_words), value(depth));
    return map;
}

} // namespace orvik::fuzz
