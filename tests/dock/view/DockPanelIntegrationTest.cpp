// The dock panel on a real X server with openbox: its window type, where it takes clicks, and
// auto-hide driven by the real pointer (moved with xdotool) on the real clock.
#include "dock/panel/DockPanel.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "model/DockGeometry.h"

#include "RealDockFixture.h"
#include "XTestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void moveMouse(int x, int y)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

// The top-level window under the pointer at (x, y), as the X server finds it: input shapes
// count, so a window whose input region leaves the point out is passed over.
QString windowUnder(int x, int y)
{
    moveMouse(x, y);
    const QString shell =
        run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(shell);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The window's position as the X server has it (after the window manager's say).
QPoint serverPosition(WId window)
{
    const QString out =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(out);
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt())
                            : QPoint(-99999, -99999);
}

void saveScreenshot(const QRect& area, const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
}

class DockPanelIntegrationTest : public test::RealDockFixture {
protected:
    void SetUp() override
    {
        RealDockFixture::SetUp();
        if (HasFatalFailure())
            return;
        QList<DockItem> items;
        for (const char* name : {"files", "browser", "editor", "music"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        items << DockItem::make(DockItem::Kind::separator()) << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
    }

    DockWindowController& controller() { return m_dock ? *m_dock : makeDock(); }
};

} // namespace

TEST_F(DockPanelIntegrationTest, PanelIsAStickyDockWindowThatTakesNoFocus)
{
    DockWindowController& c = controller();
    c.showPanel();
    const QString id = QString::number(c.panel().winId());
    ASSERT_TRUE(test::waitUntil(
        [&] { return c.panel().isVisible() && !serverPosition(c.panel().winId()).isNull(); }));
    const QString type =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
    // The dock type comes first, so window managers that read the first known type use it.
    EXPECT_TRUE(type.contains(QStringLiteral("= _NET_WM_WINDOW_TYPE_DOCK"))) << type.toStdString();
    const QString desktop =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_DESKTOP")});
    EXPECT_TRUE(desktop.contains(QStringLiteral("4294967295"))) << desktop.toStdString();
    const QString hints =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_HINTS")});
    EXPECT_TRUE(hints.contains(QStringLiteral("input focus: False"))) << hints.toStdString();

    // Where the window manager put it: on the bottom edge of the display, centred.
    const QRect expected = *c.frame(false);
    EXPECT_TRUE(test::waitUntil([&] { return serverPosition(c.panel().winId()) == expected.topLeft(); }))
        << serverPosition(c.panel().winId()).y() << " vs " << expected.y();
    // Qt knows it too, even when the window manager reparented the panel before Qt asked where
    // it was: drops and popovers are placed by Qt's idea of the position.
    EXPECT_TRUE(test::waitUntil([&] { return c.panel().mapToGlobal(QPoint()) == expected.topLeft(); }))
        << c.panel().mapToGlobal(QPoint()).y() << " vs " << expected.y();
}

TEST_F(DockPanelIntegrationTest, ClicksInTheTransparentHeadroomReachTheWindowBelow)
{
    // A window under the dock's whole area.
    test::XTestClient::Window below;
    below.instance = "below";
    below.windowClass = "Below";
    below.title = "below";
    m_x.create(below);
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-r"), QStringLiteral("below"),
                                                 QStringLiteral("-e"), QStringLiteral("0,0,0,1280,800")});

    DockWindowController& c = controller();
    c.showPanel();
    const QRect frame = *c.frame(false);
    ASSERT_TRUE(test::waitUntil([&] { return serverPosition(c.panel().winId()) == frame.topLeft(); }));
    QCoreApplication::processEvents();

    const int x = frame.center().x();
    QString onPlate;
    ASSERT_TRUE(test::waitUntil([&] {
        onPlate = windowUnder(x, frame.bottom() - 20);
        return !onPlate.isEmpty() && onPlate != windowUnder(x, frame.top() + 5);
    })) << "the dock's transparent top takes the pointer";
    const QString inHeadroom = windowUnder(x, frame.top() + 5);
    EXPECT_EQ(inHeadroom, windowUnder(frame.left() - 30, frame.top() + 5)); // the window below
    saveScreenshot(frame, QStringLiteral("dock-x11-at-rest.png"));

    // Over the plate the dock magnifies under the real pointer.
    moveMouse(frame.left() + frame.width() / 3, frame.bottom() - 25);
    EXPECT_TRUE(test::waitUntil([&] { return !c.view().hoveredId().isEmpty(); }));
    test::waitUntil([&] { return false; }, 400); // let the magnification settle on screen
    saveScreenshot(frame, QStringLiteral("dock-x11-magnified.png"));
}

TEST_F(DockPanelIntegrationTest, PointerAtTheBottomEdgeRevealsTheTuckedDockAndLeavingTucksIt)
{
    store().mutateSettings([](DockSettings& s) {
        s.autoHide = true;
        s.autoHideDelay = 0.3;
    });
    moveMouse(640, 300);
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_TRUE(c.isTucked());
    const QRect tucked = *c.frame(true);
    const QRect shown = *c.frame(false);
    ASSERT_GT(tucked.y(), shown.y());
    // The window manager leaves a tucked dock partly off screen.
    EXPECT_TRUE(test::waitUntil([&] { return serverPosition(c.panel().winId()) == tucked.topLeft(); }))
        << serverPosition(c.panel().winId()).y() << " vs " << tucked.y();

    QElapsedTimer atEdge;
    moveMouse(640, 799);
    atEdge.start();
    ASSERT_TRUE(test::waitUntil([&] { return !c.isTucked(); }, 3000));
    EXPECT_GE(atEdge.elapsed(), 250); // not before the delay (less the first tick's slack)
    EXPECT_TRUE(test::waitUntil([&] { return serverPosition(c.panel().winId()) == shown.topLeft(); }, 3000));

    moveMouse(640, 200);
    ASSERT_TRUE(test::waitUntil([&] { return c.isTucked(); }, 3000));
    EXPECT_TRUE(test::waitUntil([&] { return serverPosition(c.panel().winId()) == tucked.topLeft(); }, 3000));
}
