#pragma once

#include <QPushButton>
#include <QString>

namespace orvik {

// A push button in the settings window's own look, drawn on the dark window whatever the
// desktop's style: a rounded plate with a label and an optional symbol before it. Its role
// says what pressing it does: `plain` for ordinary actions, `accent` (black on the accent
// colour) for the one action a place invites, `destructive` (red on a faint red plate) for
// one that throws something away. Disabled, the whole button fades.
class SettingsButton : public QPushButton {
    Q_OBJECT
public:
    enum class Role { plain, accent, destructive };

    SettingsButton(const QString& text, Role role, QWidget* parent = nullptr);
    SettingsButton(const QString& symbol, const QString& text, Role role, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    QString symbol() const { return m_symbol; }

    // The label's colour and the plate's fill for `role`, hovered or not.
    static QColor foreground(Role role);
    static QColor fill(Role role, bool hovered);
    // How strongly a disabled button is drawn.
    static constexpr double disabledOpacity = 0.4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int horizontalPadding = 12;
    static constexpr int plateHeight = 28;
    static constexpr int symbolSide = 13;
    static constexpr int symbolGap = 6;

    Role m_role;
    QString m_symbol;
    bool m_hovered = false;
};

} // namespace orvik
