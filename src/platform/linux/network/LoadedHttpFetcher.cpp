/*
 * Loads the HTTP module on the first request and forwards every request to the fetcher it makes.
 * The search runs once, so a missing module costs one warning, and from then on each request fails
 * through a queued empty answer.
 */
#include "platform/linux/network/LoadedHttpFetcher.h"

#include "platform/LogCategories.h"
#include "platform/linux/network/HttpModuleEntry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <utility>

namespace orvik::platform {

LoadedHttpFetcher::LoadedHttpFetcher(QStringList moduleFiles)
    : m_moduleFiles(std::move(moduleFiles))
{}

LoadedHttpFetcher::~LoadedHttpFetcher() = default;

LoadedHttpFetcher& LoadedHttpFetcher::shared()
{
    // A function-local static: it is built on the first call and never deleted, so the fetcher and
    // its module outlive every caller.
    static auto* fetcher = [] {
        const QString folder = QCoreApplication::applicationDirPath();
        return new LoadedHttpFetcher({folder + QStringLiteral("/" ORVIK_HTTP_MODULE_NAME),
                                      folder + QStringLiteral("/" ORVIK_HTTP_MODULE_FROM_PROGRAM)});
    }();
    return *fetcher;
}

HttpFetcher* LoadedHttpFetcher::fetcher()
{
    if (m_tried)
        return m_fetcher.get();
    // Set before the search so that a failed search is neither repeated nor logged again on later
    // requests.
    m_tried = true;
    for (const QString& file : std::as_const(m_moduleFiles)) {
        if (!QFileInfo(file).isFile())
            continue;
        auto module = std::make_unique<LoadedLibrary>(QFileInfo(file).absoluteFilePath().toLocal8Bit());
        if (!module->open())
            continue;
        const auto make = module->symbol<HttpFetcher*()>(httpModuleEntryName);
        if (!make)
            continue;
        // The module is kept only once its entry has been found, and it is stored before the
        // fetcher it makes.
        m_module = std::move(module);
        m_fetcher.reset(make());
        return m_fetcher.get();
    }
    qCWarning(lcPlatform, "no HTTP module found in %s: web requests fail",
              qPrintable(m_moduleFiles.join(QStringLiteral(", "))));
    return nullptr;
}

void LoadedHttpFetcher::get(const QUrl& url, const Limits& limits, const QObject* context, Done done)
{
    if (HttpFetcher* real = fetcher()) {
        real->get(url, limits, context, std::move(done));
        return;
    }
    // Queued to the context's thread, so `done` runs later from its event loop and never inside
    // get(), as it would for a real request.
    QMetaObject::invokeMethod(
        const_cast<QObject*>(context), [done = std::move(done)] { done(std::nullopt); },
        Qt::QueuedConnection);
}

} // namespace orvik::platform
