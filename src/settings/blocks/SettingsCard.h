#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvik {

// A titled section of a page: a header (optional symbol, title, optional trailing control)
// over the caller's content, on a rounded card with a faint inner border. Pages fill it
// through addWidget/addLayout or contentLayout().
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(const QString& title, const QString& symbol = {}, QWidget* trailing = nullptr,
                          QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }
    QWidget* trailing() const { return m_trailing; }

    // The content column (spacing 16 under the header); rows go here.
    QVBoxLayout* contentLayout() const { return m_content; }
    void addWidget(QWidget* widget, int stretch = 0);
    void addLayout(QLayout* layout, int stretch = 0);

    static constexpr int padding = 18;
    static constexpr int spacing = 16;
    static constexpr double cornerRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_symbol;
    QWidget* m_trailing = nullptr;
    QVBoxLayout* m_content = nullptr;
};

} // namespace orvik
