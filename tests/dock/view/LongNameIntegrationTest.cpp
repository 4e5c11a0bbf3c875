// A launcher whose name is a megabyte long, pinned in the real dock under openbox, and the
// pointer resting on its tile: the name is read cut to the bound of every text from outside, its
// label stands no wider than the dock's view, and the GUI thread goes on answering its timer
// while the label shows.
#include "dock/look/DockLabel.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "platform/AppCatalog.h"
#include "platform/OutsideText.h"

#include "Heartbeat.h"
#include "PointerDrive.h"
#include "ProcFiles.h"
#include "RealDockFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace orvik;
using orvik::test::movePointer;
using orvik::test::waitUntil;

namespace {

// The most memory this process has held resident so far, in KiB.
qint64 peakResidentKiB()
{
    const qint64 kib = test::memoryKiB(QCoreApplication::applicationPid(), "VmHWM");
    return kib < 0 ? 0 : kib;
}

class LongNameIntegrationTest : public test::RealDockFixture {};

} // namespace

TEST_F(LongNameIntegrationTest, RestingOnATileWithAMegabyteNameKeepsTheLabelAndTheThreadSmall)
{
    const QString path = writeFile(QStringLiteral(".local/share/applications/big.desktop"),
                                   "[Desktop Entry]\nType=Application\nName=" + QByteArray(1000000, 'A') +
                                       "\nExec=/bin/true\nMimeType=inode/directory;\n");
    store().setItems({DockItem::make(DockItem::Kind::app(path)), DockItem::make(DockItem::Kind::trash())});
    makeDock();
    paintTiles();
    m_dock->showPanel();
    ASSERT_TRUE(awaitPlacedPanel());
    DockView& view = m_dock->view();
    const DockEntry big = tile([](const DockEntry& entry) { return entry.content.asApp() != nullptr; });

    // Shown before the catalog may have read the launcher, as on a later start: named by it all
    // the same once it has.
    platform::AppCatalog& catalog = platform::AppCatalog::shared();
    ASSERT_TRUE(waitUntil([&] { return catalog.entryForPath(path).has_value(); }, 20000));
    const QString name = m_tiles->labelFor(big);
    EXPECT_EQ(name, QString(platform::outsideTextLimit, QLatin1Char('A')));

    const qint64 allowedGap = test::allowedHeartbeatGapMs();
    const qint64 peakBefore = peakResidentKiB();
    test::Heartbeat heartbeat;
    // Two moves, so the pointer arrives over the tile rather than the tile under it.
    const QPoint centre = screenCentre(big);
    ASSERT_TRUE(movePointer(centre - QPoint(4, 0)));
    ASSERT_TRUE(movePointer(centre));
    ASSERT_TRUE(
        waitUntil([&] { return view.hoveredId() == big.id && m_tiles->labelOpacity(big.id) >= 1; }, 10000));
    QTest::qWait(1500);
    const qint64 gap = heartbeat.longestGapMs();
    const qint64 grown = peakResidentKiB() - peakBefore;

    // The label as drawn: the dark capsule's run along the row through its middle.
    const std::optional<QRectF> frame = view.presentedFrame(big.id);
    ASSERT_TRUE(frame);
    const QImage drawn = view.grab().toImage();
    const double scale = drawn.width() / view.logicalSize().width();
    const int row = int(
        (frame->top() - DockLabel::bottomGap + DockLabel::size(QStringLiteral("A")).height() / 2) * scale);
    int first = -1;
    int last = -1;
    for (int x = 0; row >= 0 && row < drawn.height() && x < drawn.width(); ++x) {
        if (drawn.pixelColor(x, row).alpha() > 100) {
            last = x;
            if (first < 0)
                first = x;
        }
    }
    EXPECT_GT(last - first, 100) << "the label shows";
    // Whole, and so centred on its tile: one the view's edge cut off would not be.
    EXPECT_NEAR((first + last) / 2.0, frame->center().x() * scale, 2);
    EXPECT_LE(gap, allowedGap);
    EXPECT_LT(grown, 64 * 1024) << "KiB";
    std::printf("label drawn %d px wide in a view %d px wide; longest GUI gap while hovering %lld ms "
                "(allowed %lld); peak resident memory grew %lld KiB\n",
                last - first + 1, drawn.width(), static_cast<long long>(gap),
                static_cast<long long>(allowedGap), static_cast<long long>(grown));
}
