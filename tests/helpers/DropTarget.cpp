// A drop target in a process of its own, for integration tests that drag files out of the dock
// to another program through a real XDND drag, the way a file manager would receive them.
//
//   orvik_drop_target X Y ACTION
//
// Shows a plain window with its top-left corner at (X, Y), placed exactly (the window manager
// leaves it alone), and prints "ready CX CY" with the window's centre once it is on screen. It
// takes drops of URLs with ACTION ("copy", "move" or "link") and prints "entered" when a drag
// first comes over it and "dropped ACTION URL..." for each drop; it touches no file. It quits
// when the test ends it or after a minute, so a failed test leaves nothing behind.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include "HelperWindow.h"

namespace {

using orvik::test::helper::say;

class DropTargetWindow : public QWidget {
public:
    DropTargetWindow(Qt::DropAction action, QByteArray actionName)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_action(action)
        , m_actionName(std::move(actionName))
    {
        setFixedSize(200, 160);
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(170, 110, 60));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("drop here"));
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!event->mimeData()->hasUrls() || !(event->possibleActions() & m_action)) {
            event->ignore();
            return;
        }
        if (!m_entered) {
            m_entered = true;
            say("entered");
        }
        event->setDropAction(m_action);
        event->accept();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(m_action);
        event->accept();
    }

    void dropEvent(QDropEvent* event) override
    {
        QByteArray line = "dropped " + m_actionName;
        for (const QUrl& url : event->mimeData()->urls())
            line += ' ' + url.toEncoded();
        event->setDropAction(m_action);
        event->accept();
        say(line);
    }

private:
    Qt::DropAction m_action;
    QByteArray m_actionName;
    bool m_entered = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString name = arguments.value(3);
    Qt::DropAction action = Qt::IgnoreAction;
    if (name == QLatin1String("copy"))
        action = Qt::CopyAction;
    else if (name == QLatin1String("move"))
        action = Qt::MoveAction;
    else if (name == QLatin1String("link"))
        action = Qt::LinkAction;
    if (arguments.size() != 4 || action == Qt::IgnoreAction) {
        std::fputs("usage: orvik_drop_target X Y copy|move|link\n", stderr);
        return 2;
    }

    DropTargetWindow window(action, name.toUtf8());
    orvik::test::helper::showAndAnnounce(window, arguments[1].toInt(), arguments[2].toInt());
    return app.exec();
}
