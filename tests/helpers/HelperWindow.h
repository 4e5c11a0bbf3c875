#pragma once

// What the test helper programs (drag source, drop target) share: a line protocol on their
// output and the "ready CX CY" line once their window is on screen.

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace orvik::test::helper {

inline void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Places `window` with its top-left corner at (x, y), shows it and says "ready CX CY" with its
// centre once the server shows it, so the pointer can be pressed on it. The program quits after
// a minute, so a failed test leaves nothing behind.
inline void showAndAnnounce(QWidget& window, int x, int y)
{
    window.move(x, y);
    window.show();
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->stop();
        const QPoint centre = window.mapToGlobal(window.rect().center());
        say("ready " + QByteArray::number(centre.x()) + ' ' + QByteArray::number(centre.y()));
    });
    poll->start(10);
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
}

} // namespace orvik::test::helper
