/*
 * A clickable cell for one app's icon. It shows the icon and the app's name, and while the store
 * holds a custom icon for the path it also shows a restore button and an accent border. Clicking
 * opens a file panel and dropping a URL both hand an image to CustomIcons::take with the store and
 * the path; the restore button removes the store's entry. What the cell shows is read from the
 * store in refresh, which runs on construction, on resize and after a chosen image.
 */
#include "settings/pages/icons/CustomIconCell.h"

#include "dock/icons/AppIconWidget.h"
#include "dock/icons/CustomIcons.h"
#include "model/DockStore.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/TextLines.h"
#include "painting/UIPalette.h"
#include "platform/AppBundle.h"
#include "platform/FilePanels.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

// Pixel sizes for the icon, the padding around the content and the restore button's icon; sizeHint
// and refresh are derived from them.
constexpr int iconSide = 52;
constexpr int padding = 8;
constexpr int restoreSide = 16;

} // namespace

// Display name with a trailing ".app" removed, e.g. "Editor.app" becomes "Editor".
QString CustomIconCell::name(const QString& path)
{
    QString display = platform::appDisplayName(path);
    if (display.endsWith(QLatin1String(".app")))
        display.chop(4);
    return display;
}

CustomIconCell::CustomIconCell(const QString& path, DockStore& store, IconCache& icons,
                               platform::FilePanels& panels, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_store(store)
    , m_panels(panels)
{
    setObjectName(QStringLiteral("CustomIconCell"));
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click, or drag an image onto it"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    m_icon = new AppIconWidget(path, QSize(iconSide, iconSide), icons, this);
    // The icon and the name ignore the mouse, so presses, releases and hover all reach the cell
    // itself.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_name = SettingsStyle::label(QString(), 11, QFont::Normal, SettingsStyle::primary(), this);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_name);

    m_restore = new QToolButton(this);
    m_restore->setObjectName(QStringLiteral("CustomIconCell.restoreButton"));
    m_restore->setToolTip(QStringLiteral("Restore original icon"));
    m_restore->setAutoRaise(true);
    m_restore->setCursor(Qt::ArrowCursor);
    m_restore->setIcon(
        platform::Symbols::icon(QStringLiteral("arrow.uturn.backward.circle.fill"), Qt::white));
    m_restore->setIconSize(QSize(restoreSide, restoreSide));
    // The button is 4 px larger than its icon, 20 px square, which the style sheet's 10 px border
    // radius turns into a circle.
    m_restore->setFixedSize(restoreSide + 4, restoreSide + 4);
    m_restore->setStyleSheet(
        QStringLiteral("QToolButton { background: rgb(142, 142, 147); border-radius: 10px; "
                       "border: none; }"));
    // The path is captured: the cell may be gone when the store's change comes back.
    connect(m_restore, &QToolButton::clicked, this, [this] { m_store.removeCustomIcon(m_path); });

    // Fills in the name, the button's visibility and the icon's settings before the first paint.
    refresh();
}

bool CustomIconCell::hasCustom() const
{
    return m_store.customIcons().contains(m_path);
}

QSize CustomIconCell::sizeHint() const
{
    // Width 86; height is padding on both sides, the icon, the 6 px spacing and one line of the
    // name font, e.g. 8 + 52 + 8 + 6 = 74 plus the font's height.
    return QSize(86, 2 * padding + iconSide + 6 + QFontMetrics(m_name->font()).height());
}

void CustomIconCell::refresh()
{
    m_icon->setSettings(m_store.settings());
    // The name is elided to the cell's width minus padding, never narrower than 20 px, which is
    // why resizeEvent calls refresh.
    setElidedText(*m_name, name(m_path), std::max(20, width() - 2 * padding));
    m_restore->setVisible(hasCustom());
    m_icon->update();
    update();
}

void CustomIconCell::placeRestoreButton()
{
    // At the icon's top trailing corner, moved 6 right and 4 up.
    const QRect icon = m_icon->geometry();
    // right() + 1 is the first pixel past the icon, so the button's right edge lands 6 px beyond
    // the icon's right edge and its top 4 px above the icon.
    m_restore->move(icon.right() + 1 - m_restore->width() + 6, icon.top() - 4);
    // Keeps the button above the icon, which is laid out over the same area.
    m_restore->raise();
}

void CustomIconCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
    placeRestoreButton();
}

void CustomIconCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover shows the accent at 12% opacity, otherwise white at 3%.
    QColor fill = m_hovered ? UIPalette::accent() : QColor(Qt::white);
    fill.setAlphaF(m_hovered ? 0.12f : 0.03f);
    painter.fillPath(ContinuousRoundedRect::path(rect(), 12), fill);
    if (hasCustom()) {
        QColor border = UIPalette::accent();
        border.setAlphaF(0.6f);
        painter.setPen(QPen(border, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half of the 1.5 px pen so the stroke stays inside the widget, with the radius
        // reduced by the same 0.75.
        painter.drawPath(
            ContinuousRoundedRect::path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 11.25));
    }
}

void CustomIconCell::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CustomIconCell::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void CustomIconCell::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms a click; any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CustomIconCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press followed by a left release inside the cell, so pressing and then
    // releasing outside cancels it.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        chooseImage();
}

void CustomIconCell::chooseImage()
{
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Choose Icon");
    request.prompt = QStringLiteral("Use as Icon");
    request.nameFilters = CustomIcons::nameFilters();
    // The panel runs its own event loop, in which this cell may go away: the answer goes to the
    // store with the path captured here.
    const QString path = m_path;
    DockStore& store = m_store;
    QPointer<CustomIconCell> self(this);
    const QList<QUrl> urls = m_panels.open(request);
    // A cancelled panel returns an empty list and nothing changes.
    if (urls.isEmpty())
        return;
    // Only the first chosen URL is used.
    CustomIcons::take(store, path, urls.first());
    // Refreshed only if the cell survived the panel's event loop.
    if (self)
        self->refresh();
}

void CustomIconCell::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts any drag that carries at least one URL; whether it is a usable picture is decided on
    // drop.
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomIconCell::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // Taken once read and found to be a picture the dock draws; refused with a beep otherwise.
    CustomIcons::take(m_store, m_path, urls.first());
    event->acceptProposedAction();
}

} // namespace orvik
