#pragma once

#include <QString>
#include <QWidget>

namespace orvik {

// A white symbol centred on a faint white rounded square: the icon of a row whose item has no
// picture of its own (a spacer, a separator, a widget).
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    SymbolTile(const QString& symbol, int side, double cornerRadius, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_cornerRadius;
};

} // namespace orvik
