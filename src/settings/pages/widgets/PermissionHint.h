#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace orvik {

// An orange note that some access is off, with a button that opens the settings pane where it
// is granted.
class PermissionHint : public QWidget {
    Q_OBJECT
public:
    // `open` receives `url` when the button is pressed and the text parses as a URL.
    PermissionHint(const QString& text, const QString& button, const QString& url,
                   std::function<void(const QString&)> open, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QString m_url;
    std::function<void(const QString&)> m_open;
    QPushButton* m_button = nullptr;
};

} // namespace orvik
