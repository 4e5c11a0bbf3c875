#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace orvik {

// A plain-text label that shortens its text to the room it is given, in the middle or at the
// end, and shows the whole text as its tooltip. One line unless given more: then the text
// wraps at words and a last line that would not hold the rest ends with "…".
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    // At most `lines` lines (1 or more), wrapped at word boundaries.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }

    // `text` in `font` wrapped to `width` pixels on at most `maximumLines` lines (joined with
    // "\n"), the last one cut with an ellipsis when the rest does not fit on it.
    static QString elidedLines(const QString& text, const QFont& font, int width, int maximumLines,
                               Qt::TextElideMode mode = Qt::ElideRight);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
    int m_maximumLines = 1;
};

} // namespace orvik
