/*
 * Shows an Alert as a blocking QMessageBox and answers with the index of the button pressed.
 */
#include "platform/linux/qt/MessageBoxAlerts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace orvik::platform {
namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Style::Informational:
        return QMessageBox::Information;
    case Alert::Style::Warning:
        return QMessageBox::Warning;
    case Alert::Style::Critical:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the three named styles.
    return QMessageBox::Warning;
}

} // namespace

MessageBoxAlerts& MessageBoxAlerts::shared() {
    static MessageBoxAlerts alerts;
    return alerts;
}

int MessageBoxAlerts::runModal(const Alert& alert) {
    QMessageBox box;
    box.setIcon(iconFor(alert.style));
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    // The informative label guesses its format on its own; texts here are never markup.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    // The dock stays on top of other windows; the question must not open behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);

    QList<QAbstractButton*> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        const QString& title = alert.buttons[i];
        // Roles come from position and title. For example, {"Save", "Cancel", "Delete"} makes Save
        // the accept and default button, Cancel the reject and Escape button, and Delete an
        // action.
        const bool cancels = title == QLatin1String("Cancel");
        QPushButton* button =
            box.addButton(title, i == 0 ? QMessageBox::AcceptRole
                                        : (cancels ? QMessageBox::RejectRole : QMessageBox::ActionRole));
        if (i == 0)
            box.setDefaultButton(button);
        if (cancels)
            box.setEscapeButton(button);
        buttons.append(button);
    }

    // The box is shown, raised and activated before exec so that it takes focus over the dock.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // The position in alert.buttons of the button pressed. indexOf gives -1 when clickedButton is
    // null or not among them.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

} // namespace orvik::platform
