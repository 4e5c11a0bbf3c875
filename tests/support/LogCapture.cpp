#include "LogCapture.h"

#include <QByteArrayView>

#include <cstdio>

namespace orvik::test {
namespace {

LogCapture* current = nullptr;

} // namespace

LogCapture::LogCapture()
{
    Q_ASSERT(!current);
    current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (current && context.category && QByteArrayView(context.category).startsWith("orvik.")) {
        current->m_messages.append({type, QString::fromLatin1(context.category), text});
        return;
    }
    if (current && current->m_previous)
        current->m_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

QStringList LogCapture::warnings() const
{
    QStringList texts;
    for (const Message& message : m_messages) {
        if (message.type == QtWarningMsg || message.type == QtCriticalMsg || message.type == QtFatalMsg)
            texts.append(message.text);
    }
    return texts;
}

QStringList LogCapture::warningsContaining(const QString& text) const
{
    return warnings().filter(text);
}

} // namespace orvik::test
