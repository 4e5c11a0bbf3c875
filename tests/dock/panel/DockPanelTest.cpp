#include "dock/panel/DockPanel.h"

#include "platform/PanelWindows.h"

#include "XTestClient.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvik;
using test::waitUntil;

namespace {

// A window manager that keeps the panel where it decides, refuses every request without a word
// (as i3 does with one of its bars) or grants it after a few, and answers requests the panel
// sends it directly by taking them on its own terms.
class DecidingWindowManager final : public platform::PanelWindows {
public:
    void prepareDockPanel(QWindow&) override {}
    void setInputRegion(QWindow&, const QList<QRect>&) override {}
    void setVisibleRegion(QWindow&, const std::optional<QRegion>&) override {}
    bool isManaged(const QWindow&) const override { return true; }
    std::optional<QRect> placedGeometry(const QWindow& window) const override
    {
        return grantAfter > 0 && ++m_asked > grantAfter ? window.geometry() : placed;
    }
    bool requestGeometry(QWindow&, const QRect& frame) override
    {
        requests << frame;
        return true;
    }

    QRect placed;
    // After how many looks the window stands where Qt has it; 0: never.
    int grantAfter = 0;
    QList<QRect> requests;

private:
    mutable int m_asked = 0;
};

} // namespace

TEST(DockPanel, TakesTheGeometryOfAWindowManagerThatRefusesEveryRequestWithoutAWord)
{
    DecidingWindowManager manager;
    manager.placed = QRect(0, 726, 1280, 74);
    DockPanel panel;
    auto* content = new QWidget;
    panel.setContent(content);
    panel.prepareAsDock(manager);
    const QRect wanted(314, 726, 652, 74);
    panel.placeAt(wanted);
    panel.show();

    // Asked again a few times, then laid out in the window the window manager gave it.
    ASSERT_TRUE(waitUntil([&] { return panel.isPlacedByWindowManager(); }, 3000));
    EXPECT_EQ(panel.geometry(), manager.placed);
    EXPECT_EQ(content->geometry(), QRect(QPoint(), manager.placed.size()));
    EXPECT_FALSE(panel.isHoldingContent());
    EXPECT_TRUE(content->isVisible());

    // A new frame is only asked for: the panel stays as it is until the window manager answers.
    const QRect next(300, 726, 680, 74);
    panel.placeAt(next);
    EXPECT_EQ(manager.requests, QList<QRect>{next});
    EXPECT_EQ(panel.geometry(), manager.placed);

    // Shown again, the window is the window manager's to place afresh.
    panel.hide();
    EXPECT_FALSE(panel.isPlacedByWindowManager());
}

TEST(DockPanel, KeepsItsFrameWhereTheWindowManagerGrantsACorrection)
{
    DecidingWindowManager manager;
    manager.placed = QRect(0, 0, 652, 74);
    manager.grantAfter = 2;
    DockPanel panel;
    panel.setContent(new QWidget);
    panel.prepareAsDock(manager);
    const QRect wanted(314, 726, 652, 74);
    panel.placeAt(wanted);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return !panel.isHoldingContent(); }, 3000));
    waitUntil([] { return false; }, 3 * DockPanel::verifyDelayMs);
    EXPECT_FALSE(panel.isPlacedByWindowManager());
    EXPECT_EQ(panel.geometry(), wanted);
    EXPECT_TRUE(manager.requests.isEmpty());
}
