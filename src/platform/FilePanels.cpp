#include "platform/FilePanels.h"

namespace orvik::platform {

namespace {

// What shared() hands out: it forwards to the panels installed with setShared() and cancels
// every request until then, so a reference taken early still reaches the real panels.
class SharedFilePanels final : public FilePanels {
public:
    QList<QUrl> open(const OpenRequest& request) override
    {
        return m_backend ? m_backend->open(request) : QList<QUrl>();
    }
    std::optional<QUrl> save(const SaveRequest& request) override
    {
        return m_backend ? m_backend->save(request) : std::nullopt;
    }

    FilePanels* m_backend = nullptr;
};

SharedFilePanels& sharedPanels()
{
    static SharedFilePanels panels;
    return panels;
}

} // namespace

QStringList FilePanels::imageFilters(const QStringList& suffixes)
{
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns.append(QStringLiteral("*.") + suffix);
    return {QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

FilePanels& FilePanels::shared()
{
    return sharedPanels();
}

void FilePanels::setShared(FilePanels* panels)
{
    if (panels == &sharedPanels())
        return;
    sharedPanels().m_backend = panels;
}

} // namespace orvik::platform
