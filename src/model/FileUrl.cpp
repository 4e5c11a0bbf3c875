/*
 * Turns URLs into standardised absolute local paths and tells whether a URL marks a directory.
 */
#include "model/FileUrl.h"

#include <QDir>

namespace orvik {

// A scheme-less relative path such as "a/b" gives none; "/tmp/../x" becomes "/x".
std::optional<QString> standardizedLocalPath(const QUrl& url) {
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().isEmpty() && url.host().isEmpty())
        path = url.path(QUrl::FullyDecoded);
    else
        return std::nullopt;
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(path);
}

bool hasDirectoryMark(const QUrl& url) {
    return url.path().endsWith(QLatin1Char('/'));
}

} // namespace orvik
