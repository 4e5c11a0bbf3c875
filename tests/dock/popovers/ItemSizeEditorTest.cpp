#include "dock/popovers/ItemSizeEditor.h"

#include "dock/look/SliderRow.h"
#include "dock/panel/PopoverWindow.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include "StoreFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using Scales = ItemSizeEditor::Scales;

TEST(ItemSizeEditorScales, TheOtherScaleFollowsInProportionWithinTheRange)
{
    struct Case {
        Scales current;
        double moved;
        bool keep;
        Scales width; // after moving the width to `moved`
    };
    const Case cases[] = {
        {{1.0, 1.0}, 2.0, true, {2.0, 2.0}},
        {{1.0, 1.0}, 2.5, true, {2.5, 2.5}},
        {{2.0, 0.6}, 1.0, true, {1.0, 0.5}}, // 0.3 clamped up
        {{1.0, 2.0}, 2.0, true, {2.0, 2.5}}, // 4.0 clamped down: the ratio is lost at the limits
        {{1.0, 1.7}, 2.0, false, {2.0, 1.7}},
        {{0.0, 1.0}, 0.5, true, {0.5, 2.5}}, // a zero scale divides by 0.01, not by zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemSizeEditor::widthMoved(c.current, c.moved, c.keep), c.width)
            << c.current.width << "x" << c.current.height << " -> " << c.moved;
        // The height slider is the mirror image.
        const Scales mirrored =
            ItemSizeEditor::heightMoved({c.current.height, c.current.width}, c.moved, c.keep);
        EXPECT_EQ(mirrored, (Scales{c.width.height, c.width.width}));
    }
}

class ItemSizeEditorTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store().setItems({});
        DockItem item = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
        id = item.id;
        store().setItems({item});
        takeSaves();
    }

    // Moves a row's slider as the user would, to the position of `value`.
    static void slide(SliderRow* row, double value)
    {
        row->slider()->setValue(SliderRow::positionFor(value, {0.5, 2.5}, std::nullopt));
    }

    Scales stored() const
    {
        const auto item = const_cast<ItemSizeEditorTest*>(this)->store().item(id);
        return {item->widthScale.value_or(-1), item->heightScale.value_or(-1)};
    }

    QUuid id;
};

TEST_F(ItemSizeEditorTest, SlidersWriteBothScalesAndResetReturnsToNormal)
{
    ItemSizeEditor editor(store(), defaults(), id);
    EXPECT_EQ(editor.widthRow()->valueText(), QStringLiteral("1.0×"));
    EXPECT_EQ(editor.heightRow()->valueText(), QStringLiteral("1.0×"));
    EXPECT_FALSE(editor.resetButton()->isEnabled());
    EXPECT_TRUE(editor.proportionsBox()->isChecked()); // the lock is on until chosen otherwise

    slide(editor.widthRow(), 2.0);
    EXPECT_EQ(stored(), (Scales{2.0, 2.0}));
    EXPECT_EQ(editor.heightRow()->valueText(), QStringLiteral("2.0×"));
    EXPECT_TRUE(editor.resetButton()->isEnabled());

    // Back to 1.0 on the height: both scales return to none.
    slide(editor.heightRow(), 1.0);
    EXPECT_EQ(stored(), (Scales{-1, -1}));
    EXPECT_FALSE(editor.resetButton()->isEnabled());

    QTest::mouseClick(editor.proportionsBox(), Qt::LeftButton);
    EXPECT_FALSE(editor.proportionsBox()->isChecked());
    slide(editor.widthRow(), 1.5);
    EXPECT_EQ(stored(), (Scales{1.5, -1})); // the untouched height of 1.0 is stored as none
    EXPECT_EQ(editor.heightRow()->valueText(), QStringLiteral("1.0×"));

    editor.show();
    ASSERT_TRUE(editor.resetButton()->isEnabled());
    QTest::mouseClick(editor.resetButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), (Scales{-1, -1}));
    EXPECT_EQ(editor.widthRow()->valueText(), QStringLiteral("1.0×"));
    EXPECT_FALSE(editor.resetButton()->isEnabled());
}

TEST_F(ItemSizeEditorTest, StoreChangesShowWithoutBeingWrittenBack)
{
    ItemSizeEditor editor(store(), defaults(), id);
    ItemSizeEditor other(store(), defaults(), id);

    // A value beyond the sliders' range, as an older release or the other editor may leave it:
    // the knob stops at the end, the text tells the truth, and nothing is saved over it.
    store().mutateItems([](QList<DockItem>& items) { items[0].widthScale = 3.0; });
    takeSaves();
    QSignalSpy itemChanges(&store(), &DockStore::itemsChanged);
    other.widthRow()->refresh();
    EXPECT_EQ(editor.widthRow()->valueText(), QStringLiteral("3.0×"));
    EXPECT_EQ(editor.widthRow()->slider()->value(), editor.widthRow()->slider()->maximum());
    EXPECT_EQ(itemChanges.count(), 0);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_EQ(stored().width, 3.0);

    // A change through one editor shows in the other at once.
    slide(editor.heightRow(), 0.5);
    EXPECT_EQ(other.heightRow()->valueText(), QStringLiteral("0.5×"));
    EXPECT_EQ(other.widthRow()->valueText(), QStringLiteral("1.5×"));
    EXPECT_TRUE(other.resetButton()->isEnabled());
}

TEST_F(ItemSizeEditorTest, TheLockIsOneRememberedChoiceFollowedByEveryEditor)
{
    ItemSizeEditor first(store(), defaults(), id);
    ItemSizeEditor second(store(), defaults(), QUuid::createUuid());
    QSignalSpy writes(&defaults(), &platform::Defaults::changed);

    QTest::mouseClick(first.proportionsBox(), Qt::LeftButton);
    EXPECT_FALSE(second.proportionsBox()->isChecked());
    EXPECT_EQ(defaults().object(ItemSizeEditor::keepProportionsKey), QVariant(false));
    // One write for the click; the editors that follow it write nothing back.
    EXPECT_EQ(writes.count(), 1);

    // Set elsewhere (the settings window): both follow.
    ItemSizeEditor::setKeepProportions(defaults(), true);
    EXPECT_TRUE(first.proportionsBox()->isChecked());
    EXPECT_TRUE(second.proportionsBox()->isChecked());
    ItemSizeEditor::setKeepProportions(defaults(), false);

    // And it survives a restart.
    defaults().flush();
    platform::Defaults reread(defaults().directory());
    EXPECT_FALSE(ItemSizeEditor::keepProportions(reread));
    ItemSizeEditor third(store(), reread, id);
    EXPECT_FALSE(third.proportionsBox()->isChecked());
}

// In a popover (the dock's options, a settings row's), Reset with nothing to reset looks
// disabled, and the lock's symbol tells on from off.
TEST_F(ItemSizeEditorTest, InAPopoverADisabledResetLooksDisabledAndTheLockShowsItsState)
{
    auto* popover = new PopoverWindow;
    auto* editor = new ItemSizeEditor(store(), defaults(), id);
    popover->setContent(editor);
    popover->show();
    QPushButton* reset = editor->resetButton();
    ASSERT_FALSE(reset->isEnabled());
    const QPalette palette = reset->palette();
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText),
              palette.color(QPalette::Active, QPalette::ButtonText));
    const QImage disabled = reset->grab().toImage();
    slide(editor->widthRow(), 2.0);
    ASSERT_TRUE(reset->isEnabled());
    EXPECT_NE(reset->grab().toImage(), disabled);

    QCheckBox* lock = editor->proportionsBox();
    ASSERT_TRUE(lock->isChecked());
    const QImage on = lock->icon().pixmap(16).toImage();
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_FALSE(lock->isChecked());
    EXPECT_NE(lock->icon().pixmap(16).toImage(), on);
    delete popover;
}

TEST_F(ItemSizeEditorTest, AnItemThatIsGoneShowsNormalSizeAndChangesNothing)
{
    ItemSizeEditor editor(store(), defaults(), id);
    slide(editor.widthRow(), 2.0);
    store().removeItem(id);
    EXPECT_EQ(editor.widthRow()->valueText(), QStringLiteral("1.0×"));
    EXPECT_FALSE(editor.resetButton()->isEnabled());

    const QList<DockItem> before = store().items();
    slide(editor.heightRow(), 2.0);
    EXPECT_EQ(store().items(), before);
    EXPECT_EQ(editor.heightRow()->valueText(), QStringLiteral("1.0×"));
}

} // namespace
} // namespace orvik
