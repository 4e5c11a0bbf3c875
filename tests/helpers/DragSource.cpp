// A drag source in a process of its own, for integration tests that drop files on the dock
// through a real XDND drag, the way a file manager would.
//
//   orvik_drag_source X Y FILE...
//
// Shows a plain window with its top-left corner at (X, Y), placed exactly (the window manager
// leaves it alone), and prints "ready CX CY" with the window's centre once it is on screen. A
// left press anywhere in it starts a drag of the files' URLs offering copy and move; when the
// drag ends it prints "dropped copy", "dropped move" or "dropped ignore". It stays up after the
// drop, because the target fetches the dropped data from it only then, and quits when the test
// ends it or after a minute, so a failed test leaves nothing behind.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include "HelperWindow.h"

namespace {

using orvik::test::helper::say;

class DragSourceWindow : public QWidget {
public:
    explicit DragSourceWindow(QList<QUrl> urls)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_urls(std::move(urls))
    {
        setFixedSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(60, 110, 170));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("drag me"));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_started)
            return;
        m_started = true;
        say("pressed");
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(m_urls);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        switch (action) {
        case Qt::CopyAction:
            say("dropped copy");
            break;
        case Qt::MoveAction:
            say("dropped move");
            break;
        default:
            say("dropped ignore");
            break;
        }
    }

private:
    QList<QUrl> m_urls;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: orvik_drag_source X Y FILE...\n", stderr);
        return 2;
    }
    QList<QUrl> urls;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        urls.append(QUrl::fromLocalFile(arguments[i]));

    DragSourceWindow window(urls);
    orvik::test::helper::showAndAnnounce(window, arguments[1].toInt(), arguments[2].toInt());
    return app.exec();
}
