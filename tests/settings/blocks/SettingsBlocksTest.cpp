/*
 * Exercises the settings window's building blocks as shown, rendered widgets and checks how they
 * treat the model, their layout and their pixels. Rows read and write the model through getter and
 * setter lambdas from Bound. Its write counter lets each test separate a user's change, which must
 * write exactly once, from refresh() after a change made elsewhere, which must not write at all.
 * Pixels are checked by rendering a widget into a transparent image and comparing colours within a
 * tolerance. Members used but not declared here, such as icons, desktopPicture and saveScreenshot,
 * come from the SettingsFixture base.
 */
#include "painting/UIPalette.h"
#include "settings/blocks/ActionTile.h"
#include "settings/blocks/ColorRow.h"
#include "settings/blocks/ElidedLabel.h"
#include "settings/blocks/FusionStyle.h"
#include "settings/blocks/MiniDock.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/blocks/WallpaperBackground.h"
#include "settings/blocks/WallpaperPicture.h"
#include "settings/blocks/layouts/FlowChips.h"
#include "settings/blocks/layouts/KeyedWidgetList.h"

#include "SettingsFixture.h"
#include "XTestClient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Shared helpers for the tests below; each test builds its widgets on the stack, so they are
// destroyed before the next test starts.
class SettingsBlocksTest : public test::SettingsFixture {
protected:
    // A bound value that counts the writes that reach it.
    template <typename T> struct Bound {
        // Aggregate initialisation such as Bound<CodableColor>{color} sets this starting value and
        // leaves writes at zero.
        T value{};
        int writes = 0;
        // The getter and setter lambdas capture this, so a Bound must stay where it is and outlive
        // every row it is handed to.
        auto getter()
        {
            return [this] { return value; };
        }
        auto setter()
        {
            return [this](const T& v) {
                value = v;
                ++writes;
            };
        }
    };

    // Draws the widget and its children into an image that starts fully transparent, without
    // needing it shown, so any pixel the widget leaves unpainted keeps alpha 0.
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Compares red, green and blue only; alpha is ignored, so a faint translucent plate can still
    // match by hue.
    static bool near(const QColor& a, const QColor& b, int tolerance = 3)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

} // namespace

TEST_F(SettingsBlocksTest, ToggleRowWritesOnlyWhenTheUserFlipsIt)
{
    Bound<bool> bound;
    ToggleRow row(QStringLiteral("Show running apps"), QString(), QStringLiteral("app.dashed"),
                  bound.getter(), [&](bool on) { bound.setter()(on); });
    row.resize(400, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // An empty subtitle string means no subtitle label is created at all.
    EXPECT_EQ(row.subtitleLabel(), nullptr);
    EXPECT_FALSE(row.isOn());
    EXPECT_EQ(bound.writes, 0); // building reads, never writes

    // A click is the user's change: it writes true once and the switch shows it.
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(bound.value);
    EXPECT_TRUE(row.isOn());
    EXPECT_EQ(bound.writes, 1);

    // The model changes elsewhere: the switch follows without writing back.
    bound.value = false;
    row.refresh();
    EXPECT_FALSE(row.isOn());
    EXPECT_EQ(bound.writes, 1);

    // Space on the focused switch flips it like a click, from false back to true, making the
    // second write.
    row.toggle()->setFocus();
    QTest::keyClick(row.toggle(), Qt::Key_Space);
    EXPECT_TRUE(bound.value);
    EXPECT_EQ(bound.writes, 2);

    // A model that refuses the change keeps the switch where the model is.
    ToggleRow refusing(
        QStringLiteral("Locked"), QStringLiteral("Cannot change"), QStringLiteral("lock"),
        [] { return false; }, [](bool) {});
    // A non-empty subtitle gets a label holding exactly that text.
    ASSERT_NE(refusing.subtitleLabel(), nullptr);
    EXPECT_EQ(refusing.subtitleLabel()->text(), QStringLiteral("Cannot change"));
    // The setter drops the value and the getter still answers false, so after the click the switch
    // reads the model back and stays off.
    QTest::mouseClick(refusing.toggle(), Qt::LeftButton);
    EXPECT_FALSE(refusing.isOn());
}

TEST_F(SettingsBlocksTest, ColorRowSelectsSwatchesByColourAndKeepsTheAlpha)
{
    struct Case {
        CodableColor color;
        int selected;
    };
    // Each case pairs a starting colour with the expected swatch index, -1 meaning none. A red of
    // 0.99 still selects swatch 0 while 0.97 selects nothing, so matching allows a small
    // difference but not a larger one. The cases with alpha 0.2 and 0 still select swatches 8 and
    // 11, so alpha takes no part in matching.
    for (const Case& c :
         {Case{{0.99, 1.0, 1.0, 1}, 0}, Case{{0.97, 1.0, 1.0, 1}, -1}, Case{{0.15, 0.5, 1.0, 0.2}, 8},
          Case{{1.0, 0.35, 0.65, 0}, 11}, Case{{0.05, 0.05, 0.07, 1}, 2}, Case{{0.5, 0.5, 0.5, 1}, -1}}) {
        Bound<CodableColor> bound{c.color};
        ColorRow row(QStringLiteral("Tint"), bound.getter(), bound.setter(), false);
        EXPECT_EQ(row.selectedSwatch(), c.selected) << c.color.r << " " << c.color.g << " " << c.color.b;
        // Picking the selected swatch during construction only reads the model.
        EXPECT_EQ(bound.writes, 0);
    }

    Bound<CodableColor> bound{{0.3, 0.3, 0.3, 0.4}};
    ColorRow row(QStringLiteral("Tint"), bound.getter(), bound.setter(), false);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // With false as the last constructor argument the row has neither opacity slider nor label.
    EXPECT_EQ(row.opacitySlider(), nullptr);
    EXPECT_EQ(row.opacityLabel(), nullptr);
    // Swatch 8 holds (0.15, 0.5, 1.0); clicking it writes that colour with the model's old alpha
    // 0.4, in a single write.
    QTest::mouseClick(row.swatchButton(8), Qt::LeftButton);
    EXPECT_EQ(bound.value, (CodableColor{0.15, 0.5, 1.0, 0.4}));
    EXPECT_EQ(row.selectedSwatch(), 8);
    EXPECT_EQ(bound.writes, 1);
}

TEST_F(SettingsBlocksTest, ColorRowOpacityRowShowsThePercentSignFirst)
{
    // opacityText puts the percent sign before the rounded percentage: 0.125 is 12.5, shown as
    // %13; 0.005 is 0.5, shown as %1; 0.994 is 99.4, shown as %99.
    const std::pair<double, const char*> texts[] = {{0.57, "%57"}, {0.125, "%13"}, {0.0, "%0"},
                                                    {1.0, "%100"}, {0.005, "%1"},  {0.994, "%99"}};
    for (const auto& [alpha, text] : texts)
        EXPECT_EQ(ColorRow::opacityText(alpha), QString::fromLatin1(text)) << alpha;

    Bound<CodableColor> bound{{1.0, 0.27, 0.27, 0.57}};
    // True as the last argument adds the opacity slider and its label.
    ColorRow row(QStringLiteral("Background"), bound.getter(), bound.setter(), true);
    row.resize(500, 120);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    ASSERT_NE(row.opacitySlider(), nullptr);
    EXPECT_EQ(row.opacityLabel()->text(), QStringLiteral("%57"));
    EXPECT_EQ(bound.writes, 0);

    // Dragging by keyboard writes the alpha and keeps the colour.
    row.opacitySlider()->setFocus();
    // PageUp raises alpha by 0.1, from 0.57 to 0.67, and leaves r, g and b untouched.
    QTest::keyClick(row.opacitySlider(), Qt::Key_PageUp);
    EXPECT_NEAR(bound.value.a, 0.67, 1e-9);
    EXPECT_EQ(bound.value.r, 1.0);
    EXPECT_EQ(row.opacityLabel()->text(), QStringLiteral("%67"));
    EXPECT_EQ(bound.writes, 1);

    // An alpha coming from the model moves the slider without a write.
    bound.value.a = 0.125;
    row.refresh();
    EXPECT_EQ(row.opacityLabel()->text(), QStringLiteral("%13"));
    // The slider counts thousandths of alpha: 0.125 sits at 125, so the PageUp step above was 100
    // units.
    EXPECT_EQ(row.opacitySlider()->value(), 125);
    EXPECT_EQ(bound.writes, 1);
    saveScreenshot(row, QStringLiteral("settings-color-row.png"));
}

TEST_F(SettingsBlocksTest, ColorPickerIsLiveAndNotModalAndStoresAllFourComponents)
{
    Bound<CodableColor> bound{{0.2, 0.8, 0.4, 1}};
    ColorRow row(QStringLiteral("Indicator"), bound.getter(), bound.setter(), true);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Clicking the colour well opens the picker, and row.picker() hands back that same dialog; the
    // QPointer lets later checks see whether it still exists.
    QTest::mouseClick(row.colorWell(), Qt::LeftButton);
    QPointer<QColorDialog> picker = row.picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal());
    EXPECT_TRUE(picker->testOption(QColorDialog::ShowAlphaChannel));
    // The picker starts at the model's colour, alpha included.
    EXPECT_EQ(picker->currentColor(), QColor::fromRgbF(0.2f, 0.8f, 0.4f, 1.0f));

    // Each colour the user passes through is stored at once, opacity included.
    picker->setCurrentColor(QColor(255, 0, 0, 128));
    EXPECT_NEAR(bound.value.r, 1.0, 1e-6);
    EXPECT_NEAR(bound.value.g, 0.0, 1e-6);
    EXPECT_NEAR(bound.value.a, 128 / 255.0, 1e-6);
    // 128 / 255 is about 0.502, which the label rounds to %50.
    EXPECT_EQ(row.opacityLabel()->text(), QStringLiteral("%50"));
    // The count is kept so the refresh below can be shown to add no write.
    const int writes = bound.writes;

    // A change from elsewhere reaches the open picker without coming back as a write.
    bound.value = CodableColor{0.15, 0.5, 1.0, 1};
    row.refresh();
    // Compared through rgb(), so only the colour channels have to agree.
    EXPECT_EQ(picker->currentColor().rgb(), QColor::fromRgbF(0.15f, 0.5f, 1.0f).rgb());
    EXPECT_EQ(bound.writes, writes);

    // Clicking the well again raises the same picker; the picker goes with the row.
    QTest::mouseClick(row.colorWell(), Qt::LeftButton);
    EXPECT_EQ(row.picker(), picker.data());
    // An invalid QColor converts to opaque black rather than to its own undefined components.
    EXPECT_EQ(ColorRow::codableColor(QColor()), (CodableColor{0, 0, 0, 1}));
}

TEST_F(SettingsBlocksTest, ColorPickerDiesWithItsRow)
{
    Bound<CodableColor> bound{{1, 1, 1, 1}};
    auto row = std::make_unique<ColorRow>(QStringLiteral("Tint"), bound.getter(), bound.setter(), false);
    // openPicker() creates the picker directly, without a click and without the row being shown.
    row->openPicker();
    QPointer<QColorDialog> picker = row->picker();
    // Destroying the row has to take the picker with it, which the QPointer shows by becoming
    // null.
    row.reset();
    EXPECT_TRUE(picker.isNull());
}

TEST_F(SettingsBlocksTest, ActionTileRunsItsActionAndEasesInItsHoverLook)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    // The second tile gives the first a neighbour in the row; the host's layout owns and deletes
    // both.
    auto* tile = new ActionTile(QStringLiteral("Add App"), QStringLiteral("plus.app.fill"), QColor(Qt::blue));
    layout->addWidget(tile);
    layout->addWidget(new ActionTile(QStringLiteral("Import from Dock"),
                                     QStringLiteral("square.and.arrow.down.fill"), QColor(Qt::red)));
    host.resize(420, 140);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy clicked(tile, &QAbstractButton::clicked);
    // The sum is 94, so the tile must be at least 94 pixels tall.
    EXPECT_GE(tile->height(), 16 + 40 + 10 + 12 + 16);

    // Moving to the host's corner first makes the next move an entry onto the tile from outside,
    // so the tile sees hover begin.
    QTest::mouseMove(&host, QPoint(1, 1));
    QTest::mouseMove(tile, tile->rect().center());
    EXPECT_TRUE(test::waitUntil([&] { return tile->isHovered(); }));
    // Hover progress eases over time, so the test polls until it reaches exactly 1.0 instead of
    // checking once.
    EXPECT_TRUE(test::waitUntil([&] { return tile->hoverProgress() == 1.0; }));
    saveScreenshot(host, QStringLiteral("settings-action-tiles.png"));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(4, tile->height() - 4)); // a corner counts too
    EXPECT_EQ(clicked.size(), 1);

    // Moving the pointer to this host point ends the hover, and the progress has to ease all the
    // way back to exactly 0.
    QTest::mouseMove(&host, QPoint(tile->width() + 20, 2));
    EXPECT_TRUE(test::waitUntil([&] { return !tile->isHovered(); }));
    EXPECT_TRUE(test::waitUntil([&] { return tile->hoverProgress() == 0.0; }));
}

TEST_F(SettingsBlocksTest, MiniDockDrawsThePlaceholderInTheWidgetTileColour)
{
    DockSettings settings;
    settings.widgetTileColor = CodableColor{0.9, 0.1, 0.2, 1};
    MiniDock empty(settings, {}, icons);
    EXPECT_EQ(empty.size(), QSize(38, 38)); // only the placeholder
    // placeholderFrame(0) is a 22 by 22 square at (8, 8); the colour is sampled 2 pixels inside
    // its left edge at mid-height, at (10, 19).
    const QRectF placeholder = MiniDock::placeholderFrame(0);
    EXPECT_EQ(placeholder, QRectF(8, 8, 22, 22));
    const QImage image = render(empty);
    const QColor left = image.pixelColor(int(placeholder.left()) + 2, int(placeholder.center().y()));
    EXPECT_TRUE(near(left, QColor::fromRgbF(0.9f, 0.1f, 0.2f))) << left.name().toStdString();

    const QStringList apps = {QStringLiteral("/nowhere/a.desktop"), QStringLiteral("/nowhere/b.desktop"),
                              QStringLiteral("/nowhere/c.desktop")};
    MiniDock three(settings, apps, icons);
    // Three apps give 12 + 4 * 26 + 3 * 5 = 131: against the empty dock's 38 = 12 + 26, each app
    // adds 26 + 5 = 31 pixels of width, and the height stays 38.
    EXPECT_EQ(three.size(), QSize(12 + 4 * 26 + 3 * 5, 38));
    // Icon frames step by 31 from x = 6, so frame 2 starts at 6 + 62 = 68 and is 26 pixels square.
    EXPECT_EQ(MiniDock::iconFrame(2), QRectF(6 + 2 * 31, 6, 26, 26));
    // setIconPaths resizes the dock in place: one app gives 12 + 2 * 26 + 5 = 69.
    three.setIconPaths(apps.mid(0, 1));
    EXPECT_EQ(three.width(), 12 + 2 * 26 + 5);
    saveScreenshot(three, QStringLiteral("settings-mini-dock.png"));
}

TEST_F(SettingsBlocksTest, WallpaperIsTheDesktopPictureOnceItComesElseTheGradient)
{
    // An empty image yields no picture at all.
    EXPECT_EQ(WallpaperPicture::redrawn(QImage()), std::nullopt);
    QImage wide(2800, 1800, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    // 2800 by 1800 is halved to 1400 by 900 and 700 by 350 doubled to 1400 by 700: the width is
    // brought to 1400 with the aspect ratio kept.
    EXPECT_EQ(WallpaperPicture::redrawn(wide)->size(), QSize(1400, 900));
    QImage small(700, 350, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    EXPECT_EQ(WallpaperPicture::redrawn(small)->size(), QSize(1400, 700));
    // A thin strip is not blown up into an image of millions of rows.
    QImage strip(1, 20000, QImage::Format_RGB32);
    strip.fill(Qt::darkCyan);
    EXPECT_LE(WallpaperPicture::redrawn(strip)->height(), 5600);

    // Gradient and picture are told apart by their top-left and bottom-right pixels; the gradient
    // is allowed a wider tolerance of 8.
    const auto isGradient = [](const QImage& image) {
        return near(image.pixelColor(0, 0), QColor(94, 92, 230), 8) &&
               near(image.pixelColor(image.width() - 1, image.height() - 1), QColor(255, 159, 10), 8);
    };
    const auto isPicture = [](const QImage& image) {
        return near(image.pixelColor(0, 0), QColor(10, 120, 40)) &&
               near(image.pixelColor(image.width() - 1, image.height() - 1), QColor(10, 120, 40));
    };
    // arrived comes from the one process-wide instance that every backdrop shares.
    QSignalSpy arrived(&WallpaperPicture::shared(), &WallpaperPicture::arrived);

    // No picture: indigo at the top left, orange at the bottom right, before and after the answer.
    WallpaperBackground gradient;
    gradient.resize(300, 200);
    EXPECT_TRUE(isGradient(render(gradient)));
    EXPECT_EQ(desktopPicture.asked, QSize(1400, 5600)); // read at about the size it is shown
    // Letting queued events run shows that an answer carrying no picture still leaves the gradient
    // and emits no arrived.
    QCoreApplication::processEvents();
    EXPECT_TRUE(isGradient(render(gradient)));
    EXPECT_EQ(arrived.count(), 0);

    // A picture that does not come at once: the backdrops draw the gradient without waiting for
    // it, and each that drew it draws again once it comes, with the picture.
    WallpaperPicture::shared().resetForTesting();
    desktopPicture.reads = 0;
    // With holding set, the read stays unanswered until answer() is called below.
    desktopPicture.holding = true;
    desktopPicture.image = QImage(400, 300, QImage::Format_RGB32);
    desktopPicture.image.fill(QColor(10, 120, 40));
    WallpaperBackground first;
    first.resize(200, 100);
    QWidget miniature; // as a card drawing its own miniature over the backdrop
    miniature.resize(60, 40);
    // redrawOnArrival registers a widget that is not a backdrop, so it too is repainted once the
    // picture comes.
    WallpaperPicture::shared().redrawOnArrival(&miniature);
    for (QWidget* widget : {static_cast<QWidget*>(&first), &miniature}) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    }
    EXPECT_TRUE(isGradient(render(first)));
    // Counts paint events without consuming them, to show nothing repaints while the read is held
    // and both widgets repaint once it is answered.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    };
    PaintCount firstPaints;
    PaintCount miniaturePaints;
    first.installEventFilter(&firstPaints);
    miniature.installEventFilter(&miniaturePaints);
    // 50 ms of event loop with the read still held must bring no repaint to either widget.
    QTest::qWait(50);
    EXPECT_EQ(firstPaints.paints + miniaturePaints.paints, 0);
    // Answering emits arrived once; the repaints arrive later through the event loop, hence the
    // wait of up to 2 seconds.
    desktopPicture.answer();
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstPaints.paints > 0 && miniaturePaints.paints > 0; }, 2000));
    EXPECT_TRUE(isPicture(render(first)));

    // Read once per process: a later backdrop draws the picture at once.
    WallpaperBackground second;
    second.resize(50, 300);
    EXPECT_TRUE(isPicture(render(second)));
    EXPECT_EQ(desktopPicture.reads, 1);
    EXPECT_EQ(arrived.count(), 1);
}

TEST_F(SettingsBlocksTest, SettingsCardHeaderShowsOnlyWhatItIsGiven)
{
    SettingsCard plain(QStringLiteral("Running Apps"));
    // Given no symbol, the card creates no symbol label.
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("SettingsCard.symbol")), nullptr);
    auto* title = plain.findChild<QLabel*>(QStringLiteral("SettingsCard.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Running Apps"));
    // Plain text format shows a title exactly as given, so markup such as the <b> in the next card
    // is not interpreted.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);

    auto* trailing = new QLabel(QStringLiteral("3 items"));
    // The card takes the trailing widget into its header and becomes its parent.
    SettingsCard full(QStringLiteral("<b>Items</b>"), QStringLiteral("list.bullet"), trailing);
    full.addWidget(new QLabel(QStringLiteral("content")));
    full.resize(500, 200);
    full.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));
    EXPECT_NE(full.findChild<QLabel*>(QStringLiteral("SettingsCard.symbol")), nullptr);
    EXPECT_EQ(trailing->parentWidget(), &full);
    EXPECT_GT(trailing->geometry().left(), 300); // at the right end of the header
    // The card's own background, inside its rounded corner.
    const QImage image = render(full);
    // Inside the card its own background colour shows, while the corner pixel stays transparent
    // because render starts from a transparent image.
    EXPECT_TRUE(near(image.pixelColor(40, 100), UIPalette::cardBackground(), 2));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(SettingsBlocksTest, KeyedWidgetListKeepsRowsByKey)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->addWidget(new QLabel(QStringLiteral("header")));
    // Rows are placed in the column from index 1 onwards, after the header label at index 0.
    KeyedWidgetList<QString, QLabel> rows(column, 1);
    int created = 0;
    // create counts the widgets it makes; update records the keys it is called for, in the order
    // they are visited.
    auto create = [&](const QString& key) {
        ++created;
        return new QLabel(key, &host);
    };
    QStringList updated;
    auto update = [&](QLabel* label, const QString& key) {
        updated << key;
        label->setText(key + QStringLiteral("!"));
    };

    rows.sync({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, create, update);
    EXPECT_EQ(created, 3);
    QPointer<QLabel> a = rows.widget(QStringLiteral("a"));
    QPointer<QLabel> b = rows.widget(QStringLiteral("b"));
    QPointer<QLabel> c = rows.widget(QStringLiteral("c"));

    // b goes, d comes, c moves first: a and c keep their widgets and get updated.
    rows.sync({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}, create, update);
    EXPECT_EQ(created, 4);
    // Only kept keys are updated, in the new order c then a; d is created and not updated.
    EXPECT_EQ(updated, (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(rows.widget(QStringLiteral("a")), a.data());
    EXPECT_EQ(rows.widget(QStringLiteral("c")), c.data());
    EXPECT_EQ(rows.widget(QStringLiteral("b")), nullptr);
    EXPECT_EQ(rows.keys(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));
    // Layout positions follow the new key order, shifted by the header's one slot.
    EXPECT_EQ(column->indexOf(c), 1);
    EXPECT_EQ(column->indexOf(a), 2);
    EXPECT_EQ(column->indexOf(rows.widget(QStringLiteral("d"))), 3);
    // The removed row is out of the layout now and deleted once the event loop runs.
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(column->indexOf(b), -1);
    // Delivering only the DeferredDelete events deletes b without running the rest of the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());

    // An empty key list removes every row.
    rows.sync({}, create, update);
    EXPECT_EQ(rows.size(), 0);
}

// Text cut to a number of lines ends with "…" exactly when the rest did not fit.
TEST_F(SettingsBlocksTest, ElidedLinesWrapAtWordsAndEndWithAnEllipsisOnlyWhenCut)
{
    const QFont font = SettingsStyle::font(11);
    const QFontMetrics metrics(font);
    const QString longText =
        QStringLiteral("Drop files here for later, drag them out when you need them, again and "
                       "again, from any app");
    // narrow is the width of the text's first few words, so two lines of it cannot hold the whole
    // long text.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("Drop files here for later,"));
    struct Case {
        const char* name;
        QString text;
        int width;
        int lines;
        bool cut;
    };
    // The short text fits on one line; the long text at the narrow width is cut both at two lines
    // and at one; given its full width plus 4 pixels it fits uncut.
    const Case cases[] = {
        {"short on one line", QStringLiteral("Memory in use"), 200, 2, false},
        {"long on two lines", longText, narrow, 2, true},
        {"long on one line", longText, narrow, 1, true},
        {"long with room", longText, metrics.horizontalAdvance(longText) + 4, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // elidedLines returns the kept lines joined with newlines.
        const QString shown = ElidedLabel::elidedLines(c.text, font, c.width, c.lines);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        if (!c.cut) {
            // An uncut result must be the text itself, broken only where spaces were.
            EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), c.text);
        }
    }

    // A label keeps the whole text as its tooltip and cuts again when it is resized.
    ElidedLabel label(Qt::ElideRight);
    label.setFont(font);
    label.setMaximumLines(2);
    label.setFullText(longText);
    label.show();
    // Resizing after showing checks that a resize redoes the cut, and the resize back to a wide
    // width below undoes it.
    label.resize(narrow, 60);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.toolTip(), longText);
    label.resize(metrics.horizontalAdvance(longText) + 10, 60);
    EXPECT_FALSE(label.text().endsWith(QChar(0x2026)));
}

// A tooltip of a name from outside stands within the screen, however long the name and however
// few its spaces: Qt wraps a tooltip only between words, and one word of a thousand letters made
// a tooltip nine thousand pixels wide.
TEST_F(SettingsBlocksTest, ANameOfAnyLengthMakesNoTooltipWiderThanTheScreen)
{
    // Builds "word0 word1 …" until it is at least 1000 characters long: many short words and no
    // single long one.
    QString words;
    for (int i = 0; words.size() < 1000; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    const struct {
        const char* name;
        QString text;
        bool whole;
    } cases[] = {
        {"a usual name", QStringLiteral("LibreOffice Impress"), true},
        {"one word of 1,024 letters", QString(1024, QLatin1Char('A')), false},
        {"many words, wrapped on a few lines", words, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(Qt::ElideRight);
        label.setFullText(c.text);
        label.show();
        // Only the usual name becomes its own tooltip unchanged; for the other two the tooltip
        // differs from the text.
        EXPECT_EQ(label.toolTip() == c.text, c.whole);
        QToolTip::showText(label.mapToGlobal(QPoint(2, 2)), label.toolTip(), &label);
        ASSERT_TRUE(QToolTip::isVisible());
        int widest = 0;
        // Qt shows tooltips in top-level widgets of its class QTipLabel; the widest visible one is
        // the tooltip just shown.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                widest = std::max(widest, widget->width());
        }
        EXPECT_GT(widest, 0);
        // The tooltip must be no wider than the screen the label is on.
        EXPECT_LE(widest, label.screen()->geometry().width());
        QToolTip::hideText();
    }
}

// Chips flow onto more lines when the width is short, each whole and removable.
TEST_F(SettingsBlocksTest, ChipsWrapSoEveryOneStaysWholeAndRemovable)
{
    QStringList removed;
    QWidget host;
    host.setPalette(SettingsStyle::darkPalette());
    auto* column = new QVBoxLayout(&host);
    // Chips show each item in upper case but are looked up by chip() and reported on removal by
    // the item itself.
    auto* chips = new FlowChips([](const QString& item) { return item.toUpper(); },
                                [&removed](const QString& item) { removed << item; }, &host);
    column->addWidget(chips);
    column->addStretch(1);
    const QStringList cities{"Buenos Aires", "Los Angeles",  "Kolkata",
                             "Ho Chi Minh",  "Johannesburg", "Tokyo"};
    chips->setItems(cities);
    // At 260 pixels the six chips cannot share one line.
    host.resize(260, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Lets pending layout requests run so the chip geometry is final before it is read.
    QCoreApplication::processEvents();

    QSet<int> lineTops;
    for (const QString& city : cities) {
        QWidget* chip = chips->chip(city);
        ASSERT_NE(chip, nullptr);
        // Every chip lies fully inside the FlowChips widget and is no narrower than its size hint.
        EXPECT_TRUE(chips->rect().contains(chip->geometry())) << city.toStdString();
        lineTops.insert(chip->geometry().top());
        EXPECT_GE(chip->width(), chip->sizeHint().width());
    }
    // The set of distinct chip tops counts the lines, which must be at least 3.
    EXPECT_GE(lineTops.size(), 3);
    // The widget is at least as tall as heightForWidth says its current width needs.
    EXPECT_GE(chips->height(), chips->heightForWidth(chips->width()));

    // The remove button is found by object name inside Tokyo's chip; clicking it reports "Tokyo",
    // not the upper-case label.
    auto* remove = chips->chip(QStringLiteral("Tokyo"))
                       ->findChild<QToolButton*>(QStringLiteral("FlowChips.removeButton"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(removed, QStringList{"Tokyo"});
}

// The window's own buttons: an accent plate with black text, a red one on a faint red plate,
// and a faded look when disabled, whatever the desktop's style would draw.
TEST_F(SettingsBlocksTest, SettingsButtonsDrawTheirRoleAndFadeWhenDisabled)
{
    // The accent button is given a symbol name before its text; the destructive one has text only.
    SettingsButton accent(QStringLiteral("plus"), QStringLiteral("Save Current Look"),
                          SettingsButton::Role::accent);
    SettingsButton destructive(QStringLiteral("Reset Appearance to Defaults"),
                               SettingsButton::Role::destructive);
    for (SettingsButton* button : {&accent, &destructive})
        button->resize(button->sizeHint());
    // The size hint leaves at least 13 pixels beyond the text's width.
    EXPECT_GE(accent.width(), QFontMetrics(accent.font()).horizontalAdvance(accent.text()) + 13);

    // Samples near the left edge at mid-height, where the plate shows.
    const auto plateColour = [](SettingsButton& button) {
        return render(button).pixelColor(3, button.height() / 2);
    };
    EXPECT_TRUE(near(plateColour(accent), UIPalette::accent(), 8));
    const QColor red = plateColour(destructive);
    EXPECT_GT(red.red(), red.green() + 5);
    EXPECT_LT(red.alpha(), 100); // a faint plate, not a white button
    EXPECT_EQ(SettingsButton::foreground(SettingsButton::Role::accent), QColor(Qt::black));

    const QImage enabled = render(destructive);
    destructive.setEnabled(false);
    const QImage disabled = render(destructive);
    // Disabling changes the picture and lowers the plate's alpha at the same point.
    EXPECT_NE(enabled, disabled);
    EXPECT_LT(disabled.pixelColor(3, destructive.height() / 2).alpha(),
              enabled.pixelColor(3, destructive.height() / 2).alpha());

    bool clicked = false;
    QObject::connect(&accent, &QPushButton::clicked, [&clicked] { clicked = true; });
    QTest::mouseClick(&accent, Qt::LeftButton);
    EXPECT_TRUE(clicked);
}

// Qt gives every widget a palette of its own cache key, however equal its colours, and Fusion
// keeps what it draws under that key: the style hands each drawing the one palette kept for its
// colours, so that a slider of the next settings window finds the pictures of the last one's. It
// gives the caller's palette back, and keeps a bounded number of palettes.
TEST_F(SettingsBlocksTest, FusionStyleDrawsEqualColoursUnderOnePaletteKey)
{
    // shared() maps a palette to the one kept for its colours: two darkPalette() copies start with
    // different cache keys yet get the same key back.
    FusionStyle style;
    const QPalette first = SettingsStyle::darkPalette();
    QPalette second = SettingsStyle::darkPalette();
    ASSERT_NE(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(style.shared(first).cacheKey(), style.shared(second).cacheKey());
    // The returned palette takes the caller's current colour group and still carries the shared
    // key.
    second.setCurrentColorGroup(QPalette::Inactive);
    EXPECT_EQ(style.shared(second).currentColorGroup(), QPalette::Inactive);
    EXPECT_EQ(style.shared(second).cacheKey(), style.shared(first).cacheKey());
    QPalette red = first;
    // Changing one colour makes shared() return a different kept palette.
    red.setColor(QPalette::Button, Qt::red);
    EXPECT_NE(style.shared(red).cacheKey(), style.shared(first).cacheKey());

    QSlider slider(Qt::Horizontal);
    slider.resize(200, 24);
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.maximum = 10;
    // The option's own key is noted so the check after drawing shows the caller's palette was
    // given back.
    const qint64 own = option.palette.cacheKey();
    QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_Slider, &option, &painter, &slider);
    painter.end();
    EXPECT_EQ(option.palette.cacheKey(), own);
    // A transparent image of the same size shows whether anything was drawn at all.
    QImage blank(image.size(), image.format());
    blank.fill(Qt::transparent);
    EXPECT_NE(image, blank) << "the slider was drawn";

    // paletteCapacity + 8 palettes with distinct Button colours overflow the store, which ends up
    // holding exactly paletteCapacity.
    for (int i = 0; i < FusionStyle::paletteCapacity + 8; ++i) {
        QPalette each = first;
        each.setColor(QPalette::Button, QColor(i, 0, 0));
        style.shared(each);
    }
    EXPECT_EQ(style.keptPalettes(), FusionStyle::paletteCapacity);
}
