#include "app/MenuBarContent.h"

#include "model/DockStore.h"
#include "painting/TextLines.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include <array>

namespace orvik {
namespace {

constexpr std::array<std::pair<DockPosition, const char*>, 3> positions = {{
    {DockPosition::bottom, "Bottom"},
    {DockPosition::left, "Left"},
    {DockPosition::right, "Right"},
}};

// A name from the user as a label in `menu`: no wider than the screen, and an ampersand is
// shown, not taken as a mnemonic mark.
QString menuLabel(const QString& text, const QMenu& menu)
{
    QString label = QFontMetrics(menu.font()).elidedText(text, Qt::ElideRight, widestLine(&menu));
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MenuBarContent::MenuBarContent(DockStore& store, std::function<void()> openSettings,
                               std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_menu(std::make_unique<QMenu>())
{
    // No entry shows a keyboard shortcut: the menu is the tray's, and no window of the dock
    // would take one.
    m_settings = m_menu->addAction(QStringLiteral("Settings…"));
    connect(m_settings, &QAction::triggered, this,
            [openSettings = std::move(openSettings)] { openSettings(); });

    m_menu->addSeparator();

    m_profileMenu = m_menu->addMenu(QString());

    m_positionMenu = m_menu->addMenu(QStringLiteral("Position"));
    for (const auto& [position, title] : positions) {
        QAction* action = m_positionMenu->addAction(QString::fromLatin1(title));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, position = position] {
            m_store.mutateSettings([position](DockSettings& settings) { settings.position = position; });
        });
        m_positionActions.append(action);
    }

    m_autoHide = m_menu->addAction(QStringLiteral("Auto-Hide"));
    m_autoHide->setCheckable(true);
    connect(m_autoHide, &QAction::triggered, this, [this](bool on) {
        m_store.mutateSettings([on](DockSettings& settings) { settings.autoHide = on; });
    });

    m_menu->addSeparator();

    m_restoreSystemDock = m_menu->addAction(QStringLiteral("Restore System Dock"));
    connect(m_restoreSystemDock, &QAction::triggered, this, [this] {
        m_store.mutateSettings([](DockSettings& settings) { settings.hideSystemDock = false; });
    });

    m_quit = m_menu->addAction(QStringLiteral("Quit"));
    connect(m_quit, &QAction::triggered, this, [quit = std::move(quit)] { quit(); });

    connect(&m_store, &DockStore::profilesChanged, this, &MenuBarContent::refresh);
    connect(&m_store, &DockStore::activeProfileIDChanged, this, &MenuBarContent::refresh);
    connect(&m_store, &DockStore::settingsChanged, this, &MenuBarContent::refresh);
    refresh();
}

MenuBarContent::~MenuBarContent() = default;

QAction* MenuBarContent::profileMenuAction() const
{
    return m_profileMenu->menuAction();
}

void MenuBarContent::rebuildProfileActions()
{
    QList<QPair<QUuid, QString>> listed;
    for (const DockProfile& profile : m_store.profiles())
        listed.append({profile.id, profile.name});
    if (listed == m_listedProfiles)
        return;
    m_listedProfiles = listed;
    qDeleteAll(m_profileActions);
    m_profileActions.clear();
    for (const auto& [id, name] : listed) {
        QAction* action = m_profileMenu->addAction(menuLabel(name, *m_profileMenu));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id = id] { m_store.activateProfile(id); });
        m_profileActions.append(action);
    }
}

void MenuBarContent::refresh()
{
    rebuildProfileActions();
    const std::optional<DockProfile> active = m_store.activeProfile();
    m_profileMenu->setTitle(QStringLiteral("Profile: ") +
                            (active ? menuLabel(active->name, *m_menu) : QStringLiteral("-")));
    profileMenuAction()->setVisible(m_listedProfiles.size() >= 2);
    for (qsizetype i = 0; i < m_profileActions.size(); ++i)
        m_profileActions[i]->setChecked(m_listedProfiles[i].first == m_store.activeProfileID());

    const DockSettings& settings = m_store.settings();
    for (qsizetype i = 0; i < m_positionActions.size(); ++i)
        m_positionActions[i]->setChecked(positions[static_cast<size_t>(i)].first == settings.position);
    m_autoHide->setChecked(settings.autoHide);
    m_restoreSystemDock->setEnabled(settings.hideSystemDock);
}

} // namespace orvik
