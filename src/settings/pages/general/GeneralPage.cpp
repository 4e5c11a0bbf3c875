/*
 * Builds the General settings page: a System card with two switches and an About card. The hide
 * switch is bound directly to a DockSettings field and re-reads it on every settingsChanged. The
 * login switch is backed by m_launchAtLogin instead, which mirrors the session's login item and is
 * pushed to it through setLaunchAtLogin.
 */
#include "settings/pages/general/GeneralPage.h"

#include "model/DockStore.h"
#include "platform/LoginItem.h"
#include "settings/blocks/CardDivider.h"
#include "settings/blocks/SettingsBinding.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvik {

QString GeneralPage::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version shows as "Version 1.0".
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

GeneralPage::GeneralPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_loginItem(context.loginItem ? *context.loginItem : platform::LoginItem::system())
    , m_launchAtLogin(m_loginItem.isEnabled())
{
    setObjectName(QStringLiteral("GeneralPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* system = new SettingsCard(QStringLiteral("System"), QStringLiteral("macwindow"), nullptr, this);
    m_hideRow = new ToggleRow(
        QStringLiteral("Hide the System Dock"),
        QStringLiteral("Turns auto-hide on in the System Dock settings Orvik keeps, until you quit Orvik. "
                       "Your desktop's own panels and docks are not changed."),
        QStringLiteral("eye.slash"), settingsGetter(m_store, &DockSettings::hideSystemDock),
        settingsSetter(m_store, &DockSettings::hideSystemDock), system);
    m_hideRow->setObjectName(QStringLiteral("GeneralPage.hideSystemDock"));
    system->addWidget(m_hideRow);
    system->addWidget(cardDivider(system));
    m_loginRow = new ToggleRow(
        QStringLiteral("Launch at login"), QStringLiteral("Open Orvik when you log in"),
        QStringLiteral("power"), [this] { return m_launchAtLogin; },
        [this](bool on) {
            // A value equal to the cache is ignored, so a refresh that shows the same state never
            // calls the session; otherwise the cache is updated before the session is asked.
            if (on == m_launchAtLogin)
                return;
            m_launchAtLogin = on;
            setLaunchAtLogin(on);
        },
        system);
    m_loginRow->setObjectName(QStringLiteral("GeneralPage.launchAtLogin"));
    system->addWidget(m_loginRow);
    column->addWidget(system);

    auto* about = new SettingsCard(QStringLiteral("About"), QStringLiteral("info.circle"), nullptr, this);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* icon = new QLabel(about);
    icon->setPixmap(SettingsStyle::applicationIcon(62, devicePixelRatioF()));
    icon->setFixedSize(62, 62);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(
        SettingsStyle::label(QStringLiteral("Orvik"), 15, QFont::Bold, SettingsStyle::primary(), about));
    QLabel* version =
        SettingsStyle::label(versionText(), 12, QFont::Normal, SettingsStyle::secondary(), about);
    version->setObjectName(QStringLiteral("GeneralPage.version"));
    texts->addWidget(version);
    texts->addWidget(SettingsStyle::label(creditLine, 11, QFont::Normal, SettingsStyle::tertiary(), about));
    row->addLayout(texts);
    row->addStretch(1);
    about->addLayout(row);
    column->addWidget(about);

    // Extra height stays below the content.
    column->addStretch(1);

    // Only the hide row follows the store; the login row reads m_launchAtLogin, which store
    // changes never touch.
    connect(&m_store, &DockStore::settingsChanged, m_hideRow, &ToggleRow::refresh);
}

void GeneralPage::setLaunchAtLogin(bool enabled, int attempt)
{
    // On success the cache keeps the value the switch's setter stored.
    if (m_loginItem.setEnabled(enabled))
        return;
    // After a failure the session's actual state is read back; if it already equals the cache,
    // there is nothing to show.
    const bool actual = m_loginItem.isEnabled();
    if (actual == m_launchAtLogin)
        return;
    // Example: asking to turn it on fails and the session stays off, so m_launchAtLogin becomes
    // false and the switch shows off again.
    m_launchAtLogin = actual;
    m_loginRow->refresh();
    // Showing the session's state is itself a change of the switch, whose handler asks for
    // that state once; a second failure settles on the session's state.
    if (attempt == 0)
        setLaunchAtLogin(actual, 1);
}

} // namespace orvik
