#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvik::platform {

// Writes `bytes` to `path` whole or not at all: into a new file beside it, synced, then renamed
// over it. Returns why it could not, and then leaves any earlier file as it was.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace orvik::platform
