#pragma once

#include <QByteArray>
#include <QString>

namespace orvik::fuzz {

// Prepares the process once, before the first input: a private home whose XDG folders are empty
// (so no decoder reads or writes the user's files), no display and no session bus, Qt's
// messages silenced (a decoder's warnings would cost more time than the decoding), and a
// QCoreApplication. Every fuzzer calls it first.
void setUp();

// The private folder made by setUp().
QString scratchFolder();

// Writes `bytes` to `path` (made with its folders), replacing what was there.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace orvik::fuzz
