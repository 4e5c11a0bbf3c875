#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

class QToolButton;

namespace orvik {

class DockStore;
class FlowChips;

// Edits the cities of the world-clock widget: the stored zone ids as removable chips, and an
// "Add City" menu of every time zone the system knows, by region, offered while fewer than six
// cities are listed.
class WorldClockEditor : public QWidget {
    Q_OBJECT
public:
    // More zones than this disable "Add City".
    static constexpr int maximumZonesForAdding = 5;

    explicit WorldClockEditor(DockStore& store, QWidget* parent = nullptr);

    // Appends the zone unless it is listed already (then nothing changes and nothing is saved).
    static void addZone(DockStore& store, const QString& zone);
    // Removes every copy of the zone and saves, also when none was listed.
    static void removeZone(DockStore& store, const QString& zone);

    // Identifiers by region (the text before the first "/", empty pieces dropped), each region
    // keeping the given order.
    static QMap<QString, QStringList> groupByRegion(const QStringList& identifiers);
    // The system's zone ids that contain "/", by region, regions and ids in ascending order;
    // made once per process.
    static const QList<std::pair<QString, QStringList>>& zoneCatalogue();
    // "America/Argentina/Buenos_Aires" → "Argentina / Buenos Aires".
    static QString menuLabel(const QString& identifier);
    // The city of the zone (its id's last piece, "_" as spaces); an unknown id shows the
    // system zone's city.
    static QString chipLabel(const QString& identifier);

    FlowChips* chips() const { return m_chips; }
    QToolButton* addButton() const { return m_addButton; }

private:
    void refresh();

    DockStore& m_store;
    FlowChips* m_chips = nullptr;
    QToolButton* m_addButton = nullptr;
};

} // namespace orvik
