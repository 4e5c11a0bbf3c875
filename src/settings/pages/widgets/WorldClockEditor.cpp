#include "settings/pages/widgets/WorldClockEditor.h"

#include "model/DockStore.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/layouts/FlowChips.h"
#include "settings/blocks/SettingsStyle.h"

#include <QMenu>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

QStringList pieces(const QString& identifier)
{
    return identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

WorldClockEditor::WorldClockEditor(DockStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("WorldClockEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    DockStore* storePointer = &m_store;
    m_chips = new FlowChips(
        &WorldClockEditor::chipLabel,
        [storePointer](const QString& zone) { removeZone(*storePointer, zone); }, this);
    column->addWidget(m_chips);

    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("WorldClockEditor.addButton"));
    m_addButton->setText(QStringLiteral("Add City"));
    m_addButton->setIcon(platform::Symbols::icon(QStringLiteral("plus"), SettingsStyle::primary()));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addButton->setFont(SettingsStyle::font(13));
    auto* menu = new QMenu(m_addButton);
    for (const auto& [region, zones] : zoneCatalogue()) {
        QMenu* submenu = menu->addMenu(region);
        for (const QString& zone : zones) {
            submenu->addAction(menuLabel(zone), this, [storePointer, zone] { addZone(*storePointer, zone); });
        }
    }
    m_addButton->setMenu(menu);
    column->addWidget(m_addButton, 0, Qt::AlignLeft);

    connect(&m_store, &DockStore::settingsChanged, this, &WorldClockEditor::refresh);
    refresh();
}

void WorldClockEditor::refresh()
{
    const QStringList& zones = m_store.settings().worldClockZones;
    if (m_chips->items() != zones)
        m_chips->setItems(zones);
    m_addButton->setEnabled(zones.size() <= maximumZonesForAdding);
}

void WorldClockEditor::addZone(DockStore& store, const QString& zone)
{
    if (store.settings().worldClockZones.contains(zone))
        return;
    store.mutateSettings([&zone](DockSettings& settings) { settings.worldClockZones.append(zone); });
}

void WorldClockEditor::removeZone(DockStore& store, const QString& zone)
{
    // Copied: the store's own list is what changes.
    const QString removed = zone;
    store.mutateSettings([&removed](DockSettings& settings) { settings.worldClockZones.removeAll(removed); });
}

QMap<QString, QStringList> WorldClockEditor::groupByRegion(const QStringList& identifiers)
{
    QMap<QString, QStringList> regions;
    for (const QString& identifier : identifiers) {
        const QStringList parts = pieces(identifier);
        if (parts.isEmpty())
            continue;
        regions[parts.first()].append(identifier);
    }
    return regions;
}

const QList<std::pair<QString, QStringList>>& WorldClockEditor::zoneCatalogue()
{
    // Built once (thread-safe static); QMap keys come out in ascending order of UTF-16 code
    // units, which for the ASCII zone ids is the order of their Unicode scalars.
    static const QList<std::pair<QString, QStringList>> catalogue = [] {
        QStringList identifiers;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
            const QString identifier = QString::fromUtf8(id);
            if (identifier.contains(QLatin1Char('/')))
                identifiers.append(identifier);
        }
        QList<std::pair<QString, QStringList>> result;
        const QMap<QString, QStringList> regions = groupByRegion(identifiers);
        for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
            QStringList zones = it.value();
            std::sort(zones.begin(), zones.end());
            result.append({it.key(), zones});
        }
        return result;
    }();
    return catalogue;
}

QString WorldClockEditor::menuLabel(const QString& identifier)
{
    QStringList parts = pieces(identifier);
    if (!parts.isEmpty())
        parts.removeFirst();
    return parts.join(QStringLiteral(" / ")).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString WorldClockEditor::chipLabel(const QString& identifier)
{
    QTimeZone zone(identifier.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    const QString id = QString::fromUtf8(zone.id());
    const QStringList parts = pieces(id);
    QString city = parts.isEmpty() ? id : parts.last();
    return city.replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace orvik
