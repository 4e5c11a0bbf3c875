#pragma once

#include <QByteArray>
#include <QColor>

namespace orvik::test {

// Pictures that are small on disk and costly to draw, as a hostile or careless theme, icon pack
// or download holds them; made at test time.

// A PNG of `width` by `height` pixels of one colour with an alpha channel, interlaced (Adam7)
// when `interlaced`: 8000 by 8000 pixels take about 250 KB.
QByteArray solidPng(int width, int height, bool interlaced, QColor color = QColor(40, 120, 200));

// An SVG document of `paths` small filled paths (about 95 bytes each) on a 256 by 256 canvas.
QByteArray manyPathsSvg(int paths);

} // namespace orvik::test
