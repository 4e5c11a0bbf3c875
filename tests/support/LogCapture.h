#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvik::test {

// Collects the messages logged in the program's categories ("orvik.*") while it lives, instead
// of printing them; messages of other categories pass on as before.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the captured warnings and worse, oldest first.
    QStringList warnings() const;
    // Those of `warnings()` that contain `text`.
    QStringList warningsContaining(const QString& text) const;
    void clear() { m_messages.clear(); }

private:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QList<Message> m_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace orvik::test
