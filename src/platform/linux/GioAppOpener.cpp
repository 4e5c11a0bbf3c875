#include "platform/linux/GioAppOpener.h"

#include "platform/GLibIncludes.h"
#include "platform/GioAppCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace orvik::platform {

namespace {

void reportLater(std::function<void(bool)> finished, bool ok) {
    if (!finished)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [finished = std::move(finished), ok] { finished(ok); });
}

struct PendingLaunch {
    std::function<void(bool)> finished;
};

void launchFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
    GError* error = nullptr;
    const bool ok = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
    if (error)
        g_error_free(error);
    // GIO calls back from the main context, which is the GUI thread's event loop.
    if (pending->finished)
        pending->finished(ok);
}

void openUrlFinished(GObject*, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    g_app_info_launch_default_for_uri_finish(result, &error);
    if (error)
        g_error_free(error);
}

} // namespace

GioAppOpener::GioAppOpener(AppCatalog& catalog)
    : m_catalog(catalog) {}

void GioAppOpener::openApp(const QString& appPath, const QList<QUrl>& urls,
                           std::function<void(bool)> finished) {
    if (!isLaunchAllowed(appPath, m_catalog.applicationFolders())) {
        reportLater(std::move(finished), false);
        return;
    }
    GObjectPtr<GDesktopAppInfo> info;
    if (auto* gioCatalog = qobject_cast<GioAppCatalog*>(&m_catalog))
        info.reset(gioCatalog->appInfoForPath(appPath));
    else
        info.reset(g_desktop_app_info_new_from_filename(QFile::encodeName(appPath).constData()));
    if (!info) {
        reportLater(std::move(finished), false);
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
                                 new PendingLaunch{std::move(finished)});
    g_list_free(uris);
}

void GioAppOpener::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QByteArray uri = url.toEncoded();
    g_app_info_launch_default_for_uri_async(uri.constData(), nullptr, nullptr, &openUrlFinished, nullptr);
}

} // namespace orvik::platform
