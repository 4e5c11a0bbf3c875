/*
 * Builds the sidebar: a header with the application icon and two text labels, one SidebarButton
 * per entry of SettingsPages::all in that order, and a footer label held at the bottom by a
 * stretch. A click on a button goes through select, which re-highlights every row through
 * setSelection and then emits selectionChanged; setSelection on its own only repaints. m_buttons
 * is indexed by each page's integer value, so every page must cast to an index below
 * SettingsPages::all.size().
 */
#include "settings/frame/SettingsSidebar.h"

#include "painting/UIPalette.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/frame/SidebarButton.h"

#include <QHBoxLayout>
#include <QLabel>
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
    // The pixmap is made at the widget's device pixel ratio as read during construction, so it is
    // sharp on high-density screens.
    icon->setPixmap(SettingsStyle::applicationIcon(46, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(
        SettingsStyle::label(QStringLiteral("Orvik"), 16, QFont::Bold, SettingsStyle::primary(), this));
    names->addWidget(SettingsStyle::label(QStringLiteral("Make the dock yours"), 11, QFont::Normal,
                                          SettingsStyle::secondary(), this));
    header->addLayout(names);
    // The stretch keeps the icon and the two labels packed to the left.
    header->addStretch(1);
    column->addLayout(header);

    // The order of SettingsPages::all is the order of the rows on screen; only the row of the
    // initial page starts highlighted.
    for (SettingsPage page : SettingsPages::all) {
        auto* button = new SidebarButton(page, this);
        button->setSelected(page == m_selection);
        // `page` is captured by value, so each button's lambda selects its own page.
        connect(button, &QAbstractButton::clicked, this, [this, page] { select(page); });
        column->addWidget(button);
        // Precondition: the page's integer value must be a valid index into m_buttons, or this
        // writes out of range.
        m_buttons[static_cast<size_t>(page)] = button;
    }
    // The stretch between the last row and the footer keeps the rows at the top and the footer at
    // the foot.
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
    // Every row is visited, not just the old and new ones, so exactly one row ends up selected
    // whatever the earlier state; setSelected skips rows whose state is unchanged.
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
    // Only the background is filled here; the header, rows and footer paint themselves on top.
    painter.fillRect(rect(), UIPalette::sidebarBackground());
}

} // namespace orvik
