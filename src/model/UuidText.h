#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace orvik {

// The canonical stored form of an id: 8-4-4-4-12 upper-case hex digits, no braces.
QString uuidText(const QUuid& id);

// Reads exactly the 8-4-4-4-12 hex form (either letter case); braces, missing or extra
// characters and other separators give none. The nil UUID is a valid id.
std::optional<QUuid> parseUuidText(QStringView text);

} // namespace orvik
