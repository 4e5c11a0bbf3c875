#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvik {

// The standardised path of a local file's URL: escapes decoded, "." and ".." resolved, no
// trailing "/". Only file URLs and scheme-less absolute paths are local; any other URL (an
// "https:" link dropped or imported) gives none.
std::optional<QString> standardizedLocalPath(const QUrl& url);

// Whether the URL's path carries the directory mark (a trailing "/"), which is how dropped and
// chosen folders are told from files.
bool hasDirectoryMark(const QUrl& url);

} // namespace orvik
