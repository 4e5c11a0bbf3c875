#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvik::platform {

// Pictures read from files the program does not own: theme icons, icon packs, custom icons,
// files in stacks, players' artwork. Only a regular file is read, opened without waiting and
// never beyond largestFile, so a named pipe or a device posing as a picture is passed over. An
// SVG is drawn without what it links to outside itself: Qt's renderer would open a linked image
// (or style sheet) itself, and wait for ever on a named pipe. A compressed SVG (.svgz) is
// inflated, within the same bound, and drawn the same way.
//
// What a picture may cost is bounded (Budget): a small file can claim an enormous picture, or an
// SVG hundreds of thousands of shapes. A picture beyond its budget, or not decoded within its
// time, is not drawn; nothing is printed either way. The reading runs where it is called: the
// dock calls it on workers, except for small pictures under smallBudget().
struct ImageFile {
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    // What drawing one picture may cost.
    struct Budget {
        // The pixels a picture's header may claim when the picture is read a row at a time or
        // scaled while it is read (PNG, JPEG): each is still read once.
        qint64 pixels = 100'000'000;
        // The pixels held at once: a picture of a format decoded whole (an interlaced PNG too
        // large to read from its first pass, GIF, BMP, ...), or one before its last scaling.
        qint64 heldPixels = 4096 * 4096;
        // An SVG's bytes (a compressed one's once inflated) and its elements, images inside it
        // included: they bound the memory and time it takes to draw. Icons have hundreds of
        // elements, detailed drawings a few thousand.
        qint64 svgBytes = 4 * 1024 * 1024;
        int svgElements = 20'000;
        // The work of drawing any one shape of an SVG (ShapeWork), which bounds the memory and
        // time of that drawing (measured at most about 26 bytes and 0.35 microseconds a unit):
        // icons' shapes take up to a few tens of thousands, those of detailed drawings a few
        // hundred thousand; a dash pattern of 0.01 along a path of 250 segments takes 20 million.
        double svgShapeWork = 3'000'000;
        // The time decoding may take; a picture not decoded by then is given up.
        int milliseconds = 3000;
    };
    // What a picture drawn where it is asked for may cost: small pictures only (a symbol of a
    // button or a menu), so that one never holds its caller long.
    static Budget smallBudget();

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
        Budget budget;
    };

    // The picture in the file at `path`; null when it is none, or no regular file.
    static QImage read(const QString& path, const Reading& reading);
    // The picture in `bytes`; null when they hold none.
    static QImage decode(const QByteArray& bytes, const Reading& reading);

    // The one rule of what the dock draws, which the open panels offer and a chosen custom icon
    // is checked against: the endings of the formats read here ("png", "svg", "svgz", "jpg", and
    // whatever else the image plugins installed read), lower-case.
    static const QStringList& drawableSuffixes();
    // Whether `bytes`, the content of the file `name`, is a picture the dock draws: one of a format
    // read here (as the name's ending names it, or as the bytes tell), within its budget by what its
    // header says; an SVG is drawn, as large as an icon, within its budget.
    static bool isDrawable(const QString& name, const QByteArray& bytes);

    // The SVG document `svg` without any link to what lies outside it: an image (or anything
    // else) that names a file or an address is left out, and so are style sheets named in
    // processing instructions and the document type with its entities. Links to the document's
    // own parts ("#id") stay, and so do images inside data: addresses, an SVG among them cleaned
    // the same way. Empty when `svg` is no well-formed XML, or holds more elements than a budget
    // allows.
    static QByteArray withoutOutsideLinks(const QByteArray& svg);
};

} // namespace orvik::platform
