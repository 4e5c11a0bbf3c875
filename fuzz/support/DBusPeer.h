#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

#include <memory>
#include <optional>

namespace orvik::fuzz {

// Two ends of a private D-Bus connection inside this process, so that values built by a fuzzer
// reach a decoder as a peer's do: marshalled, checked by libdbus on the wire and unmarshalled by
// Qt into the same variants and QDBusArguments a real reply holds.
class DBusPeer {
public:
    static DBusPeer& shared();

    // The reply to a method call whose answer carries `arguments`, as the caller receives it;
    // none when the values cannot go on the wire.
    std::optional<QDBusMessage> reply(const QVariantList& arguments);

private:
    DBusPeer();
    struct Ends;
    std::unique_ptr<Ends> m_ends;
};

} // namespace orvik::fuzz
