#pragma once

#include "platform/WindowCapture.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

namespace orvik::test {

// Sizes and pictures the test sets. Answers wait until the test calls answerAll() (or
// answerNext()), so a test decides what is still in flight when the pointer moves on.
class FakeWindowCapture final : public platform::WindowCapture {
public:
    bool isAvailable() const override { return true; }

    void measure(const QList<std::uint32_t>& windows, QObject* context,
                 std::function<void(const QList<QSize>&)> done) override
    {
        measured.append(windows);
        QList<QSize> result;
        for (std::uint32_t window : windows)
            result.append(sizes.value(window));
        queue(context, [done = std::move(done), result] { done(result); });
    }

    void capture(const QList<Request>& requests, QObject* context,
                 std::function<void(const QList<QImage>&)> done) override
    {
        QList<QImage> result;
        for (const Request& request : requests) {
            captured.append(request);
            QImage image;
            if (capturable.value(request.window, true) && sizes.contains(request.window)) {
                image = QImage(request.size, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
            }
            result.append(image);
        }
        queue(context, [done = std::move(done), result] { done(result); });
    }

    void raise(std::uint32_t window) override { raised.append(window); }

    // Delivers the oldest answer still waiting; false when none waits.
    bool answerNext()
    {
        if (m_waiting.isEmpty())
            return false;
        const Waiting next = m_waiting.takeFirst();
        if (next.context)
            next.answer();
        return true;
    }
    // Delivers every answer, including those the delivered ones cause.
    void answerAll()
    {
        while (answerNext()) {
        }
    }
    int waiting() const { return int(m_waiting.size()); }

    QHash<std::uint32_t, QSize> sizes;
    // Windows that give no picture (minimised, on another desktop); capturable when absent.
    QHash<std::uint32_t, bool> capturable;
    QList<QList<std::uint32_t>> measured;
    QList<Request> captured;
    QList<std::uint32_t> raised;

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> answer;
    };
    void queue(QObject* context, std::function<void()> answer)
    {
        m_waiting.append({context, std::move(answer)});
    }

    QList<Waiting> m_waiting;
};

} // namespace orvik::test
