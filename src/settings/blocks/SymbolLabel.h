#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace orvik {

// A symbol followed by a line of plain text, both in one colour and size (the notes and status
// lines of the widget options).
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, double pixelSize, const QColor& color,
                QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setText(const QString& text);
    QString symbol() const { return m_symbol; }
    QString text() const;
    QLabel* textLabel() const { return m_text; }

private:
    void updateSymbol();

    QString m_symbol;
    double m_pixelSize;
    QColor m_color;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace orvik
