#include "platform/linux/gio/GioAppOpener.h"

#include "platform/GLibIncludes.h"
#include "platform/GioAppCatalog.h"
#include "platform/LogCategories.h"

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
    if (!isLaunchAllowed(appPath, m_catalog.applicationFolders())) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Not starting %1: it is neither in an applications folder nor the user's own.")
                   .arg(appPath);
        reportLater(std::move(finished), false);
        return;
    }
    GObjectPtr<GDesktopAppInfo> info;
    if (auto* gioCatalog = qobject_cast<GioAppCatalog*>(&m_catalog))
        info.reset(gioCatalog->appInfoForPath(appPath));
    else
        info.reset(g_desktop_app_info_new_from_filename(QFile::encodeName(appPath).constData()));
    if (!info) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot open %1: it is not a valid app entry.").arg(appPath);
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
                                 new PendingLaunch{appPath, std::move(finished)});
    g_list_free(uris);
}

void GioAppOpener::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QByteArray uri = url.toEncoded();
    g_app_info_launch_default_for_uri_async(uri.constData(), nullptr, nullptr, &openUrlFinished,
                                            new PendingLaunch{url.toDisplayString(), {}});
}

} // namespace orvik::platform
