#pragma once

#include <QToolButton>

namespace orvik {

// The "xmark.circle.fill" button at the end of a list row: secondary, red while its row is
// hovered (setAlert).
class RemoveButton : public QToolButton {
    Q_OBJECT
public:
    explicit RemoveButton(const QString& toolTip, QWidget* parent = nullptr);

    void setAlert(bool alert);
    bool isAlert() const { return m_alert; }

    // The platform's red in its dark-appearance value.
    static QColor red();

private:
    bool m_alert = false;
};

} // namespace orvik
