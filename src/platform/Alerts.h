#pragma once

#include <QString>
#include <QStringList>

namespace orvik::platform {

// A modal question to the user: a message, an explanation and a row of buttons.
struct Alert {
    enum class Style { Informational, Warning, Critical };

    Style style = Style::Warning;
    QString messageText;
    QString informativeText;
    // In order; the first is the default button.
    QStringList buttons;
};

// Shows alerts modally. The texts are plain text, never rich text.
class Alerts {
public:
    virtual ~Alerts() = default;

    // Brings the application to the front, shows `alert` and waits for an answer. Returns the
    // index of the chosen button in `alert.buttons`, or -1 when the alert was dismissed otherwise.
    virtual int runModal(const Alert& alert) = 0;
};

} // namespace orvik::platform
