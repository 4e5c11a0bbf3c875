#pragma once

#include <QByteArray>
#include <QColor>

namespace orvik::test {

// Pictures that are small on disk and costly to draw, as a hostile or careless theme, icon pack
// or download holds them; made at test time.

// A PNG of `width` by `height` pixels of one colour with an alpha channel, interlaced (Adam7)
// when `interlaced`: 8000 by 8000 pixels take about 250 KB.
QByteArray solidPng(int width, int height, bool interlaced, QColor color = QColor(40, 120, 200));

// An SVG document of `paths` small filled paths (about 75 bytes each) on a 256 by 256 canvas.
QByteArray manyPathsSvg(int paths);
// `bytes` compressed as gzip writes them (as in a .svgz file).
QByteArray gzipped(const QByteArray& bytes);

// An SVG document of `layers` translucent squares as large as its 256 by 256 canvas: few bytes,
// and each layer blends every pixel drawn.
QByteArray layeredSvg(int layers);

} // namespace orvik::test
