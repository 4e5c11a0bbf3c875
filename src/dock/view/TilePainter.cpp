#include "dock/view/TilePainter.h"

#include "platform/AppCatalog.h"

namespace orvik {

TilePainter::TilePainter(QObject* parent)
    : QObject(parent)
{
    connect(&platform::AppCatalog::shared(), &platform::AppCatalog::changed, this, &TilePainter::appsChanged);
}

void TilePainter::paintOverlay(QPainter&, const DockEntry&, const QRectF&, const TileState&,
                               const DockSettings&) {}

QRectF TilePainter::reach(const DockEntry&, const QRectF&, const TileState&, const DockSettings&) const
{
    constexpr double everywhere = 1e9;
    return {-everywhere / 2, -everywhere / 2, everywhere, everywhere};
}

std::optional<QRectF> TilePainter::overlayReach(const DockEntry&, const QRectF&, const TileState&,
                                                const DockSettings&) const
{
    return std::nullopt;
}

void TilePainter::warmOverlay(QPainter&, const DockEntry&, const QRectF&, const TileState&,
                              const DockSettings&)
{}

void TilePainter::retainTiles(const QSet<QString>& ids)
{
    m_labels.removeIf([&](QHash<QString, KeptLabel>::iterator label) { return !ids.contains(label.key()); });
}

std::optional<QString> TilePainter::readLabel(const DockEntry::Content& content)
{
    DockEntry entry;
    entry.content = content;
    // Asked first, so that the catalog reads a launcher it has not been asked for.
    const QString label = entry.label().value_or(QString());
    if (const auto* app = content.asApp(); app && platform::AppCatalog::shared().isReading(app->path))
        return std::nullopt;
    return label;
}

QString TilePainter::labelFor(const DockEntry& entry) const
{
    // Kept by id and content: a tile keeps its id when, say, its app path is re-resolved.
    auto kept = m_labels.find(entry.id);
    if (kept == m_labels.end() || !(kept->content == entry.content))
        kept = m_labels.insert(entry.id, {entry.content, readLabel(entry.content)});
    else if (!kept->label)
        kept->label = readLabel(entry.content);
    return kept->label.value_or(QString());
}

void TilePainter::appsChanged()
{
    // Only a label that changed costs a repaint: the catalog also reports apps no tile shows.
    bool changed = false;
    for (KeptLabel& kept : m_labels) {
        std::optional<QString> label = readLabel(kept.content);
        changed = changed || label != kept.label;
        kept.label = std::move(label);
    }
    if (changed)
        emit repaintNeeded();
}

} // namespace orvik
