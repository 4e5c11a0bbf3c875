#include "settings/SettingsSidebar.h"

#include "dock/look/ContinuousRoundedRect.h"
#include "dock/look/UIPalette.h"
#include "settings/SettingsStyle.h"
#include "settings/SidebarButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace orvik {

SettingsSidebar::SettingsSidebar(SettingsPage selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("SettingsSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 14, 10, 18);
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("SettingsSidebar.icon"));
    icon->setFixedSize(46, 46);
    icon->setPixmap(applicationIcon(46, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(
        SettingsStyle::label(QStringLiteral("Orvik"), 16, QFont::Bold, SettingsStyle::primary(), this));
    names->addWidget(SettingsStyle::label(QStringLiteral("Make the dock yours"), 11, QFont::Normal,
                                          SettingsStyle::secondary(), this));
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);

    for (SettingsPage page : SettingsPages::all) {
        auto* button = new SidebarButton(page, this);
        button->setSelected(page == m_selection);
        connect(button, &QAbstractButton::clicked, this, [this, page] { select(page); });
        column->addWidget(button);
        m_buttons[static_cast<size_t>(page)] = button;
    }
    column->addStretch(1);

    auto* footer =
        SettingsStyle::label(QStringLiteral("Calverin"), 10, QFont::Medium, SettingsStyle::tertiary(), this);
    footer->setContentsMargins(10, 10, 10, 10);
    column->addWidget(footer);
}

SidebarButton* SettingsSidebar::button(SettingsPage page) const
{
    return m_buttons[static_cast<size_t>(page)];
}

void SettingsSidebar::setSelection(SettingsPage page)
{
    m_selection = page;
    for (SettingsPage each : SettingsPages::all)
        button(each)->setSelected(each == page);
}

void SettingsSidebar::select(SettingsPage page)
{
    setSelection(page);
    // Every click counts as a selection, the page already shown included: it is stored again.
    emit selectionChanged(page);
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), UIPalette::sidebarBackground());
}

QPixmap SettingsSidebar::applicationIcon(int side, qreal devicePixelRatio)
{
    const QIcon windowIcon = QApplication::windowIcon();
    if (!windowIcon.isNull() && !windowIcon.availableSizes().isEmpty())
        return windowIcon.pixmap(QSize(side, side), devicePixelRatio);

    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(1, 1, side - 2, side - 2);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, UIPalette::accent().lighter(125));
    fill.setColorAt(1, UIPalette::accent().darker(160));
    painter.fillPath(ContinuousRoundedRect::path(bounds, side * 0.23), fill);
    const double unit = side / 46.0;
    const QRectF plate(bounds.left() + 6 * unit, bounds.bottom() - 17 * unit, bounds.width() - 12 * unit,
                       11 * unit);
    painter.fillPath(ContinuousRoundedRect::path(plate, 4 * unit), QColor(255, 255, 255, 90));
    const double tile = 7 * unit;
    const double gap = 3 * unit;
    const double start = plate.center().x() - (3 * tile + 2 * gap) / 2.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF square(start + i * (tile + gap), plate.top() + 2 * unit, tile, tile);
        painter.fillPath(ContinuousRoundedRect::path(square, 2 * unit), QColor(255, 255, 255, 235));
    }
    return pixmap;
}

} // namespace orvik
