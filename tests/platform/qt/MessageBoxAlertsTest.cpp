/*
 * Drives the shared MessageBoxAlerts through a real modal QMessageBox. A zero-delay timer is
 * queued before runModal starts, so it fires inside the box's event loop. The timer records how
 * the box looks, then answers it with a click or a key. Each case checks the returned button index
 * and what was seen.
 */
#include "platform/linux/qt/MessageBoxAlerts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace orvik::test {
namespace {

using platform::Alert;

// What the box looked like while it was open.
struct Seen {
    QString text;
    QString informativeText;
    // Stays AutoText if the named informative label is not found, and then the PlainText check
    // fails.
    Qt::TextFormat informativeFormat = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
};

// Runs `alert` and, once its box is up, records it and answers with `answer`.
int runAndAnswer(const Alert& alert, const std::function<void(QMessageBox&)>& answer, Seen* seen) {
    // The lambda captures by reference. That holds only because runModal blocks until the box is
    // answered. A failing ASSERT here returns from the lambda alone, and the box then stays open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen->text = box->text();
        seen->informativeText = box->informativeText();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            seen->informativeFormat = label->textFormat();
        for (QAbstractButton* button : box->buttons())
            seen->buttons.append(button->text());
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        answer(*box);
    });
    return platform::MessageBoxAlerts::shared().runModal(alert);
}

TEST(MessageBoxAlertsTest, AnswersWithTheIndexOfTheChosenButton) {
    Alert alert;
    alert.messageText = QStringLiteral("Are you sure you want to permanently erase the items in the Trash?");
    // The markup is there to prove that it is shown literally: the test expects Qt::PlainText.
    alert.informativeText = QStringLiteral("<b>You can't undo this action.</b>");
    alert.buttons = {QStringLiteral("Empty Trash"), QStringLiteral("Cancel")};

    const auto click = [](const QString& title) {
        return [title](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == title)
                    button->click();
            }
        };
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        int index;
    } cases[] = {
        {"first button", click(QStringLiteral("Empty Trash")), 0},
        {"Cancel", click(QStringLiteral("Cancel")), 1},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 1},
        {"Return takes the default", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
    };
    for (const auto& c : cases) {
        Seen seen;
        EXPECT_EQ(runAndAnswer(alert, c.answer, &seen), c.index) << c.name;
        EXPECT_EQ(seen.text, alert.messageText) << c.name;
        EXPECT_EQ(seen.informativeText, alert.informativeText) << c.name;
        EXPECT_EQ(seen.informativeFormat, Qt::PlainText) << c.name;
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Empty Trash")) << c.name;
        // The order of box->buttons() need not follow alert.buttons, so the titles are compared
        // sorted.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Empty Trash")}))
            << c.name;
    }
}

} // namespace
} // namespace orvik::test
