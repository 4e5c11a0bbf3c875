/*
 * Keeps the full text apart from the text shown. Each new text, line limit or resize recomputes
 * the shown text from the full text at the current contents width, so shortening never compounds
 * on an already shortened string.
 */
#include "settings/blocks/ElidedLabel.h"

#include "painting/TextLines.h"

#include <algorithm>

namespace orvik {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // The ignored horizontal policy lets a layout give the label less than its text's width, which
    // is when eliding takes effect; minimumSizeHint keeps at least 40 px.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    setToolTip(toolTipText(text, this));
    elide();
}

void ElidedLabel::setMaximumLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    // Wrapped lines give the label a height for its width.
    setWordWrap(lines > 1);
    elide();
}

QString ElidedLabel::elidedLines(const QString& text, const QFont& font, int width, int maximumLines,
                                 Qt::TextElideMode mode)
{
    return orvik::elidedLines(text, font, width, maximumLines, mode);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(40, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const QString shown = elidedLines(m_fullText, font(), contentsRect().width(), m_maximumLines, m_mode);
    // Setting only on a change avoids a relayout on every resize that leaves the text as it was.
    if (shown != text())
        setText(shown);
}

} // namespace orvik
