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

// An SVG document of one path of `segments` short lines to and fro, stroked 40 wide with a dash
// pattern of 0.01 (about 4.5 bytes a segment): every segment makes some 600 dashes.
QByteArray dashedPathSvg(int segments);
// An SVG document of one path of `segments` short lines to and fro, stroked `width` wide with
// round joins: each join is an arc as wide as the stroke.
QByteArray roundJoinedSvg(int segments, int width);
// An SVG document of one filled path of `curves` curves that reach a million units beyond its
// 256 by 256 canvas and back.
QByteArray farCurvesSvg(int curves);
// An SVG document of `width` by `height` that shows the SVG document `inner` as an image in a
// data: address.
QByteArray nestingSvg(const QByteArray& inner, int width = 256, int height = 256);

// A progressive JPEG of `width` by `height` pixels with three components at full resolution, of
// one colour (its first scan alone): about 3 bits for each 8 by 8 pixels on disk.
QByteArray progressiveJpeg(int width, int height);

} // namespace orvik::test
