#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace orvik {

// A permission's state on a faint green or orange plate: a seal when granted, a lock and a
// "Grant Access" button (which runs `action`) when not.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& title, bool granted, std::function<void()> action,
                  QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isGranted() const { return m_granted; }
    // Null when granted.
    QPushButton* grantButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_granted;
    QPushButton* m_button = nullptr;
};

} // namespace orvik
