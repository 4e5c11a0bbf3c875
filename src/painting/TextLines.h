#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvik {

// `text` in `font` wrapped to `width` pixels (at words, and anywhere in a word longer than a
// line) on at most `maximumLines` lines joined with "\n", the last one cut with an ellipsis when
// the rest does not fit on it. One line is `text` elided as `mode` says.
QString elidedLines(const QString& text, const QFont& font, int width, int maximumLines,
                    Qt::TextElideMode mode = Qt::ElideRight);

// The widest a line of text shown on its own near `widget` (a tooltip, a menu) may run: its
// screen's width, less a margin on each side.
int widestLine(const QWidget* widget);

// `text` as a tooltip near `widget` shows it: each of its lines that is wider than the screen is
// wrapped on a few lines and cut there. Qt breaks a tooltip's lines only between words, so one
// long word made a tooltip as wide as the word.
QString toolTipText(const QString& text, const QWidget* widget);

// Shows `text` (a name from outside) in `label` on one line at most `width` pixels wide: elided
// at its end when it is wider, and then whole in the label's tooltip.
void setElidedText(QLabel& label, const QString& text, int width);

} // namespace orvik
