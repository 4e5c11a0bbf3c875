#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace orvik::platform {

// Pictures read from files the program does not own: theme icons, icon packs, custom icons,
// files in stacks, players' artwork. Only a regular file is read, opened without waiting and
// never beyond largestFile, so a named pipe or a device posing as a picture is passed over. An
// SVG is drawn without what it links to outside itself: Qt's renderer would open a linked image
// (or style sheet) itself, and wait for ever on a named pipe.
struct ImageFile {
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    // How a picture is read.
    struct Reading {
        // The format to read it as ("png", "svg"); empty: told from the bytes, which asks every
        // image plugin installed (and loads them all for good).
        QByteArray format;
        // When the named format does not read the bytes, tell theirs from them.
        bool guessOnFailure = false;
        // Fitted into this size, its shape kept; an invalid or empty size keeps its own.
        QSize fitInto;
        // Scaled up to fit as well as down.
        bool enlarge = true;
    };

    // The picture in the file at `path`; null when it is none, or no regular file.
    static QImage read(const QString& path, const Reading& reading);
    // The picture in `bytes`; null when they hold none.
    static QImage decode(const QByteArray& bytes, const Reading& reading);

    // The SVG document `svg` without any link to what lies outside it: an image (or anything
    // else) that names a file or an address is left out, and so are style sheets named in
    // processing instructions and the document type with its entities. Links to the document's
    // own parts ("#id") stay, and so do images inside data: addresses, an SVG among them cleaned
    // the same way. Empty when `svg` is no well-formed XML.
    static QByteArray withoutOutsideLinks(const QByteArray& svg);
};

} // namespace orvik::platform
