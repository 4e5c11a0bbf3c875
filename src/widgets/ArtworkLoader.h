#pragma once

#include <QImage>
#include <QUrl>

#include <functional>

class QObject;

namespace orvik {

namespace platform {
class FileWork;
class HttpFetcher;
}

// Loads album artwork from the address a player gives: a local file ("file:") is read through
// FileWork (it may lie on a mount that stops answering, with the music), a web address ("http:",
// "https:") is downloaded; nothing else is fetched. Reading, downloading and decoding happen off
// the GUI thread, each bounded in size, downloads in time too.
class ArtworkLoader {
public:
    // Artwork files and downloads larger than this are not taken.
    static constexpr qint64 maximumBytes = 16 * 1024 * 1024;
    // A download that has not ended after this long is abandoned.
    static constexpr int downloadTimeoutMs = 15000;

    // `files` reads local files; unset, FileWork::shared().
    explicit ArtworkLoader(platform::HttpFetcher& http, platform::FileWork* files = nullptr);

    // Loads the image at `url` and calls `done` once on the GUI thread, with a null image when
    // there is none (not found, too large, not an image, an address of another kind). Nothing is
    // called when `context` is destroyed first.
    void load(const QUrl& url, const QObject* context, std::function<void(QImage)> done);

private:
    platform::HttpFetcher& m_http;
    platform::FileWork* m_files;
};

} // namespace orvik
