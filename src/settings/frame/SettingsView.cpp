/*
 * Lays out the settings window and swaps its pages. The constructor reads the stored page from the
 * defaults, places the sidebar, a vertical divider, and a right column holding the preview hero
 * and a divider, then calls showPage to append the page's scroll area under them. The sidebar's
 * selectionChanged goes to setPage, which stores the page's raw value, syncs the sidebar and
 * rebuilds the page only when it differs or its content is gone. m_scrollArea and m_pageContent
 * are QPointers, so they turn null if those widgets are destroyed elsewhere.
 */
#include "settings/frame/SettingsView.h"

#include "painting/UIPalette.h"
#include "platform/files/Defaults.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/WheelGuard.h"
#include "settings/frame/DockPreviewHero.h"
#include "settings/frame/PageHeader.h"
#include "settings/frame/SettingsPageFactory.h"
#include "settings/frame/SettingsSidebar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvik {

namespace {

QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("SettingsView.divider"));
    // A vertical line has a fixed width of 1 and stretches to the row's height; a horizontal one
    // has a fixed height of 1 and stretches to the column's width.
    if (orientation == Qt::Vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 26));
    line->setPalette(palette);
    // A plain QWidget paints no background of its own, so without auto-fill the palette colour
    // would never show.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

SettingsView::SettingsView(SettingsContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_page(storedPage(*m_context.defaults))
{
    setObjectName(QStringLiteral("SettingsView"));
    setWindowTitle(QStringLiteral("Orvik Settings"));
    setFixedSize(fixedSize);
    SettingsStyle::applyDark(*this);
    // The wheel scrolls the page; it changes a slider or drop-down only once that has the focus.
    WheelGuard::install(*this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UIPalette::windowBackground());
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar starts with the stored page, so its highlight matches the page shown before any
    // click.
    m_sidebar = new SettingsSidebar(m_page, this);
    m_sidebar->setFixedWidth(sidebarWidth);
    row->addWidget(m_sidebar);
    row->addWidget(divider(Qt::Vertical, this));

    m_rightColumn = new QVBoxLayout;
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->setSpacing(0);
    m_hero = new DockPreviewHero(m_context, this);
    m_rightColumn->addWidget(m_hero);
    m_rightColumn->addWidget(divider(Qt::Horizontal, this));
    // Stretch factor 1 gives the right column all the width that is left: 940 − 220 − 1 = 719
    // pixels, since margins and spacing are zero.
    row->addLayout(m_rightColumn, 1);

    connect(m_sidebar, &SettingsSidebar::selectionChanged, this, &SettingsView::setPage);
    showPage(m_page);
}

SettingsView::~SettingsView() = default;

SettingsPage SettingsView::storedPage(const platform::Defaults& defaults)
{
    // fromRawValue yields an empty optional both when the key is missing and when it holds an
    // unknown value; both fall back to defaultPage.
    return SettingsPages::fromRawValue(defaults.string(SettingsPages::defaultsKey))
        .value_or(SettingsPages::defaultPage);
}

void SettingsView::setPage(SettingsPage page)
{
    // Every selection is stored, the page already shown included.
    m_context.defaults->set(SettingsPages::defaultsKey, SettingsPages::rawValue(page));
    m_sidebar->setSelection(page);
    // Re-selecting the shown page keeps its widgets, scroll position and state, and emits no
    // pageChanged. A null m_pageContent still forces a rebuild.
    if (page == m_page && m_pageContent)
        return;
    m_page = page;
    showPage(page);
    emit pageChanged(page);
}

void SettingsView::showPage(SettingsPage page)
{
    // The old page leaves the window now and is deleted once control returns to the event
    // loop, so a page that asks for another page from inside one of its own handlers is not
    // destroyed under it.
    if (QScrollArea* old = m_scrollArea) {
        old->hide();
        m_rightColumn->removeWidget(old);
        old->setParent(nullptr);
        old->deleteLater();
    }

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsView.scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width; with the horizontal scroll bar off, only vertical
    // scrolling remains.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The body has no parent until setWidget below hands it to the scroll area.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SettingsView.page"));
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, UIPalette::windowBackground());
    body->setPalette(palette);
    body->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    column->setSpacing(pageSpacing);
    column->addWidget(new PageHeader(page, body));
    QWidget* content = SettingsPageFactory::create(page, m_context);
    // Reparenting puts the factory's widget under the body, so it is deleted along with the old
    // scroll area when the page is replaced.
    content->setParent(body);
    column->addWidget(content);
    // On a short page the stretch takes the extra height below the content, so the content stays
    // at the top.
    column->addStretch(1);
    scroll->setWidget(body);

    m_scrollArea = scroll;
    m_pageContent = content;
    // Appended after the hero and its divider, with stretch 1, so the page fills the height below
    // them.
    m_rightColumn->addWidget(scroll, 1);
    // A child added to a widget that is already visible stays hidden until it is shown, which
    // applies on every page switch after the first.
    scroll->show();
}

} // namespace orvik
