#include "platform/linux/gio/GioAppOpener.h"

#include "platform/Background.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace orvik::platform {

namespace {

struct PendingLaunch {
    QString what; // the app's entry, or the address opened
    std::function<void(bool)> finished;
};

// Says why a launch failed in GIO's words (a missing program, a broken Exec line, no handler).
void reportFailure(const QString& what, GError* error)
{
    qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot open %1: %2")
                                           .arg(what, error ? QString::fromUtf8(error->message)
                                                            : QStringLiteral("unknown error"));
}

void launchFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
    GError* error = nullptr;
    const bool ok = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
    if (!ok)
        reportFailure(pending->what, error);
    if (error)
        g_error_free(error);
    // GIO calls back from the main context, which is the GUI thread's event loop.
    if (pending->finished)
        pending->finished(ok);
}

// Starts the app `info` describes (null: none) and reports to `finished`.
void launchApp(GObjectPtr<GDesktopAppInfo> info, const QString& appPath, const QList<QUrl>& urls,
               std::function<void(bool)> finished) {
    if (!info) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot open %1: it is not a valid app entry.").arg(appPath);
        if (finished)
            finished(false);
        return;
    }
    QList<QByteArray> encoded;
    for (const QUrl& url : urls) {
        if (url.isValid() && !url.isEmpty())
            encoded.append(url.toEncoded());
    }
    GList* uris = nullptr;
    for (const QByteArray& uri : std::as_const(encoded))
        uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    g_app_info_launch_uris_async(G_APP_INFO(info.get()), uris, nullptr, nullptr, &launchFinished,
                                 new PendingLaunch{appPath, std::move(finished)});
    g_list_free(uris);
}

void openUrlFinished(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error))
        reportFailure(pending->what, error);
    if (error)
        g_error_free(error);
}

} // namespace

GioAppOpener::GioAppOpener(AppCatalog& catalog)
    : m_catalog(catalog) {}

void GioAppOpener::openApp(const QString& appPath, const QList<QUrl>& urls,
                           std::function<void(bool)> finished) {
    // Whether the file may be started, and what it says, are read off the GUI thread: the
    // launcher may lie on a mount that stops answering.
    QPointer<AppCatalog> catalog(&m_catalog);
    runInBackground(
        &m_catalog,
        [appPath, folders = m_catalog.applicationFolders()] { return isLaunchAllowed(appPath, folders); },
        [catalog, appPath, urls, finished = std::move(finished)](bool allowed) mutable {
            if (!allowed) {
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral(
                           "Not starting %1: it is neither in an applications folder nor the user's own.")
                           .arg(appPath);
                if (finished)
                    finished(false);
                return;
            }
            auto launch = [appPath, urls, finished = std::move(finished)](GDesktopAppInfo* read) mutable {
                launchApp(GObjectPtr<GDesktopAppInfo>(read), appPath, urls, std::move(finished));
            };
            if (auto* gioCatalog = qobject_cast<GioAppCatalog*>(catalog.data())) {
                gioCatalog->readAppInfo(appPath, std::move(launch));
                return;
            }
            runInBackground(
                catalog.data(), [appPath] { return GioAppCatalog::readAppInfoFile(appPath); },
                [launch = std::move(launch)](GDesktopAppInfo* read) mutable { launch(read); });
        });
}

void GioAppOpener::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QByteArray uri = url.toEncoded();
    g_app_info_launch_default_for_uri_async(uri.constData(), nullptr, nullptr, &openUrlFinished,
                                            new PendingLaunch{url.toDisplayString(), {}});
}

} // namespace orvik::platform
