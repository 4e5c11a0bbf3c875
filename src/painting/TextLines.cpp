#include "painting/TextLines.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace orvik {

namespace {

// A tooltip line wider than the screen goes on at most this many lines.
constexpr int mostToolTipLines = 4;

} // namespace

QString elidedLines(const QString& text, const QFont& font, int width, int maximumLines,
                    Qt::TextElideMode mode)
{
    const QFontMetrics metrics(font);
    width = std::max(1, width);
    if (maximumLines <= 1)
        return metrics.elidedText(text, mode, width);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (int(lines.size()) == maximumLines - 1) {
            // The last line holds the rest, cut where it does not fit.
            lines.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

int widestLine(const QWidget* widget)
{
    constexpr int margin = 32;
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::max(margin, screen->availableGeometry().width() - 2 * margin) : 800;
}

QString toolTipText(const QString& text, const QWidget* widget)
{
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const int width = widestLine(widget);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) > width)
            line = elidedLines(line, font, width, mostToolTipLines);
    }
    return lines.join(QLatin1Char('\n'));
}

void setElidedText(QLabel& label, const QString& text, int width)
{
    const QString shown = QFontMetrics(label.font()).elidedText(text, Qt::ElideRight, std::max(1, width));
    if (label.text() != shown)
        label.setText(shown);
    label.setToolTip(shown == text ? QString() : toolTipText(text, &label));
}

} // namespace orvik
