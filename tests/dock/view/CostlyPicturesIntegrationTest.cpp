// Pictures that are small on disk and costly to draw, on the real dock: eight copies of an
// interlaced PNG of 8000 by 8000 pixels (250 KB each) on the file shelf. Opening the shelf
// never holds the GUI thread while their thumbnails are made, and the shelf is on screen at once.
#include "FileTilesFixture.h"

#include "Heartbeat.h"
#include "LargePictures.h"

#include "dock/stacks/FileGridView.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace orvik;
using orvik::test::waitLong;

namespace {

class CostlyPicturesIntegrationTest : public test::FileTilesFixture {
protected:
    void SetUp() override
    {
        FileTilesFixture::SetUp();
        store().setItems({DockItem::make(DockItem::Kind::widget(WidgetKind::shelf))});
    }
};

TEST_F(CostlyPicturesIntegrationTest, ThumbnailsOfHugeInterlacedPicturesNeverHoldTheShelf)
{
    const QByteArray picture = test::solidPng(8000, 8000, true);
    QList<QUrl> files;
    for (int i = 0; i < 8; ++i)
        files << QUrl::fromLocalFile(writeFile(QStringLiteral("Pictures/huge-%1.png").arg(i), picture));
    shelf().add(files);
    const qint64 allowedGapMs = test::allowedHeartbeatGapMs();
    showDock();
    test::Heartbeat heartbeat;
    QElapsedTimer opening;
    opening.start();
    PopoverWindow* popover =
        clickForPopover(tile([](const DockEntry& entry) { return entry.content.asWidget() != nullptr; }));
    const qint64 shownMs = opening.elapsed();
    ASSERT_TRUE(popover && popover->isVisible());
    auto* view = qobject_cast<ShelfView*>(popover->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->grid().entries().size(), 8);
    // Every thumbnail is answered (made or refused) before long; the shelf is drawn meanwhile.
    QTest::qWait(3000);
    popover->update();
    QTest::qWait(200);
    std::printf("eight huge interlaced pictures on the shelf: shown after %lld ms, longest GUI gap %lld ms "
                "(allowed %lld)\n",
                static_cast<long long>(shownMs), static_cast<long long>(heartbeat.longestGapMs()),
                static_cast<long long>(allowedGapMs));
    RecordProperty("longestGapMs", int(heartbeat.longestGapMs()));
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
}

} // namespace
