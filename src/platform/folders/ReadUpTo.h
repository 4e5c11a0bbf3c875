#pragma once

#include <QByteArray>

namespace orvik::platform {

// Up to `max` bytes read from `fd` from where it stands, fewer when the file ends or a read fails
// first; a read cut short by a signal is tried again.
QByteArray readUpTo(int fd, qint64 max);

} // namespace orvik::platform
